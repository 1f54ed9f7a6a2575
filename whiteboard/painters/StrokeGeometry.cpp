#include "whiteboard/painters/StrokeGeometry.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

constexpr double pi = 3.14159265358979323846;
// How far an arc's chords may fall inside the arc, in item units.
constexpr double arcTolerance = 0.1;
constexpr double curveTolerance = 0.25;
constexpr int maxArcSegments = 64;
constexpr int maxEllipsePoints = 2048;
constexpr double maxMiter = 4.0;

bool isFinite(const QPointF& p)
{
    return std::isfinite(p.x()) && std::isfinite(p.y());
}

double length(const QPointF& v)
{
    return std::hypot(v.x(), v.y());
}

bool samePoint(const QPointF& a, const QPointF& b)
{
    return length(a - b) <= Tessellation::samePointDistance;
}

QPointF unit(const QPointF& v)
{
    return v / length(v);
}

// The normal on the left of a direction (y down: the right-hand side on screen).
QPointF normalOf(const QPointF& direction)
{
    return QPointF(-direction.y(), direction.x());
}

double cross(const QPointF& a, const QPointF& b)
{
    return a.x() * b.y() - a.y() * b.x();
}

double dot(const QPointF& a, const QPointF& b)
{
    return a.x() * b.x() + a.y() * b.y();
}

// Adds vertices to a geometry and hands out their indices, counted from `next`: the geometry's own
// numbering for a whole shape, the stroke's committed numbering for a growing pen stroke.
struct Sink
{
    GeometryData& out;
    std::uint32_t next;

    std::uint32_t vertex(const QPointF& p, VertexColor c, float d, float hw)
    {
        out.vertices.push_back(StrokeVertex { float(p.x()), float(p.y()), c.r, c.g, c.b, c.a, d, hw });
        return next++;
    }

    void triangle(std::uint32_t a, std::uint32_t b, std::uint32_t c)
    {
        out.indices.push_back(a);
        out.indices.push_back(b);
        out.indices.push_back(c);
    }

    void quad(std::uint32_t l0, std::uint32_t r0, std::uint32_t l1, std::uint32_t r1)
    {
        triangle(l0, r0, l1);
        triangle(r0, r1, l1);
    }
};

// Chords of an arc of the given radius so that none falls more than arcTolerance inside it.
int arcSegments(double radius, double angle)
{
    const double step = radius <= arcTolerance ? pi / 2 : 2 * std::acos(1 - arcTolerance / radius);
    const int segments = int(std::ceil(std::abs(angle) / std::max(step, 1e-3)));
    return std::clamp(segments, 1, maxArcSegments);
}

// A fan around centre from centre + from to centre + from turned by sweep radians: the round part
// of a cap or a join. The ring is at distance reach (the half width plus the feather).
void addArc(Sink& sink, const QPointF& centre, const QPointF& from, double sweep, double reach, VertexColor c, float hw)
{
    const int segments = arcSegments(reach, sweep);
    const std::uint32_t middle = sink.vertex(centre, c, 0.0f, hw);
    const double start = std::atan2(from.y(), from.x());
    std::uint32_t previous = sink.vertex(centre + from, c, float(reach), hw);
    for (int k = 1; k <= segments; ++k) {
        const double angle = start + sweep * k / segments;
        const QPointF ring = centre + QPointF(std::cos(angle), std::sin(angle)) * reach;
        const std::uint32_t current = sink.vertex(ring, c, float(reach), hw);
        sink.triangle(middle, previous, current);
        previous = current;
    }
}

// A join at corner between the directions in and out. Gentle turns share one mitred pair of
// vertices between the two segments; sharper ones end the first segment square, add the round
// part on the outer side and start the next segment square.
struct Join
{
    std::uint32_t entryLeft;
    std::uint32_t entryRight;
    std::uint32_t exitLeft;
    std::uint32_t exitRight;
    QPointF exitLeftPoint;
    QPointF exitRightPoint;
};

