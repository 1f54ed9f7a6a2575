#include "whiteboard/shapes/EllipseModel.h"

EllipseModel::EllipseModel(QObject* parent)
    : FixedShapeModel(parent)
{
    setType(MoxelTypes::Ellipse);
}
