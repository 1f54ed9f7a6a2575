#pragma once

#include "whiteboard/items/PenItem.h"

// The item of the eraser type: a pen item, made by the factory with a pen model.
class EraserItem : public PenItem
{
    Q_OBJECT

public:
    explicit EraserItem(QQuickItem* parent = nullptr, PenModel* model = nullptr)
        : PenItem(parent, model)
    {
    }
};
