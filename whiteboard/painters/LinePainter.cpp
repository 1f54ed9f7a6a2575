#include "whiteboard/painters/LinePainter.h"

PaintGeometry LinePainter::tessellate(const ShapeDrawData& data) const
{
    PaintGeometry paint;
    GeometryData line;
    Tessellation::strokePolyline(line, { data.startPoint, data.endPoint }, data.lineWidth,
                                 VertexColor::premultiplied(data.lineColor), false);
    paint.addStroke(std::move(line), data.lineColor);
    return paint;
}
