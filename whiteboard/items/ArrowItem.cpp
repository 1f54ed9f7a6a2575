#include "whiteboard/items/ArrowItem.h"

#include "whiteboard/painters/ArrowPainter.h"

std::shared_ptr<ItemPainter> ArrowItem::createItemPainter()
{
    return std::make_shared<ArrowPainter>();
}
