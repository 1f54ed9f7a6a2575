#include "whiteboard/painters/ItemPainter.h"

#include <QSGNode>

ItemPainter::~ItemPainter() = default;

void GeometryPainter::synchronize(const ShapeDrawData& data)
{
    PaintGeometry paint = data.drawable ? tessellate(data) : PaintGeometry();
    std::lock_guard<std::mutex> lock(m_mutex);
    m_pending = std::move(paint);
    m_hasPending = true;
}

QSGNode* GeometryPainter::updatePaintNode(QSGNode* node, QQuickWindow*)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_hasPending) {
        m_current = std::move(m_pending);
        m_pending = PaintGeometry();
        m_hasPending = false;
    } else if (node) {
        return node;
    }
    return ShapeNodes::update(node, m_current);
}

bool GeometryPainter::hasPending() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_hasPending;
}
