#include "whiteboard/shapes/RectangleModel.h"

RectangleModel::RectangleModel(QObject* parent)
    : FixedShapeModel(parent)
{
    setType(MoxelTypes::Rectangle);
}
