#pragma once

#include "whiteboard/tools/EraserPointer.h"
#include "whiteboard/tools/WhiteboardTool.h"

#include <QPointer>


// Removes every shape the round eraser passes over. All pointers share the one eraser. Between two
// far-apart positions the way is filled with eraser squares one eraser width apart, so a fast
// stroke leaves no gaps.
class EraseTool : public WhiteboardTool
{
    Q_OBJECT

public:
    static constexpr int radius = 36;

    explicit EraseTool(ToolHost* host);
    ~EraseTool() override;

    void pressEvent(const QPointF& position, quint8 touchId) override;
    void releaseEvent(const QPointF& position, quint8 touchId) override;
    // Erases only while a pointer is down: a mouse moving without a button pressed erases nothing.
    void moveEvent(const QPointF& position, quint8 touchId) override;
    void reset() override;

private:
    void _eraseAt(const QPointF& position);
    bool _hasLastPosition() const;

    QPointer<EraserPointer> m_pointer;
    QPointF m_lastPosition;
};
