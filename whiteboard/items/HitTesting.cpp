#include "whiteboard/items/HitTesting.h"

#include <algorithm>
#include <cmath>

namespace HitTesting {

int twoPointHalfSide(int width)
{
    return width == -1 ? 36 : width / 2;
}

int penHalfSide(int width, int lineWidth, double margin)
{
    const int w = width == -1 ? std::max(0, lineWidth) : width;
    return 2 * w + int(std::trunc(margin - w));
}

QRectF probe(const QPointF& point, double halfSide)
{
    if (!(halfSide > 0))
        return QRectF();
    return QRectF(point.x() - halfSide, point.y() - halfSide, 2 * halfSide, 2 * halfSide);
}

bool segmentTouches(const QPointF& a, const QPointF& b, const QRectF& probe)
{
    if (probe.isEmpty())
        return false;
    // Liang-Barsky: the part of a + t (b - a), t in [0, 1], inside the closed square.
    double t0 = 0;
    double t1 = 1;
    const double dx = b.x() - a.x();
    const double dy = b.y() - a.y();
    const double p[] = { -dx, dx, -dy, dy };
    const double q[] = { a.x() - probe.left(), probe.right() - a.x(), a.y() - probe.top(), probe.bottom() - a.y() };
    for (int i = 0; i < 4; ++i) {
        if (p[i] == 0) {
            if (q[i] < 0)
                return false;
            continue;
        }
        const double t = q[i] / p[i];
        if (p[i] < 0)
            t0 = std::max(t0, t);
        else
            t1 = std::min(t1, t);
        if (t0 > t1)
            return false;
    }
    return true;
}

bool polylineTouches(const QVector<QPointF>& points, const QRectF& probe)
{
    if (probe.isEmpty() || points.isEmpty())
        return false;
    if (points.size() == 1)
        return segmentTouches(points.first(), points.first(), probe);
    for (int i = 1; i < points.size(); ++i) {
        if (segmentTouches(points[i - 1], points[i], probe))
            return true;
    }
    return false;
}

namespace {

// The ellipse of frame squeezed to a segment (or a point) when one of its radii is 0.
bool degenerateTouches(const QRectF& frame, const QRectF& probe)
{
    const QPointF c = frame.center();
    const QPointF half(frame.width() / 2, frame.height() / 2);
    return segmentTouches(c - half, c + half, probe);
}

// The implicit value of the unit ellipse at p: below 1 inside, 1 on the outline.
double level(const QPointF& p, const QPointF& centre, double rx, double ry)
{
    const double u = (p.x() - centre.x()) / rx;
    const double v = (p.y() - centre.y()) / ry;
    return u * u + v * v;
}

} // namespace

bool filledEllipseTouches(const QRectF& frame, const QRectF& probe)
{
    if (probe.isEmpty())
        return false;
    const QRectF f = frame.normalized();
    const double rx = f.width() / 2;
    const double ry = f.height() / 2;
    if (!(rx > 0) || !(ry > 0))
        return degenerateTouches(f, probe);
    // The point of the probe nearest the centre, in the space where the ellipse is a unit circle.
    const QPointF c = f.center();
    const QPointF nearest(std::clamp(c.x(), probe.left(), probe.right()), std::clamp(c.y(), probe.top(), probe.bottom()));
    return level(nearest, c, rx, ry) <= 1;
}

bool ellipseOutlineTouches(const QRectF& frame, const QRectF& probe)
{
    if (!filledEllipseTouches(frame, probe))
        return false;
    const QRectF f = frame.normalized();
    const double rx = f.width() / 2;
    const double ry = f.height() / 2;
    if (!(rx > 0) || !(ry > 0))
        return true;
    // The ellipse is convex: a probe whose four corners lie strictly inside misses the outline.
    const QPointF c = f.center();
    const QPointF corners[] = { probe.topLeft(), probe.topRight(), probe.bottomLeft(), probe.bottomRight() };
    return std::any_of(std::begin(corners), std::end(corners), [&](const QPointF& p) { return level(p, c, rx, ry) >= 1; });
}

bool rectangleTouches(const QPointF& start, const QPointF& end, const QRectF& probe, bool filled)
{
    if (probe.isEmpty())
        return false;
    QRectF r = QRectF(start, end).normalized();
    if (start.x() == end.x())
        r.setWidth(1);
    if (start.y() == end.y())
        r.setHeight(1);
    const QRectF inside = r.intersected(probe);
    if (inside.isEmpty())
        return false;
    if (filled)
        return true;
    const QRectF both = r.united(probe);
    const bool same = qFuzzyCompare(both.x(), r.x()) && qFuzzyCompare(both.y(), r.y()) && qFuzzyCompare(both.width(), r.width())
        && qFuzzyCompare(both.height(), r.height());
    return !same;
}

} // namespace HitTesting
