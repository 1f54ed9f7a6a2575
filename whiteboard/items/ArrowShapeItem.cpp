#include "whiteboard/items/ArrowShapeItem.h"

#include "whiteboard/shapes/ArrowModel.h"

void ArrowShapeItem::createDefaultModel()
{
    if (!m_model)
        m_model = new ArrowModel;
}
