#pragma once

#include <QPointF>
#include <QRectF>
#include <QVector>

// Whether a probe square around a point touches a shape, computed from the shape's geometry: a
// line of any length, an ellipse of any size or a stroke of many points costs a few operations per
// segment and builds nothing. Coordinates are the item's own.
namespace HitTesting {

// Half the side of the probe square of the two-point shapes: 36 for the default probe (width -1),
// else width / 2 in integer division.
int twoPointHalfSide(int width);
// Half the side of a pen stroke's probe: 2w + trunc(margin - w), w being the stroke's line width
// for the default probe (width -1), else width.
int penHalfSide(int width, int lineWidth, double margin);
// The square of the given half side around point; an empty rectangle for a half side of 0 or less,
// which touches nothing.
QRectF probe(const QPointF& point, double halfSide);

// The segment from a to b has a point in the probe (edges included).
bool segmentTouches(const QPointF& a, const QPointF& b, const QRectF& probe);
// A point of the polyline (its vertices and the segments between them) lies in the probe.
bool polylineTouches(const QVector<QPointF>& points, const QRectF& probe);
// The ellipse inscribed in frame: its outline passes through the probe.
bool ellipseOutlineTouches(const QRectF& frame, const QRectF& probe);
// The ellipse inscribed in frame, filled: it shares a point with the probe.
bool filledEllipseTouches(const QRectF& frame, const QRectF& probe);
// The rectangle spanned by two corners (an edge of zero length counts as 1 wide): filled, the
// probe overlaps it; outline only, the probe overlaps it without lying wholly inside.
bool rectangleTouches(const QPointF& start, const QPointF& end, const QRectF& probe, bool filled);

} // namespace HitTesting
