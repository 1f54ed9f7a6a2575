#pragma once

#include "whiteboard/painters/ItemPainter.h"

#include <QPointF>

// The line with a head at its end: a triangle of side line width + 10 whose two sides leave the
// end point backwards at 30 degrees from the shaft, filled white and outlined like the shaft. A
// line whose ends coincide has no direction and gets no head.
class ArrowPainter : public GeometryPainter
{
public:
    PaintGeometry tessellate(const ShapeDrawData& data) const override;

    // The head's two back corners; false when start and end coincide.
    static bool headCorners(const QPointF& start, const QPointF& end, int lineWidth, QPointF* first, QPointF* second);
};
