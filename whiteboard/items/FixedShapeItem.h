#pragma once

#include "whiteboard/items/FixedShape.h"

// The common base of the two-point items and the selection group; it adds nothing but its place
// in the class tree.
class FixedShapeItem : public FixedShape
{
    Q_OBJECT

public:
    explicit FixedShapeItem(QQuickItem* parent = nullptr, FixedShapeModel* model = nullptr)
        : FixedShape(parent, model)
    {
    }
};
