#include "whiteboard/surface/CanvasInput.h"

#include "whiteboard/WhiteboardCanvas.h"
#include "whiteboard/surface/DirectMoves.h"
#include "whiteboard/surface/WhiteboardPenEvent.h"
#include "whiteboard/tools/EraseTool.h"
#include "whiteboard/tools/WhiteboardTool.h"

#include <QDateTime>
#include <QMouseEvent>
#include <QSet>
#include <QTimer>

#include <cmath>

namespace {

// The touch-rate measure, shared by every canvas of the process.
struct TouchMeasure
{
    double start = 0;
    double count = 0;
    double rate = 0;
};
TouchMeasure touchMeasure;

// Touch points that come from a pen's eraser end carry the pen flag and this one.
constexpr int eraserPointFlag = 0x1000;

} // namespace

CanvasInput::CanvasInput(WhiteboardCanvas& canvas)
    : m_canvas(canvas)
    , m_directMoves(std::make_unique<DirectMoves>(canvas, [this](const QPointF& position) { _mouseMoveTo(position); }))
{
    m_longPressTimer = new QTimer(&m_canvas);
    QObject::connect(m_longPressTimer, &QTimer::timeout, &m_canvas, &WhiteboardCanvas::onLongPressed);
}

CanvasInput::~CanvasInput() = default;

// ---- the mouse ------------------------------------------------------------------------------------

void CanvasInput::mousePress(QMouseEvent* event)
{
    const QPointF position(event->pos());
    m_canvas.m_flickable = true;
    emit m_canvas.flickableChanged(nullptr);
    m_longPressOrigin = position;
    m_longPressTimer->start(WhiteboardCanvas::longPressInterval);
    if (event->button() == Qt::LeftButton && m_canvas.currentTool())
        m_canvas.currentTool()->pressEvent(position, 0);
    if (event->button() == Qt::LeftButton)
        m_directMoves->start();
    event->accept();
}

void CanvasInput::mouseMove(QMouseEvent* event)
{
    _mouseMoveTo(QPointF(event->pos()));
    event->accept();
}

void CanvasInput::_mouseMoveTo(const QPointF& position)
{
    if (m_longPressTimer->isActive()) {
        const QPointF d = m_longPressOrigin - position;
        if (std::hypot(std::abs(d.x()), std::abs(d.y())) > WhiteboardCanvas::longPressTolerance)
            m_longPressTimer->stop();
    }
    if (m_canvas.currentTool())
        m_canvas.currentTool()->moveEvent(position, 0);
}

void CanvasInput::mouseRelease(QMouseEvent* event)
{
    m_directMoves->stop();
    m_longPressTimer->stop();
    if (event->button() == Qt::LeftButton && m_canvas.currentTool())
        m_canvas.currentTool()->releaseEvent(QPointF(event->pos()), 0);
    emit m_canvas.releaseEvent(event->pos());
    event->accept();
}

// ---- touch ----------------------------------------------------------------------------------------

void CanvasInput::touch(QTouchEvent* event)
{
    const QList<QTouchEvent::TouchPoint>& points = event->touchPoints();
    if (m_canvas.showResourceMonitor())
        _measureTouchRate(event->type(), points);
    m_canvas.m_flickable = true;
    _followLongPress(points);
    if (event->type() == QEvent::TouchBegin) {
        emit m_canvas.flickableChanged(nullptr);
        if (m_canvas.currentTool())
            m_canvas.currentTool()->reset();
    }
    if (m_canvas.touchMode() || !m_canvas.touchActions())
        _dispatchTouchPoints(points);
    if (event->type() == QEvent::TouchEnd || event->type() == QEvent::TouchCancel)
        m_touchSlots.clear();
    event->accept();
}

void CanvasInput::_measureTouchRate(QEvent::Type type, const QList<QTouchEvent::TouchPoint>& points)
{
    const double now = double(QDateTime::currentMSecsSinceEpoch());
    if (type == QEvent::TouchBegin) {
        touchMeasure.start = now;
    } else if (type == QEvent::TouchEnd) {
        touchMeasure.count = 0;
        touchMeasure.rate = 0;
    } else if (!points.isEmpty() && points.first().state() == Qt::TouchPointMoved) {
        const double elapsed = std::trunc(now - touchMeasure.start);
        // A move in the same millisecond as the touch's begin has no rate yet.
        touchMeasure.rate = elapsed > 0 ? touchMeasure.count * 1000 / elapsed : 0;
        touchMeasure.count += 1;
        emit m_canvas.touchEventMeasure(touchMeasure.rate);
    }
}