// The signed angle from a to b, in (-pi, pi].
double turnAngle(const QPointF& a, const QPointF& b)
{
    return std::atan2(cross(a, b), dot(a, b));
}

Join addJoin(Sink& sink, const QPointF& corner, const QPointF& in, const QPointF& out, double reach, VertexColor c, float hw)
{
    Join join;
    const double turn = turnAngle(in, out);
    if (std::abs(turn) < Tessellation::roundJoinAngleDegrees * pi / 180) {
        const QPointF miter = unit(normalOf(in) + normalOf(out));
        const double scale = std::min(reach / dot(miter, normalOf(in)), reach * maxMiter);
        join.exitLeftPoint = corner + miter * scale;
        join.exitRightPoint = corner - miter * scale;
        join.entryLeft = join.exitLeft = sink.vertex(join.exitLeftPoint, c, float(reach), hw);
        join.entryRight = join.exitRight = sink.vertex(join.exitRightPoint, c, -float(reach), hw);
        return join;
    }
    join.entryLeft = sink.vertex(corner + normalOf(in) * reach, c, float(reach), hw);
    join.entryRight = sink.vertex(corner - normalOf(in) * reach, c, -float(reach), hw);
    // A positive turn bends towards the left normal, so the round part goes on the right.
    const double side = turn > 0 ? -1.0 : 1.0;
    addArc(sink, corner, normalOf(in) * (side * reach), turn, reach, c, hw);
    join.exitLeftPoint = corner + normalOf(out) * reach;
    join.exitRightPoint = corner - normalOf(out) * reach;
    join.exitLeft = sink.vertex(join.exitLeftPoint, c, float(reach), hw);
    join.exitRight = sink.vertex(join.exitRightPoint, c, -float(reach), hw);
    return join;
}

QVector<QPointF> withoutDuplicates(const QVector<QPointF>& points, bool* finite)
{
    QVector<QPointF> result;
    result.reserve(points.size());
    *finite = true;
    for (const QPointF& p : points) {
        if (!isFinite(p)) {
            *finite = false;
            return {};
        }
        if (result.isEmpty() || !samePoint(result.last(), p))
            result.append(p);
    }
    return result;
}

} // namespace

VertexColor VertexColor::premultiplied(const QColor& color)
{
    const QRgb rgba = color.rgba();
    const int alpha = qAlpha(rgba);
    VertexColor c;
    c.r = std::uint8_t((qRed(rgba) * alpha + 127) / 255);
    c.g = std::uint8_t((qGreen(rgba) * alpha + 127) / 255);
    c.b = std::uint8_t((qBlue(rgba) * alpha + 127) / 255);
    c.a = std::uint8_t(alpha);
    return c;
}

void GeometryData::clear()
{
    vertices.clear();
    indices.clear();
}

void GeometryData::append(const GeometryData& other)
{
    const std::uint32_t offset = vertexCount();
    vertices.insert(vertices.end(), other.vertices.begin(), other.vertices.end());
    indices.reserve(indices.size() + other.indices.size());
    for (std::uint32_t index : other.indices)
        indices.push_back(index + offset);
}

QRectF GeometryData::bounds() const
{
    if (vertices.empty())
        return QRectF();
    float left = vertices.front().x;
    float right = left;
    float top = vertices.front().y;
    float bottom = top;
    for (const StrokeVertex& v : vertices) {
        left = std::min(left, v.x);
        right = std::max(right, v.x);
        top = std::min(top, v.y);
        bottom = std::max(bottom, v.y);
    }
    return QRectF(QPointF(left, top), QPointF(right, bottom));
}

bool GeometryData::isWellFormed() const
{
    for (const StrokeVertex& v : vertices) {
        if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.d) || !std::isfinite(v.hw))
            return false;
    }
    if (indices.size() % 3 != 0)
        return false;
    return std::all_of(indices.begin(), indices.end(), [this](std::uint32_t i) { return i < vertices.size(); });
}

