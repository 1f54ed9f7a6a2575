#include "whiteboard/items/EllipseItem.h"

#include "whiteboard/painters/EllipsePainter.h"

std::shared_ptr<ItemPainter> EllipseItem::createItemPainter()
{
    return std::make_shared<EllipsePainter>();
}