void CanvasInput::_followLongPress(const QList<QTouchEvent::TouchPoint>& points)
{
    if (points.isEmpty())
        return;
    const QTouchEvent::TouchPoint& first = points.first();
    const QPointF d = m_longPressOrigin - first.pos();
    const double distance = std::hypot(std::abs(d.x()), std::abs(d.y()));
    if (points.size() == 1 && first.state() == Qt::TouchPointPressed) {
        m_longPressOrigin = m_canvas.mapFromScene(first.scenePos());
        m_longPressTimer->start(WhiteboardCanvas::longPressInterval);
    } else if (first.state() != Qt::TouchPointMoved || distance > WhiteboardCanvas::longPressTolerance) {
        m_longPressTimer->stop();
    }
}

void CanvasInput::_dispatchTouchPoints(const QList<QTouchEvent::TouchPoint>& points)
{
    for (const QTouchEvent::TouchPoint& point : points) {
        if (_eraserPoint(point))
            break;
        WhiteboardTool* tool = m_canvas.currentTool();
        if (!tool || point.state() == Qt::TouchPointStationary)
            continue;
        const QPointF position = point.pos();
        const quint8 id = _touchSlot(point.id(), point.state());
        switch (point.state()) {
        case Qt::TouchPointPressed:
            tool->pressEvent(position, id);
            break;
        case Qt::TouchPointMoved:
            tool->moveEvent(position, id);
            break;
        case Qt::TouchPointReleased:
            tool->releaseEvent(position, id);
            break;
        default:
            break;
        }
    }
}

bool CanvasInput::_eraserPoint(const QTouchEvent::TouchPoint& point)
{
    const int flags = int(point.flags());
    if (!(flags & QTouchEvent::TouchPoint::Pen) || !(flags & eraserPointFlag))
        return false;
    const QPointF position = point.pos();
    EraseTool* eraser = m_canvas.eraserTool();
    switch (point.state()) {
    case Qt::TouchPointPressed:
        if (m_canvas.currentTool())
            m_canvas.currentTool()->reset();
        eraser->pressEvent(position, 0);
        return true;
    case Qt::TouchPointMoved:
        eraser->moveEvent(position, 0);
        return true;
    case Qt::TouchPointReleased:
        eraser->releaseEvent(position, 0);
        return true;
    default:
        return false;
    }
}

quint8 CanvasInput::_touchSlot(int touchPointId, Qt::TouchPointState state)
{
    auto found = m_touchSlots.find(touchPointId);
    if (found == m_touchSlots.end()) {
        // 0 is the mouse's and 255 means none: fingers take 1 to 254.
        quint8 slot = 1;
        QSet<quint8> used;
        for (quint8 taken : qAsConst(m_touchSlots))
            used.insert(taken);
        while (slot < WhiteboardTool::noTouch && used.contains(slot))
            ++slot;
        found = m_touchSlots.insert(touchPointId, slot);
    }
    const quint8 slot = found.value();
    if (state == Qt::TouchPointReleased)
        m_touchSlots.erase(found);
    return slot;
}

// ---- the pen's eraser and the long press ------------------------------------------------------------

void CanvasInput::penEvent(QEvent* event)
{
    if (event->type() != WhiteboardPenEvent::eventType())
        return;
    // Only a pen event of our own type is read as one.
    const auto* pen = dynamic_cast<const WhiteboardPenEvent*>(event);
    if (!pen || pen->kind() != WhiteboardPenEvent::Eraser)
        return;
    const QPointF position = m_canvas.mapFromGlobal(pen->globalPosition());
    EraseTool* eraser = m_canvas.eraserTool();
    switch (pen->phase()) {
    case WhiteboardPenEvent::Press:
        if (m_canvas.currentTool())
            m_canvas.currentTool()->reset();
        eraser->pressEvent(position, 0);
        break;
    case WhiteboardPenEvent::Move:
        eraser->moveEvent(position, 0);
        break;
    case WhiteboardPenEvent::Release:
        eraser->releaseEvent(position, 0);
        break;
    default:
        break;
    }
}

void CanvasInput::longPressed()
{
    m_longPressTimer->stop();
    if (m_canvas.currentTool())
        m_canvas.currentTool()->reset();
    const double scale = m_canvas.scale();
    emit m_canvas.longPressStarted(QPointF(m_longPressOrigin.x() * scale, m_longPressOrigin.y() * scale));
}
