#pragma once

#include "whiteboard/items/FixedShapeItem.h"

// A rectangle spanned by its two points. Filled or selected, the probe only has to overlap it; an
// outline is hit when the probe overlaps it without lying wholly inside.
class RectangleShapeItem : public FixedShapeItem
{
    Q_OBJECT

public:
    explicit RectangleShapeItem(QQuickItem* parent = nullptr, FixedShapeModel* model = nullptr)
        : FixedShapeItem(parent, model)
    {
    }

    using FixedShapeItem::isInHitArea;

    void createDefaultModel() override;
    bool isInHitArea(const QPointF& point, int width) override;
};
