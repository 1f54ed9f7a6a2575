#pragma once

#include "whiteboard/items/RectangleShapeItem.h"

// The rectangle the factory makes: drawn by the rectangle painter.
class RectangleItem : public RectangleShapeItem
{
    Q_OBJECT

public:
    explicit RectangleItem(QQuickItem* parent = nullptr, FixedShapeModel* model = nullptr)
        : RectangleShapeItem(parent, model)
    {
    }

protected:
    std::shared_ptr<ItemPainter> createItemPainter() override;
};
