#pragma once

#include "whiteboard/items/LineShapeItem.h"

// The line the factory makes: a LineShapeItem drawn by the line painter.
class LineItem : public LineShapeItem
{
    Q_OBJECT

public:
    explicit LineItem(QQuickItem* parent = nullptr, FixedShapeModel* model = nullptr)
        : LineShapeItem(parent, model)
    {
    }

protected:
    std::shared_ptr<ItemPainter> createItemPainter() override;
};
