#pragma once

#include "whiteboard/shapes/FixedShapeModel.h"

// A two-point shape of type Rectangle.
class RectangleModel : public FixedShapeModel
{
    Q_OBJECT

public:
    explicit RectangleModel(QObject* parent = nullptr);
};
