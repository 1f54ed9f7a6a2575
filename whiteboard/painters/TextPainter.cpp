#include "whiteboard/painters/TextPainter.h"

PaintGeometry TextPainter::tessellate(const ShapeDrawData& data) const
{
    PaintGeometry paint;
    const QRectF r(QPointF(0, 0), data.size);
    GeometryData fill;
    Tessellation::fillConvexPolygon(fill, { r.topLeft(), r.topRight(), r.bottomRight(), r.bottomLeft() },
                                    VertexColor::premultiplied(data.backgroundColor));
    paint.addShared(std::move(fill));
    return paint;
}
