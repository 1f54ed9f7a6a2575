/*
 * Holds the bookkeeping the tools share: a counter that folds overlapping gestures into one
 * actionStart and one actionEnd, and the map of shapes in progress. The remote-drawing methods are
 * empty defaults for tools that follow no remote shape.
 */
#include "whiteboard/tools/WhiteboardTool.h"

#include "whiteboard/Geometry.h"
#include "whiteboard/surface/ToolHost.h"
#include "whiteboard/items/IShape.h"
#include "whiteboard/shapes/ShapeModel.h"

WhiteboardTool::WhiteboardTool(ToolHost* host)
    : QObject(host->boardItem())
    , m_host(host)
{
}

WhiteboardTool::~WhiteboardTool()
{
    m_shapesInProgress.clear();
    // A tool destroyed in mid-gesture still closes it, so that the actionStart already sent gets
    // its actionEnd.
    if (m_actionCount != 0) {
        m_actionCount = 0;
        emit actionEnd();
    }
}

void WhiteboardTool::countGesture()
{
    if (++m_actionCount == 1)
        emit actionStart();
}

void WhiteboardTool::uncountGesture()
{
    // A release that arrives after reset has nothing left to end; the count never falls below
    // zero.
    if (m_actionCount <= 0)
        return;
    if (--m_actionCount == 0)
        emit actionEnd();
}

void WhiteboardTool::pressEvent(const QPointF&, quint8)
{
    countGesture();
}

void WhiteboardTool::releaseEvent(const QPointF&, quint8)
{
    uncountGesture();
}

void WhiteboardTool::newShape(IShape*, const QPointF&)
{
}

void WhiteboardTool::update(const QPointF&)
{
}

void WhiteboardTool::endShape(const QPointF&, bool)
{
}

void WhiteboardTool::reset()
{
    m_shapesInProgress.clear();
    // Three gestures still counted give one actionEnd, matching the one actionStart.
    if (m_actionCount != 0) {
        m_actionCount = 0;
        emit actionEnd();
    }
}

bool WhiteboardTool::hasShapesInProgress() const
{
    return !m_shapesInProgress.isEmpty();
}

QRectF WhiteboardTool::rotatedBoundingRect(const QList<IShape*>& items)
{
    QRectF bounds;
    for (IShape* item : items) {
        if (!item)
            continue;
        // The model's place is the one on the board, also for a member of a group.
        const QPointF corner = item->model() ? item->model()->position() : item->position();
        // Sizes lose their fraction: a width of 99.7 counts as 99.
        const QRectF rect(corner, QSizeF(int(item->width()), int(item->height())));
        bounds = bounds.united(rotatedRectPolygon(rect, item->rotation()).boundingRect());
    }
    return bounds;
}
