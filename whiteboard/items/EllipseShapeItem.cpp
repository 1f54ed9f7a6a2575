#include "whiteboard/items/EllipseShapeItem.h"

#include "whiteboard/items/HitTesting.h"
#include "whiteboard/shapes/EllipseModel.h"

void EllipseShapeItem::createDefaultModel()
{
    if (!m_model)
        m_model = new EllipseModel;
}

bool EllipseShapeItem::isInHitArea(const QPointF& point, int width)
{
    if (!m_model)
        return false;
    const QRectF frame(m_model->startPoint(), m_model->endPoint());
    const QRectF probe = HitTesting::probe(point, HitTesting::twoPointHalfSide(width));
    if (isFilled() || currentState() == MoxelTypes::Selected)
        return HitTesting::filledEllipseTouches(frame, probe);
    return HitTesting::ellipseOutlineTouches(frame, probe);
}
