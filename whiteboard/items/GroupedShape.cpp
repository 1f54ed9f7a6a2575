#include "whiteboard/items/GroupedShape.h"

#include "whiteboard/painters/GroupOutlinePainter.h"

GroupedShape::GroupedShape(QQuickItem* canvas)
    : GroupedShapeItem(canvas)
{
}

void GroupedShape::addPoint(const QPointF& point)
{
    if (m_model)
        m_model->addPoint(point);
    update();
}

ShapeDrawData GroupedShape::drawData() const
{
    // The outline spans the item, whatever the model's two points hold.
    ShapeDrawData data = Shape<FixedShapeModel>::drawData();
    return data;
}

std::shared_ptr<ItemPainter> GroupedShape::createItemPainter()
{
    return std::make_shared<GroupOutlinePainter>();
}
