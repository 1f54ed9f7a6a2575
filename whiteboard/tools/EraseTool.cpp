/*
 * Turns pointer positions into squares that the canvas erases: _eraseAt moves the visible pointer,
 * reads its top-left corner back and fills the way from the previous corner. m_lastPosition holds
 * ShapeJson::unset between strokes, so a new stroke is not joined to the last one.
 */
#include "whiteboard/tools/EraseTool.h"

#include "whiteboard/surface/ToolHost.h"
#include "whiteboard/shapes/ShapeJson.h"
#include "whiteboard/tools/EraserPointer.h"

#include <QLineF>

#include <cmath>

EraseTool::EraseTool(ToolHost* host)
    : WhiteboardTool(host)
    , m_lastPosition(ShapeJson::unset, ShapeJson::unset)
{
}

EraseTool::~EraseTool()
{
    // The board item may have deleted its child already; the QPointer is then null and this does
    // nothing.
    delete m_pointer;
}

bool EraseTool::_hasLastPosition() const
{
    return std::abs(m_lastPosition.x() - ShapeJson::unset) > 1e-12 || std::abs(m_lastPosition.y() - ShapeJson::unset) > 1e-12;
}

void EraseTool::pressEvent(const QPointF& position, quint8 touchId)
{
    WhiteboardTool::pressEvent(position, touchId);
    if (!m_pointer)
        m_pointer = new EraserPointer(m_host->boardItem(), radius);
    m_pointer->setVisible(true);
    _eraseAt(position);
}

void EraseTool::moveEvent(const QPointF& position, quint8)
{
    if (actionCount() > 0)
        _eraseAt(position);
}

void EraseTool::releaseEvent(const QPointF& position, quint8 touchId)
{
    if (actionCount() > 0)
        _eraseAt(position);
    if (m_pointer)
        m_pointer->setVisible(false);
    m_lastPosition = QPointF(ShapeJson::unset, ShapeJson::unset);
    WhiteboardTool::releaseEvent(position, touchId);
}

void EraseTool::reset()
{
    if (m_pointer)
        m_pointer->setVisible(false);
    m_lastPosition = QPointF(ShapeJson::unset, ShapeJson::unset);
    WhiteboardTool::reset();
}

void EraseTool::_eraseAt(const QPointF& position)
{
    if (!m_pointer)
        return;
    m_pointer->moveTo(position);
    const QPointF corner = m_pointer->position();
    const QSizeF size(int(m_pointer->width()), int(m_pointer->height()));
    if (_hasLastPosition()) {
        const QLineF way(m_lastPosition, corner);
        const double length = way.length();
        // The squares are 72 wide: over a way of 180 the step is 0.4, which gives squares at 0, 72
        // and 144, and the one after the loop covers 180. On shorter ways the two end squares
        // already meet.
        if (length > size.width()) {
            const double step = size.width() / length;
            for (double t = 0; t <= 1; t += step)
                m_host->eraseInRect(QRectF(way.pointAt(t), size));
        }
    }
    m_host->eraseInRect(QRectF(corner, size));
    m_lastPosition = corner;
}
