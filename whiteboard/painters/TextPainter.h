#pragma once

#include "whiteboard/painters/ItemPainter.h"

// The background of a text box or post-it note over the whole item (nothing for a transparent
// one). The text itself is Qt Quick's own text item, a child of the shape item.
class TextPainter : public GeometryPainter
{
public:
    PaintGeometry tessellate(const ShapeDrawData& data) const override;
};
