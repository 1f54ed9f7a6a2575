#pragma once

#include "whiteboard/items/Shape.h"
#include "whiteboard/shapes/FixedShapeModel.h"

// Base of every item drawn from two points (rectangle, ellipse, line, arrow) and of the selection
// group: points go to the model's two-point rule, and the item is valid once its two points differ.
class FixedShape : public Shape<FixedShapeModel>
{
    Q_OBJECT

public:
    explicit FixedShape(QQuickItem* parent = nullptr, FixedShapeModel* model = nullptr);

    void addPoint(const QPointF& point) override;
    bool isValid() const override;
    void connectModel() override;
    ShapeDrawData drawData() const override;

protected:
    // Filled: the brush colour is anything but Qt::transparent.
    bool isFilled() const;
};
