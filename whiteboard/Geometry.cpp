#include "whiteboard/Geometry.h"

#include <cmath>

namespace {

constexpr double degreesToRadians = 0.017453292519943295;
constexpr double cornerTolerance = 1e-12;

bool sameCorner(const QPointF& a, const QPointF& b)
{
    return std::abs(a.x() - b.x()) <= cornerTolerance && std::abs(a.y() - b.y()) <= cornerTolerance;
}

QPointF rotateAbout(const QPointF& point, const QPointF& centre, double angle)
{
    const double radians = angle * degreesToRadians;
    const double c = std::cos(radians);
    const double s = std::sin(radians);
    const double dx = point.x() - centre.x();
    const double dy = point.y() - centre.y();
    return QPointF(centre.x() + dx * c - dy * s, centre.y() + dx * s + dy * c);
}

QPointF scaleOffset(const QSizeF& size, double scale)
{
    return QPointF((scale * size.width() - size.width()) / 2, (scale * size.height() - size.height()) / 2);
}

} // namespace

bool rotatedRectsIntersect(const QRectF& a, double angleA, const QRectF& b, double angleB)
{
    if (angleA == 0 && angleB == 0)
        return a.intersects(b);
    return !rotatedRectPolygon(a, angleA).intersected(rotatedRectPolygon(b, angleB)).isEmpty();
}

QPolygonF rotatedRectPolygon(const QRectF& rect, double angle)
{
    const QPointF centre = rect.center();
    QPolygonF polygon;
    polygon.reserve(4);
    for (const QPointF& corner : { rect.topLeft(), rect.topRight(), rect.bottomRight(), rect.bottomLeft() })
        polygon.append(rotateAbout(corner, centre, angle));
    return polygon;
}

QPointF rotateCornerAboutCentre(const QPointF& corner, const QRectF& rect, double angle)
{
    const double halfWidth = rect.width() / 2;
    const double halfHeight = rect.height() / 2;
    const double x = corner.x();
    const double y = corner.y();
    // The centre is taken from the corner itself, so a corner that came out of the rectangle's
    // own arithmetic turns about exactly the same point.
    QPointF centre = rect.center();
    if (sameCorner(corner, rect.topLeft()))
        centre = QPointF(x + halfWidth, y + halfHeight);
    else if (sameCorner(corner, rect.topRight()))
        centre = QPointF(x - halfWidth, y + halfHeight);
    else if (sameCorner(corner, rect.bottomLeft()))
        centre = QPointF(x + halfWidth, y - halfHeight);
    else if (sameCorner(corner, rect.bottomRight()))
        centre = QPointF(x - halfWidth, y - halfHeight);
    return rotateAbout(corner, centre, angle);
}

QPointF topLeftAfterScale(const QPointF& topLeft, const QSizeF& size, double scale)
{
    return topLeft - scaleOffset(size, scale);
}

QPointF topLeftBeforeScale(const QPointF& topLeft, const QSizeF& size, double scale)
{
    return topLeft + scaleOffset(size, scale);
}
