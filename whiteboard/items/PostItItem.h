#pragma once

#include "whiteboard/items/PostItShapeItem.h"

// The post-it note the factory makes.
class PostItItem : public PostItShapeItem
{
    Q_OBJECT

public:
    explicit PostItItem(QQuickItem* parent = nullptr, TextModel* model = nullptr)
        : PostItShapeItem(parent, model)
    {
    }
};
