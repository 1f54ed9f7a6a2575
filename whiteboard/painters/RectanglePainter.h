#pragma once

#include "whiteboard/painters/ItemPainter.h"

#include <QRectF>

// The rectangle spanned by the start and the end point, whichever corner each is: filled with the
// brush colour and outlined with round joins in the line colour.
class RectanglePainter : public GeometryPainter
{
public:
    PaintGeometry tessellate(const ShapeDrawData& data) const override;

    static QRectF frame(const ShapeDrawData& data);
};
