#pragma once

#include "whiteboard/shapes/TextModel.h"

// A post-it note: a text box of type PostIt on the colour table's post-it yellow.
class PostItModel : public TextModel
{
    Q_OBJECT

public:
    explicit PostItModel(QObject* parent = nullptr);
};
