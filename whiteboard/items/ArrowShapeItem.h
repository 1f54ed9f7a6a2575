#pragma once

#include "whiteboard/items/LineItem.h"

// An arrow: a line with a head, hit like the line.
class ArrowShapeItem : public LineItem
{
    Q_OBJECT

public:
    explicit ArrowShapeItem(QQuickItem* parent = nullptr, FixedShapeModel* model = nullptr)
        : LineItem(parent, model)
    {
    }

    void createDefaultModel() override;
};
