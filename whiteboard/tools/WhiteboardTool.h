#pragma once

#include "whiteboard/items/IShape.h"
#include "whiteboard/shapes/MoxelTypes.h"

#include <QByteArray>
#include <QMap>
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QRectF>

class ToolHost;

// Base of the canvas's tools. The canvas hands each pointer press, move and release to its current
// tool with the pointer's touch point number (the mouse and a pen's eraser are 0). A tool counts
// the gestures it runs: actionStart on the first, actionEnd when the last one ends, so that undo
// and redo stay locked while a gesture is in progress. Shapes being drawn are announced live
// through shapeStart, shapeUpdate, shapeEnd and shapeReset.
class WhiteboardTool : public QObject
{
    Q_OBJECT

public:
    // The touch point number that means "no touch point".
    static constexpr quint8 noTouch = 255;

    // The tool works on the board through host alone; the host's board item (the canvas) is its
    // parent and owner.
    explicit WhiteboardTool(ToolHost* host);
    ~WhiteboardTool() override;

    virtual void pressEvent(const QPointF& position, quint8 touchId);
    virtual void releaseEvent(const QPointF& position, quint8 touchId);
    virtual void moveEvent(const QPointF& position, quint8 touchId) = 0;
    // A shape drawn live by another hub (remote tools only).
    virtual void newShape(IShape* item, const QPointF& position);
    virtual void update(const QPointF& position);
    virtual void endShape(const QPointF& position, bool notify);
    virtual void reset();
    // The board is being left: what the tool holds of it goes, also what is still finishing or
    // held in a gesture, and none of it reaches the board that comes next.
    virtual void leaveBoard() { reset(); }
    virtual bool hasShapesInProgress() const;

    int actionCount() const { return m_actionCount; }

    // The united bounding rectangle of the items' outlines turned by their rotations.
    static QRectF rotatedBoundingRect(const QList<IShape*>& items);

signals:
    void shapeStart(IShape* shape, QPointF position);
    void shapeUpdate(QByteArray id, MoxelTypes::ShapeType type, QPointF position);
    void shapeEnd(QByteArray id, MoxelTypes::ShapeType type, QPointF position);
    void shapeReset(QByteArray id, MoxelTypes::ShapeType type);
    void actionStart();
    void actionEnd();

protected:
    // Counts a gesture (actionStart from 0 to 1) and uncounts one (actionEnd back to 0).
    void countGesture();
    void uncountGesture();

    ToolHost* m_host;
    QMap<quint8, QPointer<IShape>> m_shapesInProgress;
    QPointer<IShape> m_remoteShape;

private:
    int m_actionCount = 0;
};

// The tool of the types that draw nothing: presses, moves and releases do nothing.
class NoneTool : public WhiteboardTool
{
    Q_OBJECT

public:
    using WhiteboardTool::WhiteboardTool;

    void pressEvent(const QPointF&, quint8) override {}
    void releaseEvent(const QPointF&, quint8) override {}
    void moveEvent(const QPointF&, quint8) override {}
};
