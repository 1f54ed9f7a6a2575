#pragma once

#include "whiteboard/shapes/FixedShapeModel.h"

// A two-point shape of type Arrow.
class ArrowModel : public FixedShapeModel
{
    Q_OBJECT

public:
    explicit ArrowModel(QObject* parent = nullptr);
};
