#pragma once

#include "whiteboard/items/TextItem.h"
#include "whiteboard/shapes/PostItModel.h"

// A post-it note: a text box whose default model is a post-it (yellow).
class PostItShapeItem : public TextItem
{
    Q_OBJECT

public:
    explicit PostItShapeItem(QQuickItem* parent = nullptr, TextModel* model = nullptr)
        : TextItem(parent, model)
    {
    }

    void createDefaultModel() override
    {
        if (!m_model)
            m_model = new PostItModel;
    }
};
