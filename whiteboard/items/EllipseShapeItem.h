#pragma once

#include "whiteboard/items/FixedShapeItem.h"

// An ellipse inscribed in the rectangle of its two points. A filled or selected ellipse is hit
// anywhere inside; an outline only where the probe square meets the curve, both measured exactly.
class EllipseShapeItem : public FixedShapeItem
{
    Q_OBJECT

public:
    explicit EllipseShapeItem(QQuickItem* parent = nullptr, FixedShapeModel* model = nullptr)
        : FixedShapeItem(parent, model)
    {
    }

    using FixedShapeItem::isInHitArea;

    void createDefaultModel() override;
    bool isInHitArea(const QPointF& point, int width) override;
};
