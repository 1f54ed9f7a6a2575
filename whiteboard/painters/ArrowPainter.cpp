#include "whiteboard/painters/ArrowPainter.h"

#include <QColor>

#include <algorithm>
#include <cmath>

namespace {

constexpr double pi = 3.14159265358979323846;

} // namespace

bool ArrowPainter::headCorners(const QPointF& start, const QPointF& end, int lineWidth, QPointF* first, QPointF* second)
{
    const QPointF d = end - start;
    const double length = std::hypot(d.x(), d.y());
    if (!(length > 0))
        return false;
    // The angle of the shaft, measured so that sin and cos below point the sides backwards.
    double angle = std::acos(std::clamp(d.x() / length, -1.0, 1.0));
    if (d.y() >= 0)
        angle = 2 * pi - angle;
    const double side = lineWidth + 10;
    *first = end - QPointF(std::sin(angle + pi / 3) * side, std::cos(angle + pi / 3) * side);
    *second = end - QPointF(std::sin(angle + pi - pi / 3) * side, std::cos(angle + pi - pi / 3) * side);
    return true;
}

PaintGeometry ArrowPainter::tessellate(const ShapeDrawData& data) const
{
    PaintGeometry paint;
    const VertexColor line = VertexColor::premultiplied(data.lineColor);
    QPointF first;
    QPointF second;
    const bool head = headCorners(data.startPoint, data.endPoint, data.lineWidth, &first, &second);
    if (head) {
        GeometryData fill;
        Tessellation::fillConvexPolygon(fill, { first, data.endPoint, second }, VertexColor::premultiplied(Qt::white));
        paint.addShared(std::move(fill));
    }
    GeometryData outline;
    Tessellation::strokePolyline(outline, { data.startPoint, data.endPoint }, data.lineWidth, line, false);
    if (head)
        Tessellation::strokePolyline(outline, { first, data.endPoint, second }, data.lineWidth, line, true);
    paint.addStroke(std::move(outline), data.lineColor);
    return paint;
}
