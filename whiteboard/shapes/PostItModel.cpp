#include "PostItModel.h"

#include "ColorTable.h"

PostItModel::PostItModel(QObject* parent)
    : TextModel(parent)
{
    setType(MoxelTypes::PostIt);
    setBackgroundColor(ColorTable::postItColor);
}
