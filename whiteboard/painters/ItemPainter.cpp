#include "whiteboard/painters/ItemPainter.h"

#include <QSGNode>

ItemPainter::~ItemPainter() = default;

void GeometryPainter::synchronize(const ShapeDrawData& data)
{
    PaintGeometry paint = data.drawable ? tessellate(data) : PaintGeometry();
    paint.prepare();
    std::lock_guard<std::mutex> lock(m_mutex);
    m_pending = std::move(paint);
    m_hasPending = true;
}

QSGNode* GeometryPainter::updatePaintNode(QSGNode* node, QQuickWindow*)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_hasPending)
        return node ? node : new QSGNode;
    // The nodes take the geometry over; nodes made again later are given it by a new
    // synchronisation (the item asks for one when its window's scene graph was lost).
    node = ShapeNodes::update(node, m_pending);
    m_pending = PaintGeometry();
    m_hasPending = false;
    return node;
}

bool GeometryPainter::hasPending() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_hasPending;
}
