#include "whiteboard/shapes/ArrowModel.h"

ArrowModel::ArrowModel(QObject* parent)
    : FixedShapeModel(parent)
{
    setType(MoxelTypes::Arrow);
}
