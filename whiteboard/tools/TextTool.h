#pragma once

#include "whiteboard/tools/WhiteboardTool.h"

#include <functional>

// Places a text box: the press puts a 450 x 60 box at the press point, a drag frames it around
// the dragged rectangle, and the release adds it to the board (a box left smaller than 200 in
// both directions becomes 450 x 60 again). One box at a time; a press while the text editor is
// open only closes the editor. As a remote tool it follows a text box another hub draws, which
// ends locked until that hub releases it. The box is stored once it has text: the canvas reports
// a shape created only when it has content.
class TextTool : public WhiteboardTool
{
    Q_OBJECT

public:
    static constexpr double defaultWidth = 450;
    static constexpr double defaultHeight = 60;
    // A finished frame narrower and lower than this is taken for a tap.
    static constexpr double smallFrame = 200;

    using WhiteboardTool::WhiteboardTool;

    void pressEvent(const QPointF& position, quint8 touchId) override;
    void moveEvent(const QPointF& position, quint8 touchId) override;
    void releaseEvent(const QPointF& position, quint8 touchId) override;
    void newShape(IShape* item, const QPointF& position) override;
    void update(const QPointF& position) override;
    // Remote tools: finishes the remote box and releases the tool (deleteLater).
    void endShape(const QPointF& position, bool notify) override;
    void reset() override;

protected:
    // Deletes every item still in progress.
    void dropShapesInProgress();
    // A new item of the current shape on the board, placed at position; null when none can be made.
    IShape* newItemAt(const QPointF& position) const;
    // Ends the remote box, if any: prepare gives it its final size and state, then it is added to
    // the board (notify: to be stored), or dropped with a warning when it is not valid; the tool
    // goes (deleteLater).
    void finishRemoteShape(bool notify, const std::function<void(IShape*)>& prepare);
};
