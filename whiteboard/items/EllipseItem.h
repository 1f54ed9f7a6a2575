#pragma once

#include "whiteboard/items/EllipseShapeItem.h"

// The ellipse the factory makes: drawn by the ellipse painter.
class EllipseItem : public EllipseShapeItem
{
    Q_OBJECT

public:
    explicit EllipseItem(QQuickItem* parent = nullptr, FixedShapeModel* model = nullptr)
        : EllipseShapeItem(parent, model)
    {
    }

protected:
    std::shared_ptr<ItemPainter> createItemPainter() override;
};