namespace Tessellation {

void strokePolyline(GeometryData& out, const QVector<QPointF>& points, double width, VertexColor color, bool closed)
{
    if (!(width > 0) || !std::isfinite(width) || color.isInvisible())
        return;
    bool finite = true;
    QVector<QPointF> pts = withoutDuplicates(points, &finite);
    if (!finite)
        return;
    if (closed && pts.size() > 1 && samePoint(pts.first(), pts.last()))
        pts.removeLast();
    if (pts.size() < 2)
        return;
    if (!closed || pts.size() < 3) {
        PolylineStroker stroker(width, color);
        GeometryData committed;
        for (const QPointF& p : qAsConst(pts))
            stroker.append(p, committed);
        GeometryData tail;
        stroker.buildTail(tail);
        committed.append(tail);
        out.append(committed);
        return;
    }

    // A closed ring: a join at every point, the last pair joined to the first.
    const float hw = float(width / 2);
    const double reach = hw + feather;
    Sink sink { out, out.vertexCount() };
    const int n = pts.size();
    std::uint32_t firstLeft = 0;
    std::uint32_t firstRight = 0;
    std::uint32_t left = 0;
    std::uint32_t right = 0;
    for (int i = 0; i < n; ++i) {
        const QPointF corner = pts[i];
        const QPointF in = unit(corner - pts[(i + n - 1) % n]);
        const QPointF next = unit(pts[(i + 1) % n] - corner);
        const Join join = addJoin(sink, corner, in, next, reach, color, hw);
        if (i == 0) {
            firstLeft = join.entryLeft;
            firstRight = join.entryRight;
        } else {
            sink.quad(left, right, join.entryLeft, join.entryRight);
        }
        left = join.exitLeft;
        right = join.exitRight;
    }
    sink.quad(left, right, firstLeft, firstRight);
}

bool strokeIsOverlapFree(const QVector<QPointF>& points, double width, bool closed)
{
    bool finite = true;
    QVector<QPointF> pts = withoutDuplicates(points, &finite);
    if (!finite)
        return false;
    if (closed && pts.size() > 1 && samePoint(pts.first(), pts.last()))
        pts.removeLast();
    const int n = pts.size();
    if (n <= 2)
        return !closed || n < 2;
    const double reach = width / 2 + feather;
    const int joins = closed ? n : n - 2;
    for (int j = 0; j < joins; ++j) {
        const int i = closed ? j : j + 1;
        const QPointF before = pts[(i + n - 1) % n];
        const QPointF corner = pts[i];
        const QPointF after = pts[(i + 1) % n];
        const double turn = std::abs(turnAngle(unit(corner - before), unit(after - corner)));
        if (turn >= roundJoinAngleDegrees * pi / 180)
            return false;
        // The mitred pair reaches reach * tan(turn / 2) along each segment on the inner side: within
        // half of each segment, neighbouring pairs cannot cross.
        const double along = reach * std::tan(turn / 2);
        if (along > length(corner - before) / 2 || along > length(after - corner) / 2)
            return false;
    }
    return true;
}

void fillConvexPolygon(GeometryData& out, const QVector<QPointF>& polygon, VertexColor color)
{
    if (color.isInvisible())
        return;
    bool finite = true;
    QVector<QPointF> pts = withoutDuplicates(polygon, &finite);
    if (!finite)
        return;
    if (pts.size() > 1 && samePoint(pts.first(), pts.last()))
        pts.removeLast();
    const int n = pts.size();
    if (n < 3)
        return;
    double area = 0;
    QPointF centroid;
    // Bounds by hand: uniting QRectF ignores rectangles of no size, as a point's is.
    QPointF least = pts.first();
    QPointF most = pts.first();
    for (int i = 0; i < n; ++i) {
        area += cross(pts[i], pts[(i + 1) % n]);
        centroid += pts[i];
        least = QPointF(std::min(least.x(), pts[i].x()), std::min(least.y(), pts[i].y()));
        most = QPointF(std::max(most.x(), pts[i].x()), std::max(most.y(), pts[i].y()));
    }
    const QRectF box(least, most);
    if (std::abs(area) < 1e-9)
        return;
    centroid /= n;
    // The left normal of an edge points out of a polygon wound one way, into one wound the other.
    const double outward = area > 0 ? -1.0 : 1.0;
    // Inside the edge the ramp runs over `inset` units, outside over the feather; d counts from
    // the inner ring, and the edge itself lies at d = hw = inset, where coverage is one half.
    const double inset = std::min<double>(feather, 0.45 * std::min(box.width(), box.height()));
    const double total = inset + feather;

    Sink sink { out, out.vertexCount() };
    const std::uint32_t middle = sink.vertex(centroid, color, 0.0f, float(inset));
    std::vector<std::uint32_t> inner(n);
    std::vector<std::uint32_t> outer(n);
    for (int i = 0; i < n; ++i) {
        const QPointF before = normalOf(unit(pts[i] - pts[(i + n - 1) % n])) * outward;
        const QPointF after = normalOf(unit(pts[(i + 1) % n] - pts[i])) * outward;
        QPointF miter = before + after;
        miter = length(miter) < 1e-9 ? before : unit(miter);
        const double scale = std::min(1.0 / std::max(dot(miter, before), 1e-9), maxMiter);
        inner[i] = sink.vertex(pts[i] - miter * (scale * inset), color, 0.0f, float(inset));
        outer[i] = sink.vertex(pts[i] + miter * (scale * feather), color, float(total), float(inset));
    }
    for (int i = 0; i < n; ++i) {
        const int next = (i + 1) % n;
        sink.triangle(middle, inner[i], inner[next]);
        sink.quad(inner[i], outer[i], inner[next], outer[next]);
    }
}

QVector<QPointF> ellipsePolygon(const QRectF& rect)
{
    const QRectF r = rect.normalized();
    const double rx = r.width() / 2;
    const double ry = r.height() / 2;
    const double largest = std::max(rx, ry);
    int count = 12;
    if (largest > arcTolerance) {
        const double step = 2 * std::acos(1 - arcTolerance / largest);
        count = std::clamp(int(std::ceil(2 * pi / step)), 12, maxEllipsePoints);
    }
    QVector<QPointF> points;
    points.reserve(count);
    const QPointF centre = r.center();
    for (int k = 0; k < count; ++k) {
        const double angle = 2 * pi * k / count;
        points.append(centre + QPointF(rx * std::cos(angle), ry * std::sin(angle)));
    }
    return points;
}

void flattenQuadratic(QVector<QPointF>& out, const QPointF& p0, const QPointF& c, const QPointF& p2)
{
    // The curve departs from its chord by at most a quarter of the second difference.
    const double deviation = length(p0 - 2 * c + p2) / 4;
    const int segments = std::clamp(int(std::ceil(std::sqrt(deviation / curveTolerance))), 1, 64);
    for (int k = 1; k <= segments; ++k) {
        const double t = double(k) / segments;
        const double u = 1 - t;
        out.append(p0 * (u * u) + c * (2 * u * t) + p2 * (t * t));
    }
}

QVector<QPointF> simplified(const QVector<QPointF>& points, double tolerance)
{
    const int n = points.size();
    if (n < 3)
        return points;
    // Greedy: a run of points is replaced by the chord from the last kept point as long as every
    // point of the run stays within tolerance of it. Runs are at most maxRun points, so the work
    // is linear whatever the stroke (Douglas-Peucker turns quadratic on a zigzag, and strokes of
    // 100,000 points come from other hubs).
    constexpr int maxRun = 64;
    const auto distanceToSegment = [](const QPointF& p, const QPointF& a, const QPointF& b) {
        const QPointF ab = b - a;
        const double squared = dot(ab, ab);
        if (squared < 1e-24)
            return length(p - a);
        const double t = std::clamp(dot(p - a, ab) / squared, 0.0, 1.0);
        return length(p - (a + ab * t));
    };
    QVector<QPointF> result;
    result.append(points.first());
    int anchor = 0;
    for (int i = 1; i < n - 1; ++i) {
        // Could the chord from the anchor reach points[i + 1], skipping everything up to i?
        bool fits = i - anchor < maxRun;
        for (int k = anchor + 1; fits && k <= i; ++k)
            fits = distanceToSegment(points[k], points[anchor], points[i + 1]) <= tolerance;
        if (!fits) {
            result.append(points[i]);
            anchor = i;
        }
    }
    result.append(points.last());
    return result;
}

} // namespace Tessellation

