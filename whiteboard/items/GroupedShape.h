#pragma once

#include "whiteboard/items/GroupedShapeItem.h"

// The selection group that is actually made: a GroupedShapeItem drawn as a thin translucent red
// outline around its frame.
class GroupedShape : public GroupedShapeItem
{
    Q_OBJECT

public:
    explicit GroupedShape(QQuickItem* canvas = nullptr);

    // The model grows from the point; the item's frame is not followed.
    void addPoint(const QPointF& point) override;
    ShapeDrawData drawData() const override;

protected:
    std::shared_ptr<ItemPainter> createItemPainter() override;
};
