#pragma once

#include "whiteboard/tools/WhiteboardTool.h"

// Draws pen and highlighter strokes and the two-point shapes (line, arrow, rectangle, ellipse),
// one per touch point up to the canvas's number of fingers. A pen stroke is shown on one of the
// canvas's full-view drawing surfaces while it is drawn. The same class replays a shape that
// another hub draws live (newShape, update, endShape): one remote tool per shape.
class DrawingTool : public WhiteboardTool
{
    Q_OBJECT

public:
    using WhiteboardTool::WhiteboardTool;

    void pressEvent(const QPointF& position, quint8 touchId) override;
    void releaseEvent(const QPointF& position, quint8 touchId) override;
    void moveEvent(const QPointF& position, quint8 touchId) override;
    void newShape(IShape* item, const QPointF& position) override;
    void update(const QPointF& position) override;
    // Remote tools: finishes the remote shape; the tool is released (deleteLater) once the shape
    // has finished, never inside this call.
    void endShape(const QPointF& position, bool notify) override;
    void reset() override;

    IShape* remoteShape() const { return m_remoteShape; }

signals:
    // A remote tool's shape has finished (added to the canvas, or dropped as not valid).
    void remoteShapeFinished();

private:
    void _finishLocal(IShape* item, const QPointF& position);
};
