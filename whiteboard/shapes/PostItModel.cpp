#include "whiteboard/shapes/PostItModel.h"

#include "whiteboard/shapes/ColorTable.h"

PostItModel::PostItModel(QObject* parent)
    : TextModel(parent)
{
    setType(MoxelTypes::PostIt);
    setBackgroundColor(ColorTable::postItColor);
}
