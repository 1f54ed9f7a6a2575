#pragma once

#include "whiteboard/painters/ItemPainter.h"

// A straight line from the start point to the end point, round caps, in the line colour and width.
class LinePainter : public GeometryPainter
{
public:
    PaintGeometry tessellate(const ShapeDrawData& data) const override;
};
