#include "whiteboard/shapes/TextShapeFrameCreator.h"

#include "whiteboard/shapes/ShapeJson.h"
#include "whiteboard/shapes/TextModel.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double unsetTolerance = 1e-12;
constexpr double margin = 18;

} // namespace

TextShapeFrameCreator::TextShapeFrameCreator(TextModel* model)
    : QObject(model)
    , m_model(model)
    , m_first(ShapeJson::unset, ShapeJson::unset)
{
}

void TextShapeFrameCreator::addPoint(const QPointF& point)
{
    if (std::abs(m_first.x() - ShapeJson::unset) <= unsetTolerance && std::abs(m_first.y() - ShapeJson::unset) <= unsetTolerance)
        m_first = point;
    m_model->setPosition(QPointF(std::min(m_first.x(), point.x()) - margin, std::min(m_first.y(), point.y()) - margin));
    m_model->setSize(QSizeF(std::abs(m_first.x() - point.x()) + 2 * margin, std::abs(m_first.y() - point.y()) + 2 * margin));
}
