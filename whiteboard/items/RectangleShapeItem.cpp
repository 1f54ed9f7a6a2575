#include "whiteboard/items/RectangleShapeItem.h"

#include "whiteboard/items/HitTesting.h"
#include "whiteboard/shapes/RectangleModel.h"

void RectangleShapeItem::createDefaultModel()
{
    if (!m_model)
        m_model = new RectangleModel;
}

bool RectangleShapeItem::isInHitArea(const QPointF& point, int width)
{
    if (!m_model)
        return false;
    return HitTesting::rectangleTouches(m_model->startPoint(), m_model->endPoint(),
                                        HitTesting::probe(point, HitTesting::twoPointHalfSide(width)),
                                        isFilled() || currentState() == MoxelTypes::Selected);
}
