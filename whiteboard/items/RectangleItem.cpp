#include "whiteboard/items/RectangleItem.h"

#include "whiteboard/painters/RectanglePainter.h"

std::shared_ptr<ItemPainter> RectangleItem::createItemPainter()
{
    return std::make_shared<RectanglePainter>();
}
