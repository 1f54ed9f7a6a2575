#pragma once

#include "whiteboard/items/ArrowShapeItem.h"

// The arrow the factory makes: drawn by the arrow painter.
class ArrowItem : public ArrowShapeItem
{
    Q_OBJECT

public:
    explicit ArrowItem(QQuickItem* parent = nullptr, FixedShapeModel* model = nullptr)
        : ArrowShapeItem(parent, model)
    {
    }

protected:
    std::shared_ptr<ItemPainter> createItemPainter() override;
};
