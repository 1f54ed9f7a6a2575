/*
 * Sits as an event filter on a touch area and decides, from where a press lands, who gets it.
 * Inside the target shape's hit area the event goes on to the touch area; outside it, a copy in
 * the receiver's coordinates goes to the shape beneath or to the canvas, and the original is
 * swallowed. A pass-through flag set by the press carries that choice over the moves to the
 * release. In eventFilter and its helpers, false lets the touch area have the event and true
 * withholds it.
 */
#include "whiteboard/surface/HitTouchAreaFilter.h"

#include "whiteboard/WhiteboardCanvas.h"
#include "whiteboard/items/IShape.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QTouchEvent>

namespace {

quint64 uniqueIdOf(const QTouchEvent::TouchPoint& point)
{
    // Devices without unique ids give -1: the point's own id stands in.
    const qint64 unique = point.uniqueId().numericId();
    return unique >= 0 ? quint64(unique) : (quint64(1) << 63) | quint32(point.id());
}

} // namespace

HitTouchAreaFilter::HitTouchAreaFilter(QQuickItem* parent)
    : QQuickItem(parent)
{
}

HitTouchAreaFilter::~HitTouchAreaFilter()
{
    if (m_targetTouchArea)
        m_targetTouchArea->removeEventFilter(this);
}

void HitTouchAreaFilter::setTargetTouchArea(QQuickItem* area)
{
    if (area == m_targetTouchArea)
        return;
    // The old area must lose the filter, or its events would still be judged against the target
    // shape.
    if (m_targetTouchArea)
        m_targetTouchArea->removeEventFilter(this);
    m_targetTouchArea = area;
    if (area)
        area->installEventFilter(this);
    emit targetTouchAreaChanged();
}

IShape* HitTouchAreaFilter::targetShape() const
{
    return static_cast<IShape*>(m_targetShape.data());
}

void HitTouchAreaFilter::setTargetShape(IShape* shape)
{
    if (shape == targetShape())
        return;
    m_targetShape = shape;
    emit targetShapeChanged();
}

WhiteboardCanvas* HitTouchAreaFilter::whiteboardCanvas() const
{
    return static_cast<WhiteboardCanvas*>(m_canvas.data());
}

void HitTouchAreaFilter::setWhiteboardCanvas(WhiteboardCanvas* canvas)
{
    if (canvas == whiteboardCanvas())
        return;
    m_canvas = canvas;
    emit whiteboardCanvasChanged();
}

bool HitTouchAreaFilter::_selectionInProgress() const
{
    return m_canvas && whiteboardCanvas()->currentSelectionInProgress();
}

bool HitTouchAreaFilter::eventFilter(QObject* watched, QEvent* event)
{
    if (!m_targetShape)
        return false;
    auto* source = qobject_cast<QQuickItem*>(watched);
    if (!source)
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
        return _filterMouse(source, static_cast<QMouseEvent*>(event));
    case QEvent::TouchBegin:
    case QEvent::TouchCancel:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
        return _filterTouch(source, static_cast<QTouchEvent*>(event));
    default:
        return false;
    }
}

bool HitTouchAreaFilter::_filterMouse(QQuickItem* source, QMouseEvent* event)
{
    IShape* shape = targetShape();
    WhiteboardCanvas* canvas = whiteboardCanvas();
    if (event->type() == QEvent::MouseMove) {
        if (m_passThrough || !canvas)
            return false;
        _forwardMouse(source, event, canvas);
        return true;
    }
    const bool press = event->type() == QEvent::MouseButtonPress;
    // A press during a selection is swallowed without being forwarded.
    if (press && _selectionInProgress())
        return true;
    // The flag ends with the release, which itself still reaches the area that had the press.
    if (event->type() == QEvent::MouseButtonRelease && m_passThrough) {
        m_passThrough = false;
        return false;
    }
    const QPointF local = shape->mapFromItem(source, event->localPos());
    if (press && shape->isInHitArea(local, -1)) {
        m_passThrough = true;
        return false;
    }
    if (!canvas)
        return true;
    IShape* beneath = canvas->nextShapeInDepth(shape, local);
    // Only a press is offered to the shape beneath; the moves and the release that follow go to
    // the canvas.
    if (press && beneath)
        _forwardMouse(source, event, beneath);
    else
        _forwardMouse(source, event, canvas);
    return true;
}

bool HitTouchAreaFilter::_filterTouch(QQuickItem* source, QTouchEvent* event)
{
    const QList<QTouchEvent::TouchPoint>& points = event->touchPoints();
    if (points.isEmpty())
        return false;
    // The last point decides for the whole event, however many fingers it carries.
    const QTouchEvent::TouchPoint& point = points.last();
    IShape* shape = targetShape();
    WhiteboardCanvas* canvas = whiteboardCanvas();
    const QEvent::Type type = event->type();
    if (type == QEvent::TouchBegin || type == QEvent::TouchCancel) {
        if (type == QEvent::TouchBegin && _selectionInProgress()) {
            // Remembered so that the end of this touch is swallowed too, as the area never saw it
            // begin.
            m_consumedTouches.insert(uniqueIdOf(point));
            return true;
        }
        const QPointF local = shape->mapFromItem(source, point.lastPos());
        if (shape->isInHitArea(local, -1)) {
            // True for a begin, false for a cancel: a cancel inside the hit area reaches the area
            // and ends the pass-through.
            m_passThrough = type == QEvent::TouchBegin;
            return false;
        }
        if (!canvas)
            return true;
        IShape* beneath = canvas->nextShapeInDepth(shape, local);
        if (type == QEvent::TouchBegin && beneath)
            _forwardTouch(source, event, beneath);
        else
            _forwardTouch(source, event, canvas);
        return true;
    }
    if (type == QEvent::TouchEnd && m_consumedTouches.remove(uniqueIdOf(point)))
        return true;
    if (m_passThrough) {
        // Updates keep the flag; the end clears it, yet is still let through.
        m_passThrough = type != QEvent::TouchEnd;
        return false;
    }
    if (!canvas)
        return false;
    _forwardTouch(source, event, canvas);
    return true;
}

void HitTouchAreaFilter::_forwardMouse(QQuickItem* source, QMouseEvent* event, QQuickItem* target)
{
    const QPointF local = target->mapFromItem(source, event->localPos());
    // The window and screen positions do not depend on the item and stay as they are; just the
    // local one is mapped. sendEvent returns after delivery, so a copy on the stack is enough.
    QMouseEvent copy(event->type(), local, event->windowPos(), event->screenPos(), event->button(), event->buttons(),
                     event->modifiers(), event->source());
    copy.setTimestamp(event->timestamp());
    QCoreApplication::sendEvent(target, &copy);
}

void HitTouchAreaFilter::_forwardTouch(QQuickItem* source, QTouchEvent* event, QQuickItem* target)
{
    QList<QTouchEvent::TouchPoint> points = event->touchPoints();
    // The list is a copy, so the original event keeps its own coordinates. pos and lastPos are
    // mapped to the target; the other positions are passed on as they came.
    for (QTouchEvent::TouchPoint& point : points) {
        point.setPos(target->mapFromItem(source, point.pos()));
        point.setLastPos(target->mapFromItem(source, point.lastPos()));
    }
    QTouchEvent copy(event->type(), event->device(), event->modifiers(), event->touchPointStates(), points);
    copy.setTarget(target);
    copy.setTimestamp(event->timestamp());
    QCoreApplication::sendEvent(target, &copy);
}
