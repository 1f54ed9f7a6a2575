#pragma once

#include "whiteboard/items/FixedShapeItem.h"

// A line: hit along the segment between its two points, measured exactly, whatever its length.
class LineShapeItem : public FixedShapeItem
{
    Q_OBJECT

public:
    explicit LineShapeItem(QQuickItem* parent = nullptr, FixedShapeModel* model = nullptr);

    using FixedShapeItem::isInHitArea;

    void createDefaultModel() override;
    // Selected: anywhere in the item's bounding rectangle. Otherwise the probe square must touch
    // the segment.
    bool isInHitArea(const QPointF& point, int width) override;
};
