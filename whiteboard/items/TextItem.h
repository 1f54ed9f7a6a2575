#pragma once

#include "whiteboard/items/TextShapeItem.h"

// The text box the factory makes.
class TextItem : public TextShapeItem
{
    Q_OBJECT

public:
    explicit TextItem(QQuickItem* parent = nullptr, TextModel* model = nullptr)
        : TextShapeItem(parent, model)
    {
    }
};
