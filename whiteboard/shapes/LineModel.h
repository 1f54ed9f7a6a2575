#pragma once

#include "whiteboard/shapes/FixedShapeModel.h"

// A two-point shape of type Line.
class LineModel : public FixedShapeModel
{
    Q_OBJECT

public:
    explicit LineModel(QObject* parent = nullptr);
};
