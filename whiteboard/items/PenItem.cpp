#include "whiteboard/items/PenItem.h"

#include "app/WorkerExecutor.h"
#include "app/WorkerExecutorPool.h"
#include "whiteboard/items/HitTesting.h"
#include "whiteboard/items/PainterMailbox.h"
#include "whiteboard/painters/PenPainter.h"

#include <cmath>
#include <mutex>

PenItem::PenItem(QQuickItem* parent, PenModel* model)
    : PenShapeItem(parent, model)
{
    // The mailbox lives on the GUI thread; make it here, before any worker may post to it.
    PainterMailbox::instance();
    if (m_model) {
        _takePointsFromModel();
        m_finished = true;
    }
}

PenItem::~PenItem()
{
    if (const std::shared_ptr<ItemPainter> made = existingPainter())
        PainterMailbox::instance().unregisterItem(made.get());
}

std::shared_ptr<ItemPainter> PenItem::createItemPainter()
{
    auto self = std::make_shared<std::weak_ptr<ItemPainter>>();
    auto made = std::make_shared<PenPainter>(PainterMailbox::notifierFor(self));
    *self = made;
    PainterMailbox::instance().registerItem(made.get(), this);
    return made;
}

std::shared_ptr<PenPainter> PenItem::_penPainter()
{
    return std::static_pointer_cast<PenPainter>(painter());
}

void PenItem::_takePointsFromModel()
{
    // Stored points are canvas points of the frame they were fitted in: relative to the item they
    // are the points minus that frame's place (the position plus the translation read with them).
    const QPointF frame = m_model->position() + m_model->translation();
    m_points = m_model->points();
    for (QPointF& p : m_points)
        p -= frame;
    m_shift = QPointF();
}

void PenItem::connectModel()
{
    if (!m_model)
        return;
    // Around the item's own reaction to a new model position: how far the item moved, so that a
    // frame adjustment (a translation right after) leaves the stroke where it is on the canvas.
    connect(m_model, &ShapeModel::positionChanged, this, [this] {
        m_itemPositionBefore = QQuickItem::position();
        m_modelWasPlaced = ShapeItems::isPlaceable(m_lastModelPosition);
    });
    PenShapeItem::connectModel();
    connect(m_model, &ShapeModel::positionChanged, this, [this] {
        m_pendingMove = QQuickItem::position() - m_itemPositionBefore;
        m_lastModelPosition = m_model->position();
    });
    connect(m_model, &PenModel::translated, this, [this](double dx, double dy) { _onTranslated(dx, dy); });
    m_lastModelPosition = m_model->position();
}

void PenItem::_onTranslated(double dx, double dy)
{
    // A placed frame moved by (-dx, -dy) under the stroke. A frame placed for the first time (from
    // the "not placed" marker) reports a translation that means nothing: the item's own move says
    // how far the stroke must go back.
    QPointF delta(dx, dy);
    const bool usable = m_modelWasPlaced && std::isfinite(dx) && std::isfinite(dy)
        && std::abs(dx) <= 2 * ShapeJson::maxCoordinate && std::abs(dy) <= 2 * ShapeJson::maxCoordinate;
    if (!usable)
        delta = -m_pendingMove;
    m_pendingMove = QPointF();
    if (delta.isNull())
        return;
    m_shift += delta;
    _penPainter()->setShift(m_shift);
    m_appliedShift = m_shift;
    update();
}

void PenItem::addPoint(const QPointF& point)
{
    if (!std::isfinite(point.x()) || !std::isfinite(point.y()))
        return;
    if (m_penSurface) {
        m_penSurface->addPoint(point);
        m_surfacePoints.append(point);
        return;
    }
    if (!m_model)
        return;
    // Borrowed with the first point, so that the stroke's end finds it ready.
    worker();
    m_live = true;
    const std::shared_ptr<PenPainter> pen = _penPainter();
    _applyStyle(*pen);
    // The model first: its frame may move under the stroke, which shifts the stroke's origin.
    m_model->addPoint(point);
    const QPointF local = point - QQuickItem::position() - m_shift;
    m_points.append(local);
    // A point's new segments are a few vertices: made here, they are in the next frame, with no
    // thread to wake on the way there and back.
    pen->appendPoint(local, m_generation);
    update();
}

void PenItem::_applyStyle(PenPainter& pen)
{
    const QColor color = lineColor();
    const int width = std::min(lineWidth(), ShapeJson::maxLineWidth);
    if (color != m_appliedColor || width != m_appliedWidth || blurContour() != m_appliedHalo) {
        pen.setStyle(color, width, blurContour());
        m_appliedColor = color;
        m_appliedWidth = width;
        m_appliedHalo = blurContour();
    }
    if (m_readyToDraw != m_appliedReady) {
        pen.setReady(m_readyToDraw);
        m_appliedReady = m_readyToDraw;
    }
    if (m_shift != m_appliedShift) {
        pen.setShift(m_shift);
        m_appliedShift = m_shift;
    }
}

