#pragma once

#include "whiteboard/tools/TextTool.h"

// Places a 300 x 300 post-it note with a tap: nothing happens on the press, and the note is put
// on the board, its top-left corner at the release point, when the last finger down is lifted.
// As a remote tool it places a note another hub places; that note ends drawn, not locked.
class PostitTool : public TextTool
{
    Q_OBJECT

public:
    static constexpr double noteSide = 300;

    using TextTool::TextTool;

    void pressEvent(const QPointF& position, quint8 touchId) override;
    void moveEvent(const QPointF& position, quint8 touchId) override;
    void releaseEvent(const QPointF& position, quint8 touchId) override;
    void newShape(IShape* item, const QPointF& position) override;
    void update(const QPointF& position) override;
    void endShape(const QPointF& position, bool notify) override;
};
