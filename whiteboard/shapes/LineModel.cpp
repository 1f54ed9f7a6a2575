#include "whiteboard/shapes/LineModel.h"

LineModel::LineModel(QObject* parent)
    : FixedShapeModel(parent)
{
    setType(MoxelTypes::Line);
}