void PenItem::endShape()
{
    WorkerExecutor* executor = takeWorker();
    const std::shared_ptr<PenPainter> pen = _penPainter();
    const quint64 generation = m_generation;
    m_live = true;
    if (m_penSurface && m_model) {
        // The stroke was shown on the surface: its points become this item's now.
        m_model->setGrowFrame(false);
        for (const QPointF& p : qAsConst(m_surfacePoints)) {
            m_model->addPoint(p);
            m_points.append(p - QQuickItem::position() - m_shift);
        }
        m_surfacePoints.clear();
        m_endedWithSurface = true;
        _applyStyle(*pen);
        executor->post([pen, generation, points = m_points, executor] {
            pen->finish(generation, &points);
            WorkerExecutorPool::instance().release(executor);
        });
        return;
    }
    // Runs after every point task of the stroke; the worker goes back to the pool only then.
    executor->post([pen, generation, executor] {
        pen->finish(generation);
        WorkerExecutorPool::instance().release(executor);
    });
}

void PenItem::painterNotified()
{
    const PenPainter::Events events = _penPainter()->takeEvents();
    if (events.repaint)
        update();
    if (events.finished)
        _finishStroke();
    if (events.firstDrawn && m_handOverPending)
        _handOver();
}

void PenItem::_handOver()
{
    if (!m_handOverPending)
        return;
    m_handOverPending = false;
    if (m_penSurface)
        m_penSurface->reset();
    emitShapeEnded();
}

void PenItem::_finishStroke()
{
    m_live = false;
    m_finished = true;
    if (m_model)
        m_model->finish();
    if (m_endedWithSurface) {
        m_endedWithSurface = false;
        // shapeEnded follows the item's first frame with the whole stroke, when the surface can go.
        m_readyToDraw = true;
        m_handOverPending = true;
        const std::shared_ptr<PenPainter> pen = _penPainter();
        pen->setReady(true);
        m_appliedReady = true;
        pen->rearmFirstDrawn();
        update();
        // Without a window nothing will be drawn: the surface can go now.
        if (!window())
            _handOver();
        return;
    }
    emitShapeEnded();
}

void PenItem::attachPenSurface(IShape* surface)
{
    m_penSurface = surface;
}

IShape* PenItem::takePenSurface()
{
    IShape* surface = m_penSurface;
    m_penSurface = nullptr;
    return surface;
}

bool PenItem::isInHitArea(const QPointF& point, int width)
{
    if (currentState() == MoxelTypes::Selected)
        return boundingRect().contains(point);
    const int half = HitTesting::penHalfSide(width, lineWidth(), hitMargin());
    // The probe is moved to the points' own origin instead of moving every point.
    return HitTesting::polylineTouches(m_points, HitTesting::probe(point - m_shift, half));
}

void PenItem::setPenDrawingEnabled(bool enabled)
{
    m_readyToDraw = enabled;
    _penPainter()->setReady(enabled);
    m_appliedReady = enabled;
    update();
}

void PenItem::reset()
{
    ++m_generation;
    m_points.clear();
    m_surfacePoints.clear();
    m_finished = false;
    _penPainter()->reset(m_generation);
    if (m_model)
        m_model->clear();
    update();
}

void PenItem::afterTransform()
{
    const double factor = m_model ? m_model->scale() : 1.0;
    for (QPointF& p : m_points)
        p = (p + m_shift) * factor;
    m_shift = QPointF();
    _penPainter()->setShift(m_shift);
    m_appliedShift = m_shift;
    requestSynchronize();
}

QVector<QPointF> PenItem::points() const
{
    QVector<QPointF> relative = m_points;
    for (QPointF& p : relative)
        p += m_shift;
    return relative;
}

ShapeDrawData PenItem::drawData() const
{
    ShapeDrawData data = PenShapeItem::drawData();
    data.points = m_points;
    data.finished = m_finished;
    data.ready = m_readyToDraw;
    // Points that are not finite numbers never get here, and a stroke needs no frame to be drawn.
    data.drawable = true;
    return data;
}

std::function<void()> PenItem::synchronizeTask()
{
    const std::shared_ptr<PenPainter> pen = _penPainter();
    if (m_live) {
        // The stroke's worker is adding points: the painter restyles what it has, in its own order.
        _applyStyle(*pen);
        update();
        return {};
    }
    pen->setShift(m_shift);
    m_appliedShift = m_shift;
    // The full synchronisation sets style and readiness: what was told before no longer counts.
    m_appliedWidth = -1;
    m_appliedReady = !m_readyToDraw;
    return IShape::synchronizeTask();
}
