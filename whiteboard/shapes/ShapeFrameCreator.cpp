#include "whiteboard/shapes/ShapeFrameCreator.h"

#include "whiteboard/shapes/FixedShapeModel.h"
#include "whiteboard/shapes/ShapeJson.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double unsetTolerance = 1e-12;
constexpr double maxWidth = 2560;
constexpr double maxHeight = 1440;
constexpr double frameMargin = 36;

// The end coordinate kept within limit of the start, towards the point.
double clamped(double start, double end, double limit)
{
    if (std::abs(start - end) <= limit)
        return end;
    return end > start ? start + limit : start - limit;
}

} // namespace

ShapeFrameCreator::ShapeFrameCreator(FixedShapeModel* model)
    : QObject(model)
    , m_model(model)
    , m_first(ShapeJson::unset, ShapeJson::unset)
{
}

void ShapeFrameCreator::addPoint(const QPointF& point)
{
    if (std::abs(m_first.x() - ShapeJson::unset) <= unsetTolerance && std::abs(m_first.y() - ShapeJson::unset) <= unsetTolerance)
        m_first = point;
    const QPointF end(clamped(m_first.x(), point.x(), maxWidth), clamped(m_first.y(), point.y(), maxHeight));
    const QPointF position(std::min(m_first.x(), end.x()) - frameMargin, std::min(m_first.y(), end.y()) - frameMargin);
    m_model->setPosition(position);
    m_model->setSize(QSizeF(std::abs(m_first.x() - end.x()) + 2 * frameMargin, std::abs(m_first.y() - end.y()) + 2 * frameMargin));
    // Relative to the position the model now holds.
    m_model->setStartPoint(m_first - m_model->position());
    m_model->setEndPoint(end - m_model->position());
}
