#include "whiteboard/items/LineItem.h"

#include "whiteboard/painters/LinePainter.h"

std::shared_ptr<ItemPainter> LineItem::createItemPainter()
{
    return std::make_shared<LinePainter>();
}
