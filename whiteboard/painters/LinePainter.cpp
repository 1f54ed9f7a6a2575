#include "whiteboard/painters/LinePainter.h"

PaintGeometry LinePainter::tessellate(const ShapeDrawData& data) const
{
    PaintGeometry paint;
    GeometryData line;
    Tessellation::strokePolyline(line, { data.startPoint, data.endPoint }, data.lineWidth,
                                 VertexColor::premultiplied(data.lineColor), false);
    // One segment and its caps never overlap: it goes with the shared triangles, translucent or not.
    paint.addStroke(std::move(line), data.lineColor, true);
    return paint;
}
