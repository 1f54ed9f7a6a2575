#include "whiteboard/painters/RectanglePainter.h"

QRectF RectanglePainter::frame(const ShapeDrawData& data)
{
    return QRectF(data.startPoint, data.endPoint).normalized();
}

PaintGeometry RectanglePainter::tessellate(const ShapeDrawData& data) const
{
    PaintGeometry paint;
    const QRectF r = frame(data);
    const QVector<QPointF> corners { r.topLeft(), r.topRight(), r.bottomRight(), r.bottomLeft() };
    GeometryData fill;
    Tessellation::fillConvexPolygon(fill, corners, VertexColor::premultiplied(data.brushColor));
    paint.addShared(std::move(fill));
    GeometryData outline;
    Tessellation::strokePolyline(outline, corners, data.lineWidth, VertexColor::premultiplied(data.lineColor), true);
    paint.addStroke(std::move(outline), data.lineColor);
    return paint;
}