PolylineStroker::PolylineStroker(double width, VertexColor color)
    : m_halfWidth(std::isfinite(width) && width > 0 ? width / 2 : 0)
    , m_color(color)
{
}

void PolylineStroker::append(const QPointF& p, GeometryData& committed)
{
    if (!isFinite(p) || m_halfWidth <= 0 || m_color.isInvisible())
        return;
    if (m_count > 0 && samePoint(p, m_last))
        return;
    if (m_count == 0) {
        m_first = m_last = p;
        m_count = 1;
        return;
    }
    if (m_count == 1) {
        m_previous = m_first;
        m_last = p;
        m_count = 2;
        _commitStart(committed);
        return;
    }
    _commitJoin(m_previous, m_last, p, committed);
    m_previous = m_last;
    m_last = p;
    ++m_count;
}

void PolylineStroker::_commitStart(GeometryData& committed)
{
    Sink sink { committed, m_committedVertices };
    const float hw = float(m_halfWidth);
    const double reach = m_halfWidth + Tessellation::feather;
    const QPointF normal = normalOf(unit(m_last - m_first));
    // The start cap turns from the left side through the back of the stroke to the right side.
    addArc(sink, m_first, normal * reach, pi, reach, m_color, hw);
    m_leftPoint = m_first + normal * reach;
    m_rightPoint = m_first - normal * reach;
    m_leftIndex = sink.vertex(m_leftPoint, m_color, float(reach), hw);
    m_rightIndex = sink.vertex(m_rightPoint, m_color, -float(reach), hw);
    m_committedVertices = sink.next;
}

