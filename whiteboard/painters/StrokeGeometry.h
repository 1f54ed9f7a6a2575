#pragma once

#include <QColor>
#include <QPointF>
#include <QRectF>
#include <QVector>

#include <cstdint>
#include <vector>

// The triangles every shape is drawn with. A vertex carries, besides its position and its
// premultiplied colour, the signed distance d from the centre line of the stroke it belongs to and
// that stroke's half width hw; the material turns them into coverage in the fragment shader
// (clamp((hw - |d|) / fwidth(d) + 0.5)), so edges stay one screen pixel soft at any zoom, rotation
// and scale. Geometry is pushed out by `feather` beyond every edge to leave room for that ramp.
struct StrokeVertex
{
    float x;
    float y;
    std::uint8_t r;
    std::uint8_t g;
    std::uint8_t b;
    std::uint8_t a;
    float d;
    float hw;
};
static_assert(sizeof(StrokeVertex) == 20, "the material's attribute set expects 20-byte vertices");

// A colour as the vertices carry it: premultiplied, 8 bits a channel.
struct VertexColor
{
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
    std::uint8_t a = 0;

    static VertexColor premultiplied(const QColor& color);
    bool isInvisible() const { return a == 0; }
};

// Indexed triangles in item units.
struct GeometryData
{
    std::vector<StrokeVertex> vertices;
    std::vector<std::uint32_t> indices;

    bool isEmpty() const { return indices.empty(); }
    void clear();
    // Appends other, its indices moved past this geometry's vertices.
    void append(const GeometryData& other);
    // The rectangle around every vertex; empty without vertices.
    QRectF bounds() const;
    // Every position, distance and width is a finite number and every index names a vertex.
    bool isWellFormed() const;
    std::uint32_t vertexCount() const { return std::uint32_t(vertices.size()); }
};

namespace Tessellation {

// How far geometry reaches beyond an edge, in item units. The coverage ramp needs half a screen
// pixel of it, so the edges stay soft down to a board zoom of 0.25.
constexpr float feather = 2.0f;
// A turn sharper than this (between the two segments' directions) gets a round join; gentler
// turns share one mitred pair of vertices.
constexpr double roundJoinAngleDegrees = 30.0;

// Points closer than this are one point.
constexpr double samePointDistance = 1e-4;

// A polyline of the given width with round caps and round joins. Consecutive duplicate points are
// dropped; a polyline of fewer than two distinct points draws nothing. closed joins the last point
// to the first (no caps). Nothing is added for a width of 0, an invisible colour or a point that is
// not a finite number.
void strokePolyline(GeometryData& out, const QVector<QPointF>& points, double width, VertexColor color, bool closed);

// Whether strokePolyline's triangles for these points cover no pixel twice: a single segment, or
// a polyline whose joins are all gentle (mitred) and whose segments are long enough for the strip
// not to fold on the inner side of a turn. Such a stroke may be translucent without being drawn
// each pixel once.
bool strokeIsOverlapFree(const QVector<QPointF>& points, double width, bool closed);

// A convex polygon filled with the colour, with a soft edge of its own. The points go round the
// polygon in either direction.
void fillConvexPolygon(GeometryData& out, const QVector<QPointF>& polygon, VertexColor color);

// The points of the ellipse inscribed in rect, enough of them that the polygon stays within a
// tenth of a unit of the curve (at most 2048).
QVector<QPointF> ellipsePolygon(const QRectF& rect);

// The points of a quadratic Bezier curve from p0 to p2 with control c, without p0, close enough
// to the curve (a quarter unit) for a pen stroke.
void flattenQuadratic(QVector<QPointF>& out, const QPointF& p0, const QPointF& c, const QPointF& p2);

// The points of the polyline that keep it within tolerance of the original, in linear time; the
// first and the last always stay.
QVector<QPointF> simplified(const QVector<QPointF>& points, double tolerance);

} // namespace Tessellation

// Strokes a polyline that grows one point at a time, the way a pen stroke is drawn: every point
// adds the triangles of its new segment to `committed` and never touches what was committed
// before; the end of the stroke (its last segment and end cap) is rebuilt into a small provisional
// tail each time. Committed indices count from the first committed vertex; the tail's count from
// its own first vertex.
class PolylineStroker
{
public:
    PolylineStroker(double width, VertexColor color);

    // Adds p. Duplicates and points that are not finite numbers are ignored.
    void append(const QPointF& p, GeometryData& committed);
    // The provisional end: from the last committed pair of vertices to the last point, and the end
    // cap (or, for a single point so far, nothing).
    void buildTail(GeometryData& tail) const;

private:
    void _commitStart(GeometryData& committed);
    void _commitJoin(const QPointF& previous, const QPointF& corner, const QPointF& next, GeometryData& committed);

    double m_halfWidth;
    VertexColor m_color;
    int m_count = 0;
    QPointF m_first;
    QPointF m_previous;  // the point before the last one
    QPointF m_last;
    // The committed pair the tail starts from: left and right vertex indices.
    std::uint32_t m_leftIndex = 0;
    std::uint32_t m_rightIndex = 0;
    QPointF m_leftPoint;
    QPointF m_rightPoint;
    std::uint32_t m_committedVertices = 0;
};
