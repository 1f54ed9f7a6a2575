#pragma once

// The stroke the ink benchmark draws, known to both its sides: the driver moves the pointer
// along it, the program's probe looks for its ink. An outward spiral of evenly spaced points in
// screen pixels, its turns far enough apart that the ink of one never touches another.
//
// The pen's curve runs through the midpoints of consecutive points and ends at the midpoint of
// the last two, so the ink that point n adds reaches inkAt(n), the midpoint of points n - 1 and
// n: that pixel turns to the pen's colour in the first frame that holds point n.

#include <QPointF>
#include <QVector>

#include <cmath>

namespace InkPath {

struct Shape
{
    QPointF centre { 960, 540 };
    int points = 600;
    // Between consecutive points, and between the spiral's turns, in screen pixels.
    double step = 6;
    double turnSpacing = 18;
    double innerRadius = 40;
};

inline QVector<QPointF> points(const Shape& shape)
{
    QVector<QPointF> out;
    out.reserve(shape.points);
    const double growth = shape.turnSpacing / (2 * M_PI);
    double angle = 0;
    for (int n = 0; n < shape.points; ++n) {
        const double radius = shape.innerRadius + growth * angle;
        // Whole pixels: the pointer moves by whole pixels.
        out.append(QPointF(std::round(shape.centre.x() + radius * std::cos(angle)),
                           std::round(shape.centre.y() + radius * std::sin(angle))));
        angle += shape.step / radius;
    }
    return out;
}

// Where the ink of point n ends (n >= 1).
inline QPointF inkAt(const QVector<QPointF>& path, int n)
{
    return (path.at(n - 1) + path.at(n)) / 2;
}

} // namespace InkPath