void PolylineStroker::_commitJoin(const QPointF& previous, const QPointF& corner, const QPointF& next, GeometryData& committed)
{
    Sink sink { committed, m_committedVertices };
    const double reach = m_halfWidth + Tessellation::feather;
    const Join join = addJoin(sink, corner, unit(corner - previous), unit(next - corner), reach, m_color, float(m_halfWidth));
    sink.quad(m_leftIndex, m_rightIndex, join.entryLeft, join.entryRight);
    m_leftIndex = join.exitLeft;
    m_rightIndex = join.exitRight;
    m_leftPoint = join.exitLeftPoint;
    m_rightPoint = join.exitRightPoint;
    m_committedVertices = sink.next;
}

void PolylineStroker::buildTail(GeometryData& tail) const
{
    if (m_count < 2)
        return;
    Sink sink { tail, tail.vertexCount() };
    const float hw = float(m_halfWidth);
    const double reach = m_halfWidth + Tessellation::feather;
    const QPointF normal = normalOf(unit(m_last - m_previous));
    const std::uint32_t startLeft = sink.vertex(m_leftPoint, m_color, float(reach), hw);
    const std::uint32_t startRight = sink.vertex(m_rightPoint, m_color, -float(reach), hw);
    const std::uint32_t endLeft = sink.vertex(m_last + normal * reach, m_color, float(reach), hw);
    const std::uint32_t endRight = sink.vertex(m_last - normal * reach, m_color, -float(reach), hw);
    sink.quad(startLeft, startRight, endLeft, endRight);
    // The end cap turns from the left side through the front of the stroke to the right side.
    addArc(sink, m_last, normal * reach, -pi, reach, m_color, hw);
}
