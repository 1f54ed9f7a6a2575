#include "whiteboard/painters/EllipsePainter.h"

#include "whiteboard/painters/RectanglePainter.h"

PaintGeometry EllipsePainter::tessellate(const ShapeDrawData& data) const
{
    PaintGeometry paint;
    const QVector<QPointF> outline = Tessellation::ellipsePolygon(RectanglePainter::frame(data));
    GeometryData fill;
    Tessellation::fillConvexPolygon(fill, outline, VertexColor::premultiplied(data.brushColor));
    paint.addShared(std::move(fill));
    GeometryData stroke;
    Tessellation::strokePolyline(stroke, outline, data.lineWidth, VertexColor::premultiplied(data.lineColor), true);
    paint.addStroke(std::move(stroke), data.lineColor, Tessellation::strokeIsOverlapFree(outline, data.lineWidth, true));
    return paint;
}
