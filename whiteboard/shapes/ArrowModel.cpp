#include "ArrowModel.h"

ArrowModel::ArrowModel(QObject* parent)
    : FixedShapeModel(parent)
{
    setType(MoxelTypes::Arrow);
}
