#pragma once

#include "whiteboard/painters/ItemPainter.h"

#include <QColor>

// The selection group's frame: a thin translucent red outline around the whole item, no fill.
class GroupOutlinePainter : public GeometryPainter
{
public:
    static const QColor color;  // red 250, green 0, blue 0, alpha 100
    static constexpr int width = 3;

    PaintGeometry tessellate(const ShapeDrawData& data) const override;
};
