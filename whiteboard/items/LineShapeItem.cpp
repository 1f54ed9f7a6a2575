#include "whiteboard/items/LineShapeItem.h"

#include "whiteboard/items/HitTesting.h"
#include "whiteboard/shapes/LineModel.h"

LineShapeItem::LineShapeItem(QQuickItem* parent, FixedShapeModel* model)
    : FixedShapeItem(parent, model)
{
}

void LineShapeItem::createDefaultModel()
{
    if (!m_model)
        m_model = new LineModel;
}

bool LineShapeItem::isInHitArea(const QPointF& point, int width)
{
    if (currentState() == MoxelTypes::Selected)
        return boundingRect().contains(point);
    if (!m_model)
        return false;
    return HitTesting::segmentTouches(m_model->startPoint(), m_model->endPoint(),
                                      HitTesting::probe(point, HitTesting::twoPointHalfSide(width)));
}
