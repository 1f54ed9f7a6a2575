#include "whiteboard/painters/PenPainter.h"

#include "app/Logging.h"
#include "whiteboard/painters/TranslucentStrokeNode.h"

#include <QSGNode>
#include <QSGOpacityNode>
#include <QSGTransformNode>

#include <cmath>

namespace {

// Simplification of a finished stroke: far below a pixel at the zooms a board is drawn at.
constexpr double simplifyTolerance = 0.25;
constexpr int haloAlpha = 31;
constexpr double haloWidthFactor = 1.1;

QColor haloColor(const QColor& color)
{
    QColor halo = color;
    halo.setAlpha(haloAlpha);
    return halo;
}

int haloWidth(int width)
{
    return int(std::lround(width * haloWidthFactor));
}

// The stroke's nodes under the root: [halo,] stroke. A stroke in an opaque colour goes with the
// shared material; a translucent one covers each pixel once.
QSGNode* makeStrokeNode(const QColor& color)
{
    if (color.alpha() == 255)
        return new ShapeGeometryNode;
    return new TranslucentStrokeNode;
}

void applyLayer(QSGNode* node, const GeometryData& whole, QSGGeometry* prepared, bool replace, const GeometryData& committed,
                const GeometryData& tail, bool tailChanged, const QColor& color)
{
    if (auto* shared = dynamic_cast<ShapeGeometryNode*>(node)) {
        if (replace && prepared)
            shared->adoptGeometry(prepared);
        else if (replace)
            shared->setGeometryData(whole);
        shared->appendCommitted(committed);
        if (tailChanged)
            shared->setTail(tail);
    } else if (auto* translucent = dynamic_cast<TranslucentStrokeNode*>(node)) {
        if (replace)
            translucent->setGeometry(whole, color);
        translucent->appendCommitted(committed);
        if (tailChanged)
            translucent->setTail(tail);
    }
}

} // namespace

PenPainter::PenPainter(std::function<void()> notify)
    : m_notify(std::move(notify))
{
}

void PenPainter::setStyle(const QColor& color, int width, bool halo)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (color == m_color && width == m_width && halo == m_halo)
        return;
    m_color = color;
    m_width = width;
    m_halo = halo;
    m_styleChanged = true;
    _rebuildLocked(m_finished);
}

void PenPainter::setReady(bool ready)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_ready = ready;
    if (ready)
        m_loggedNotReady = false;
    m_pending = true;
}

void PenPainter::setShift(const QPointF& shift)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_shift = shift;
    m_pending = true;
}

void PenPainter::appendPoint(const QPointF& point, quint64 generation)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (generation != m_generation || !std::isfinite(point.x()) || !std::isfinite(point.y()))
        return;
    _appendLocked(point);
}

void PenPainter::finish(quint64 generation, const QVector<QPointF>* points)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (generation == m_generation) {
        if (points)
            m_points = *points;
        m_finished = true;
        _rebuildLocked(true);
    }
    // The GUI thread hears of the end even when a reset overtook it, so that a stroke always ends.
    m_events.finished = true;
    m_events.repaint = true;
    _notifyLocked();
}

void PenPainter::rearmFirstDrawn()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_drawnOnce = false;
    m_pending = true;
}

void PenPainter::reset(quint64 generation)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_generation = generation;
    m_points.clear();
    m_finished = false;
    m_drawnOnce = false;
    _rebuildLocked(false);
}

void PenPainter::synchronize(const ShapeDrawData& data)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_styleChanged = m_styleChanged || data.lineColor != m_color || data.lineWidth != m_width || data.blurContour != m_halo;
    m_color = data.lineColor;
    m_width = data.drawable ? data.lineWidth : 0;
    m_halo = data.blurContour;
    m_ready = data.ready;
    if (data.ready)
        m_loggedNotReady = false;
    m_points = data.points;
    m_finished = data.finished;
    _rebuildLocked(m_finished);
}

QVector<QPointF> PenPainter::centreLine(const QVector<QPointF>& points)
{
    QVector<QPointF> line;
    if (points.isEmpty())
        return line;
    line.append(points.first() - QPointF(0, 1));
    QPointF end = line.first();
    for (int k = 0; k + 1 < points.size(); ++k) {
        const QPointF next = (points[k] + points[k + 1]) / 2;
        Tessellation::flattenQuadratic(line, end, points[k], next);
        end = next;
    }
    return line;
}

void PenPainter::_appendLocked(const QPointF& point)
{
    const int count = m_points.size();
    m_points.append(point);
    QVector<QPointF> line;
    if (count == 0) {
        m_curveEnd = point - QPointF(0, 1);
        line.append(m_curveEnd);
    } else {
        const QPointF control = m_points[count - 1];
        const QPointF end = (control + point) / 2;
        Tessellation::flattenQuadratic(line, m_curveEnd, control, end);
        m_curveEnd = end;
    }
    for (const QPointF& p : qAsConst(line)) {
        m_stroke.append(p, m_strokeLayer.committed);
        if (m_halo)
            m_haloStroke.append(p, m_haloLayer.committed);
    }
    m_strokeLayer.tail.clear();
    m_stroke.buildTail(m_strokeLayer.tail);
    m_strokeLayer.tailChanged = true;
    if (m_halo) {
        m_haloLayer.tail.clear();
        m_haloStroke.buildTail(m_haloLayer.tail);
        m_haloLayer.tailChanged = true;
    }
    m_pending = true;
}

