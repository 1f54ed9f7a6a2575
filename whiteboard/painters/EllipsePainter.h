#pragma once

#include "whiteboard/painters/ItemPainter.h"

// The ellipse inscribed in the rectangle of the start and the end point: centre in its middle,
// radii half its width and height; filled with the brush colour, outlined in the line colour.
class EllipsePainter : public GeometryPainter
{
public:
    PaintGeometry tessellate(const ShapeDrawData& data) const override;
};
