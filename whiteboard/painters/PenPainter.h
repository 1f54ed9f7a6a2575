#pragma once

#include "whiteboard/painters/ItemPainter.h"
#include "whiteboard/painters/StrokeGeometry.h"

#include <QColor>
#include <QPointF>
#include <QVector>

#include <functional>
#include <memory>
#include <mutex>

#include <QSGGeometry>

// The geometry of a pen or highlighter stroke: a smooth curve through the midpoints of consecutive
// points (each point is the control point of a quadratic curve from the previous midpoint to the
// next), starting one unit above the first point and ending at the midpoint of the last two; round
// caps and joins; and, with blurContour, a faint halo of 1.1 times the width beneath it.
//
// A stroke being drawn grows one point at a time (appendPoint, on the GUI thread): only the new
// segments are tessellated, and the render thread adds them to the nodes it already has. A
// finished or loaded stroke is tessellated whole (synchronize, or finish on the stroke's worker),
// its curve simplified first. Points are relative to the stroke's origin; the item places that
// origin with setShift.
//
// One lock guards everything here: the worker, the GUI thread and the render thread each hold it
// briefly. When something needs the GUI thread (a repaint, the first frame drawn, the end of a
// stroke), the painter calls the notifier given at construction, from whichever thread it is on.
class PenPainter : public ItemPainter
{
public:
    // What the GUI thread collects when notified.
    struct Events
    {
        bool repaint = false;
        bool firstDrawn = false;
        bool finished = false;
    };

    explicit PenPainter(std::function<void()> notify);

    // GUI thread: the stroke's style and, when not ready, that nothing may be drawn.
    void setStyle(const QColor& color, int width, bool halo);
    void setReady(bool ready);
    void setShift(const QPointF& shift);

    // GUI thread: adds a point of the given generation (a point of an older generation, before a
    // reset, is dropped). The item asks for the frame that shows it: nobody is notified.
    void appendPoint(const QPointF& point, quint64 generation);
    // Stroke worker: the stroke is complete; its whole geometry is rebuilt from the points (the
    // given ones, when there are), simplified, and the GUI thread is told.
    void finish(quint64 generation, const QVector<QPointF>* points = nullptr);
    // The next frame that shows geometry counts as the first one drawn again.
    void rearmFirstDrawn();
    // GUI thread: forget every point; later points belong to the given generation.
    void reset(quint64 generation);

    // Any thread: the whole stroke from data (style, points, finished).
    void synchronize(const ShapeDrawData& data) override;
    QSGNode* updatePaintNode(QSGNode* node, QQuickWindow* window) override;

    // GUI thread: what happened since the last call.
    Events takeEvents();

    // The polyline the stroke's curve flattens to (without simplification). Pure.
    static QVector<QPointF> centreLine(const QVector<QPointF>& points);

private:
    struct Layer
    {
        GeometryData committed;  // appended since the last hand-over
        GeometryData tail;
        GeometryData whole;      // a replacement of everything
        // The replacement ready for the scene graph (a finished opaque stroke), else null.
        std::unique_ptr<QSGGeometry> prepared;
        bool replace = false;
        bool tailChanged = false;
    };

    void _appendLocked(const QPointF& point);
    void _rebuildLocked(bool simplify);
    void _notifyLocked();

    const std::function<void()> m_notify;
    std::mutex m_mutex;
    QColor m_color;
    int m_width = 0;
    bool m_halo = false;
    bool m_ready = true;
    QPointF m_shift;
    quint64 m_generation = 0;
    QVector<QPointF> m_points;
    bool m_finished = false;
    // The curve so far: where the last curve ended, and the strokers that tessellate it.
    QPointF m_curveEnd;
    PolylineStroker m_stroke { 0, VertexColor() };
    PolylineStroker m_haloStroke { 0, VertexColor() };
    Layer m_strokeLayer;
    Layer m_haloLayer;
    bool m_styleChanged = true;
    bool m_pending = true;
    bool m_loggedNotReady = false;
    bool m_drawnOnce = false;
    // Nodes have been given geometry: new nodes mean the old ones were dropped.
    bool m_delivered = false;
    Events m_events;
    bool m_notified = false;
};