void PenPainter::_rebuildLocked(bool simplify)
{
    m_strokeLayer = Layer();
    m_haloLayer = Layer();
    QVector<QPointF> line = centreLine(m_points);
    if (simplify)
        line = Tessellation::simplified(line, simplifyTolerance);
    const int n = m_points.size();
    if (n >= 2)
        m_curveEnd = (m_points[n - 2] + m_points[n - 1]) / 2;
    else if (n == 1)
        m_curveEnd = m_points.first() - QPointF(0, 1);
    m_stroke = PolylineStroker(m_width, VertexColor::premultiplied(m_color));
    m_haloStroke = PolylineStroker(haloWidth(m_width), VertexColor::premultiplied(haloColor(m_color)));
    m_strokeLayer.whole.vertices.reserve(std::size_t(line.size()) * 2 + 128);
    m_strokeLayer.whole.indices.reserve(std::size_t(line.size()) * 6 + 384);
    for (const QPointF& p : qAsConst(line)) {
        m_stroke.append(p, m_strokeLayer.whole);
        if (m_halo)
            m_haloStroke.append(p, m_haloLayer.whole);
    }
    m_stroke.buildTail(m_strokeLayer.tail);
    m_strokeLayer.replace = true;
    m_strokeLayer.tailChanged = true;
    // A finished opaque stroke goes to the scene graph as it is: its geometry is made here (on the
    // worker that rebuilt it), whole, tail included.
    if (simplify && m_color.alpha() == 255) {
        GeometryData all = std::move(m_strokeLayer.whole);
        all.append(m_strokeLayer.tail);
        m_strokeLayer.prepared.reset(ShapeNodes::geometryFor(all));
        m_strokeLayer.whole = GeometryData();
        m_strokeLayer.tail = GeometryData();
        m_strokeLayer.tailChanged = false;
    }
    if (m_halo) {
        m_haloStroke.buildTail(m_haloLayer.tail);
        m_haloLayer.replace = true;
        m_haloLayer.tailChanged = true;
    }
    m_pending = true;
}

void PenPainter::_notifyLocked()
{
    if (m_notified || !m_notify)
        return;
    m_notified = true;
    m_notify();
}

PenPainter::Events PenPainter::takeEvents()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const Events events = m_events;
    m_events = Events();
    m_notified = false;
    return events;
}

QSGNode* PenPainter::updatePaintNode(QSGNode* node, QQuickWindow*)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    auto* root = static_cast<QSGTransformNode*>(node);
    if (!root) {
        root = new QSGTransformNode;
        root->appendChildNode(new QSGOpacityNode);
        m_styleChanged = true;
        // Nodes made again after the scene graph dropped the old ones get the whole stroke; the
        // first ones take what was prepared for them.
        if (m_delivered)
            _rebuildLocked(m_finished);
    }
    auto* visibility = static_cast<QSGOpacityNode*>(root->firstChild());
    if (!m_pending)
        return root;
    m_pending = false;

    QMatrix4x4 shift;
    shift.translate(float(m_shift.x()), float(m_shift.y()));
    root->setMatrix(shift);
    if (!m_ready && !m_loggedNotReady) {
        LOG_INFO << "No ready to draw";
        m_loggedNotReady = true;
    }
    visibility->setOpacity(m_ready ? 1.0 : 0.0);

    if (m_styleChanged) {
        // A new colour may need the other kind of node: the layers carry a whole replacement then.
        while (QSGNode* child = visibility->firstChild()) {
            visibility->removeChildNode(child);
            delete child;
        }
        if (m_halo)
            visibility->appendChildNode(new TranslucentStrokeNode);
        visibility->appendChildNode(makeStrokeNode(m_color));
        m_styleChanged = false;
    }
    QSGNode* haloNode = m_halo ? visibility->firstChild() : nullptr;
    QSGNode* strokeNode = visibility->lastChild();
    if (haloNode) {
        Layer& h = m_haloLayer;
        applyLayer(haloNode, h.whole, nullptr, h.replace, h.committed, h.tail, h.tailChanged, haloColor(m_color));
    }
    Layer& s = m_strokeLayer;
    applyLayer(strokeNode, s.whole, s.prepared.release(), s.replace, s.committed, s.tail, s.tailChanged, m_color);
    m_strokeLayer = Layer();
    m_haloLayer = Layer();
    m_delivered = true;

    // The first frame this painter draws, whatever it holds (a stroke of one point has no ink).
    if (m_ready && !m_drawnOnce) {
        m_drawnOnce = true;
        m_events.firstDrawn = true;
        _notifyLocked();
    }
    return root;
}
