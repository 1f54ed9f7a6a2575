#pragma once

#include "whiteboard/tools/WhiteboardTool.h"

#include <QList>
#include <QPointer>

#include <memory>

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
    // Also the shapes released and still finishing (a pen stroke waits for its worker and its
    // first frame): they belong to the board left and are dropped, never added to the next one.
    void leaveBoard() override;

    // Shapes released (or ended by their hub) that have not finished yet and are still there.
    int finishingCount() const;

signals:
    // The last of the local strokes released has finished (added to the canvas, or dropped as
    // not valid): a tool replaced meanwhile may go.
    void strokesFinished();

private:
    // A shape released (or ended by its hub) that has not finished yet, and the connection that
    // waits for it.
    struct Finishing
    {
        QPointer<IShape> item;
        std::shared_ptr<QMetaObject::Connection> connection;
    };

    void _finishLocal(IShape* item, const QPointF& position);
    void _forgetFinishing(const IShape* item);

    QList<Finishing> m_finishing;
    // A remote tool whose shape has been ended: it goes once that shape has finished.
    bool m_remoteEnded = false;
};
