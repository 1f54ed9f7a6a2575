#pragma once

#include <QPointF>
#include <QPolygonF>
#include <QRectF>
#include <QSizeF>

// Rotated-rectangle geometry of the canvas's hit tests, selections and scaling. Angles are in
// degrees, clockwise as Qt Quick items rotate; coordinates are canvas units. A shape rotates
// about the centre of its rectangle.

// Whether the two rectangles, each rotated about its own centre by its angle, overlap. Two
// unrotated rectangles that only share an edge do not.
bool rotatedRectsIntersect(const QRectF& a, double angleA, const QRectF& b, double angleB);

// The four corners of the rectangle rotated about its centre: top-left, top-right,
// bottom-right, bottom-left.
QPolygonF rotatedRectPolygon(const QRectF& rect, double angle);

// A corner of the rectangle rotated about the rectangle's centre (any other point turns about the
// centre too).
QPointF rotateCornerAboutCentre(const QPointF& corner, const QRectF& rect, double angle);

// The top-left that keeps the centre in place when the size is multiplied by scale, and its
// inverse.
QPointF topLeftAfterScale(const QPointF& topLeft, const QSizeF& size, double scale);
QPointF topLeftBeforeScale(const QPointF& topLeft, const QSizeF& size, double scale);
