#include "whiteboard/items/FixedShape.h"

#include <cmath>

FixedShape::FixedShape(QQuickItem* parent, FixedShapeModel* model)
    : Shape<FixedShapeModel>(parent, model)
{
}

void FixedShape::addPoint(const QPointF& point)
{
    if (m_model)
        m_model->addPoint(point);
}

bool FixedShape::isValid() const
{
    if (!m_model)
        return false;
    const QPointF start = m_model->startPoint();
    const QPointF end = m_model->endPoint();
    return std::abs(start.x() - end.x()) > 1e-12 || std::abs(start.y() - end.y()) > 1e-12;
}

void FixedShape::connectModel()
{
    Shape<FixedShapeModel>::connectModel();
    if (!m_model)
        return;
    connect(m_model, &FixedShapeModel::startPointChanged, this, [this] { requestSynchronize(); });
    connect(m_model, &FixedShapeModel::endPointChanged, this, [this] { requestSynchronize(); });
}

ShapeDrawData FixedShape::drawData() const
{
    ShapeDrawData data = Shape<FixedShapeModel>::drawData();
    if (!m_model)
        return data;
    data.startPoint = m_model->startPoint();
    data.endPoint = m_model->endPoint();
    // A shape not drawn yet holds the "not placed" marker in its points.
    data.drawable = ShapeJson::isCoordinate(data.startPoint) && ShapeJson::isCoordinate(data.endPoint);
    return data;
}

bool FixedShape::isFilled() const
{
    return m_model && m_model->brushColor() != QColor(Qt::transparent);
}
