#pragma once

#include "whiteboard/shapes/FixedShapeModel.h"

// A two-point shape of type Ellipse.
class EllipseModel : public FixedShapeModel
{
    Q_OBJECT

public:
    explicit EllipseModel(QObject* parent = nullptr);
};
