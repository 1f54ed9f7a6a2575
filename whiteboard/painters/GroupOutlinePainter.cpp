#include "whiteboard/painters/GroupOutlinePainter.h"

const QColor GroupOutlinePainter::color(250, 0, 0, 100);

PaintGeometry GroupOutlinePainter::tessellate(const ShapeDrawData& data) const
{
    PaintGeometry paint;
    const QRectF r(QPointF(0, 0), data.size);
    GeometryData outline;
    Tessellation::strokePolyline(outline, { r.topLeft(), r.topRight(), r.bottomRight(), r.bottomLeft() }, width,
                                 VertexColor::premultiplied(color), true);
    paint.addStroke(std::move(outline), color);
    return paint;
}
