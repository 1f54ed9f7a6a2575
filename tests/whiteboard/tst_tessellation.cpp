/*
 * Checks the triangles made for strokes, fills and whiteboard shapes by reading them as data; no
 * picture is rendered or compared. Inputs go through the stroke() helper, the Tessellation
 * functions or a painter's tessellate(), and the tests then look at vertex positions, colours, d
 * and hw, the half width. A table-driven test takes its rows from the slot of the same name ending
 * in _data, which Qt Test runs before it. The tests share nothing but the constant black, so each
 * can run alone and in any order.
 */
#include "tests/common/TestEnvironment.h"
#include "whiteboard/painters/ArrowPainter.h"
#include "whiteboard/painters/EllipsePainter.h"
#include "whiteboard/painters/GroupOutlinePainter.h"
#include "whiteboard/painters/LinePainter.h"
#include "whiteboard/painters/PenPainter.h"
#include "whiteboard/painters/RectanglePainter.h"
#include "whiteboard/painters/StrokeGeometry.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QLineF>
#include <QRandomGenerator>
#include <QTest>

#include <cmath>
#include <limits>

Q_DECLARE_METATYPE(QVector<QPointF>)

namespace {

// Has to be opaque: a fully transparent colour yields no geometry, which would make the emptiness
// checks meaningless.
const VertexColor black = VertexColor::premultiplied(Qt::black);

GeometryData stroke(const QVector<QPointF>& points, double width, bool closed = false)
{
    GeometryData out;
    Tessellation::strokePolyline(out, points, width, black, closed);
    return out;
}

// Triangles whose centre fan sits at the given point: the round parts (caps and joins).
int fansAround(const GeometryData& g, const QPointF& centre)
{
    // Counts centre vertices, one for each round part: d is exactly 0 there, while the vertices
    // along a stroke's sides lie away from the point. The position gets a small tolerance, d none.
    int fans = 0;
    for (const StrokeVertex& v : g.vertices) {
        if (v.d == 0.0f && std::abs(v.x - centre.x()) < 1e-3 && std::abs(v.y - centre.y()) < 1e-3)
            ++fans;
    }
    return fans;
}

// Shortest distance from p to the line's segments, found by projecting p on each and keeping the
// least. Consecutive points must differ, since a segment without length would divide zero by zero.
// With fewer than two points the result is the largest double.
double distanceToPolyline(const QPointF& p, const QVector<QPointF>& line)
{
    double best = std::numeric_limits<double>::max();
    for (int i = 1; i < line.size(); ++i) {
        const QPointF a = line[i - 1];
        const QPointF ab = line[i] - a;
        // The clamp keeps the foot of the perpendicular on the segment: for a = (0, 0), ab = (100,
        // 0) and p = (120, 0), 12000 / 10000 = 1.2 becomes 1, and the distance is 20 to the end
        // point, not 0 to the endless line.
        const double t = std::clamp(QPointF::dotProduct(p - a, ab) / QPointF::dotProduct(ab, ab), 0.0, 1.0);
        best = std::min(best, QLineF(p, a + ab * t).length());
    }
    return best;
}

bool near(const QPointF& a, const QPointF& b, double tolerance = 0.05)
{
    return std::abs(a.x() - b.x()) <= tolerance && std::abs(a.y() - b.y()) <= tolerance;
}

} // namespace

class TestTessellation : public QObject
{
    Q_OBJECT

private slots:
    void degenerateStrokes_data()
    {
        QTest::addColumn<QVector<QPointF>>("points");
        QTest::addColumn<double>("width");
        QTest::addColumn<bool>("drawn");

        const double nan = std::numeric_limits<double>::quiet_NaN();
        const double inf = std::numeric_limits<double>::infinity();
        QTest::newRow("no point") << QVector<QPointF>() << 4.0 << false;
        QTest::newRow("one point") << QVector<QPointF> { { 5, 5 } } << 4.0 << false;
        QTest::newRow("two equal points") << QVector<QPointF> { { 5, 5 }, { 5, 5 } } << 4.0 << false;
        QTest::newRow("two points") << QVector<QPointF> { { 5, 5 }, { 50, 5 } } << 4.0 << true;
        QTest::newRow("two points, width 0") << QVector<QPointF> { { 5, 5 }, { 50, 5 } } << 0.0 << false;
        // Comparisons with NaN are false, so a test such as width <= 0 alone would let this row
        // through.
        QTest::newRow("two points, width NaN") << QVector<QPointF> { { 5, 5 }, { 50, 5 } } << nan << false;
        // One bad point rejects the whole stroke, even though (5, 5) and (50, 5) could be joined
        // without it.
        QTest::newRow("NaN point") << QVector<QPointF> { { 5, 5 }, { nan, 5 }, { 50, 5 } } << 4.0 << false;
        QTest::newRow("infinite point") << QVector<QPointF> { { 5, 5 }, { inf, 5 } } << 4.0 << false;
        // The two segments run in opposite directions, so a mitre between them has no finite
        // corner; the stroke must still come out drawn and well formed.
        QTest::newRow("turning straight back") << QVector<QPointF> { { 0, 0 }, { 50, 0 }, { 0, 0 } } << 6.0 << true;
        QTest::newRow("duplicates in the middle") << QVector<QPointF> { { 0, 0 }, { 10, 0 }, { 10, 0 }, { 10, 0 }, { 20, 5 } } << 6.0
                                                  << true;
    }

    void degenerateStrokes()
    {
        QFETCH(QVector<QPointF>, points);
        QFETCH(double, width);
        QFETCH(bool, drawn);
        const GeometryData g = stroke(points, width);
        QCOMPARE(!g.isEmpty(), drawn);
        QVERIFY(g.isWellFormed());
    }

    void capsReachHalfWidthPlusFeatherBeyondTheEnds()
    {
        // Width 10 gives a half width of 5, and the soft edge adds one feather beyond it. The caps
        // of this horizontal stroke therefore end at -reach and 100 + reach, and its sides at
        // -reach and +reach.
        const GeometryData g = stroke({ { 0, 0 }, { 100, 0 } }, 10);
        const QRectF bounds = g.bounds();
        const double reach = 5 + Tessellation::feather;
        QVERIFY2(std::abs(bounds.left() + reach) < 0.01 && std::abs(bounds.right() - 100 - reach) < 0.01, qPrintable(QString::number(bounds.left())));
        QVERIFY(std::abs(bounds.top() + reach) < 0.01 && std::abs(bounds.bottom() - reach) < 0.01);
        // One round cap at each end, none in between.
        QCOMPARE(fansAround(g, { 0, 0 }), 1);
        QCOMPARE(fansAround(g, { 100, 0 }), 1);
        for (const StrokeVertex& v : g.vertices) {
            // hw keeps the bare half width at each vertex, caps included, while d may run on to
            // the outer side of the feather. The margin of 1e-4 takes up float rounding.
            QCOMPARE(v.hw, 5.0f);
            QVERIFY(std::abs(v.d) <= float(reach) + 1e-4f);
        }
    }

    void joins_data()
    {
        QTest::addColumn<QPointF>("next");
        QTest::addColumn<int>("fans");

        // From (0, 0) to (100, 0), then on to next.
        QTest::newRow("straight on") << QPointF(200, 0) << 0;
        // The direction changes by atan(15 / 100), about 8.5 degrees. With the next row this puts
        // the change from mitre to round join somewhere between 8.5 and 90 degrees.
        QTest::newRow("gentle turn, mitred") << QPointF(200, 15) << 0;
        QTest::newRow("right angle, round") << QPointF(100, 100) << 1;
        // Turns by about 174 degrees; a mitre here would put its corner about 20 half widths away
        // from the joint.
        QTest::newRow("sharp turn, round") << QPointF(0, 10) << 1;
        QTest::newRow("straight back, round") << QPointF(0, 0) << 1;
    }

    void joins()
    {
        QFETCH(QPointF, next);
        QFETCH(int, fans);
        const QVector<QPointF> line { { 0, 0 }, { 100, 0 }, next };
        const GeometryData g = stroke(line, 8);
        QVERIFY(g.isWellFormed());
        QCOMPARE(fansAround(g, { 100, 0 }), fans);
        // Every vertex, mitred corners included, stays within the stroke's reach: no spikes.
        const double reach = 4 + Tessellation::feather;
        // A mitred corner lies at reach / cos(half the turn): for 8.5 degrees that is about 1.003
        // * reach, inside the 4 percent allowed here.
        for (const StrokeVertex& v : g.vertices)
            QVERIFY(distanceToPolyline(QPointF(v.x, v.y), line) <= reach * 1.04);
    }

    void closedRingHasARoundJoinAtEveryCorner()
    {
        // The first corner is not repeated at the end of the list; closed adds the side from (0,
        // 30) back to (0, 0). Exactly one fan at (0, 0) shows that the seam gets one join, not two
        // caps.
        const GeometryData g = stroke({ { 0, 0 }, { 50, 0 }, { 50, 30 }, { 0, 30 } }, 4, true);
        QVERIFY(g.isWellFormed());
        for (const QPointF& corner : { QPointF(0, 0), QPointF(50, 0), QPointF(50, 30), QPointF(0, 30) })
            QCOMPARE(fansAround(g, corner), 1);
    }

    // Feeds the same points to PolylineStroker one at a time and to strokePolyline() at once.
    // append() only adds to committed, buildTail() supplies the end of the stroke, and the two
    // together have to match the stroke made in one go.
    void growingStrokeCommitsOnlyNewSegments()
    {
        QVector<QPointF> points;
        for (int i = 0; i < 400; ++i)
            points << QPointF(i * 3.0, 40 * std::sin(i / 15.0));
        PolylineStroker stroker(6, black);
        GeometryData committed;
        std::uint32_t largestStep = 0;
        for (const QPointF& p : points) {
            const std::uint32_t before = committed.vertexCount();
            stroker.append(p, committed);
            // Vertices added by this one point. Stroking everything again would make the step grow
            // with the number of points: at a pair for each, it would pass 80 after some 40 of the
            // 400.
            largestStep = std::max(largestStep, committed.vertexCount() - before);
        }
        // A point adds its own segment's vertices (a pair, or a pair and a fan), never the stroke again.
        QVERIFY2(largestStep < 80, qPrintable(QString::number(largestStep)));
        GeometryData tail;
        stroker.buildTail(tail);
        committed.append(tail);
        const GeometryData whole = stroke(points, 6);
        QCOMPARE(committed.vertexCount(), whole.vertexCount());
        // Equal indices show that the triangles join across the seam between committed and tail
        // just as in one pass, not merely that the totals agree.
        QCOMPARE(committed.indices, whole.indices);
    }

    void fills_data()
    {
        QTest::addColumn<QVector<QPointF>>("polygon");
        QTest::addColumn<bool>("drawn");

        QTest::newRow("clockwise square") << QVector<QPointF> { { 0, 0 }, { 40, 0 }, { 40, 40 }, { 0, 40 } } << true;
        QTest::newRow("anticlockwise square") << QVector<QPointF> { { 0, 0 }, { 0, 40 }, { 40, 40 }, { 40, 0 } } << true;
        QTest::newRow("collinear") << QVector<QPointF> { { 0, 0 }, { 10, 0 }, { 20, 0 } } << false;
        QTest::newRow("two points") << QVector<QPointF> { { 0, 0 }, { 10, 10 } } << false;
        QTest::newRow("tiny triangle") << QVector<QPointF> { { 0, 0 }, { 0.5, 0 }, { 0, 0.5 } } << true;
    }

    void fills()
    {
        QFETCH(QVector<QPointF>, polygon);
        QFETCH(bool, drawn);
        GeometryData g;
        Tessellation::fillConvexPolygon(g, polygon, black);
        QCOMPARE(!g.isEmpty(), drawn);
        QVERIFY(g.isWellFormed());
        // Only the two squares go on, picked out by their four points: the numbers below assume a
        // square from 0 to 40.
        if (!drawn || polygon.size() != 4)
            return;
        // Soft edge outside the square by the feather, whichever way the square winds.
        const QRectF bounds = g.bounds();
        const double f = Tessellation::feather;
        QVERIFY(std::abs(bounds.left() + f * std::sqrt(2.0)) < 0.01 || std::abs(bounds.left() + f) < 0.01 || bounds.left() < -f + 0.01);
        QVERIFY(bounds.left() < 0 && bounds.right() > 40 && bounds.top() < 0 && bounds.bottom() > 40);
        // Inside, coverage is whole: every vertex carries the inset (the feather) as its half width.
        for (const StrokeVertex& v : g.vertices)
            QCOMPARE(v.hw, float(f));
        // The edge itself is where coverage is one half: d equals hw there, between the rings.
        float largest = 0;
        // d - hw is greatest on the outer ring, one feather outside the edge: with hw = f, d is 2
        // * f there and the difference is f.
        for (const StrokeVertex& v : g.vertices)
            largest = std::max(largest, v.d - v.hw);
        QVERIFY(std::abs(largest - float(f)) < 1e-4f);
    }

    void transparentColourDrawsNothing()
    {
        GeometryData g;
        Tessellation::fillConvexPolygon(g, { { 0, 0 }, { 40, 0 }, { 40, 40 } }, VertexColor::premultiplied(Qt::transparent));
        Tessellation::strokePolyline(g, { { 0, 0 }, { 40, 0 } }, 5, VertexColor::premultiplied(Qt::transparent), false);
        QVERIFY(g.isEmpty());
    }

    void ellipsePolygonLiesOnTheEllipse_data()
    {
        QTest::addColumn<QRectF>("frame");
        QTest::addColumn<int>("least");
        QTest::addColumn<int>("most");
        QTest::newRow("40 x 20") << QRectF(0, 0, 40, 20) << 12 << 200;
        QTest::newRow("drawn from the bottom right") << QRectF(40, 20, -40, -20) << 12 << 200;
        // Least and most are equal in this row and the next: they pin the lower limit of 12 points
        // and the upper limit of 2048.
        QTest::newRow("tiny") << QRectF(0, 0, 0.1, 0.1) << 12 << 12;
        QTest::newRow("board-sized") << QRectF(0, 0, 1e8, 5e7) << 2048 << 2048;
    }

    void ellipsePolygonLiesOnTheEllipse()
    {
        QFETCH(QRectF, frame);
        QFETCH(int, least);
        QFETCH(int, most);
        const QVector<QPointF> points = Tessellation::ellipsePolygon(frame);
        QVERIFY(points.size() >= least && points.size() <= most);
        const QRectF r = frame.normalized();
        for (const QPointF& p : points) {
            // Scales the ellipse to the unit circle, where u * u + v * v is 1 for a point on the
            // curve: (40, 10) in the 40 x 20 frame gives u = 1 and v = 0.
            const double u = (p.x() - r.center().x()) / (r.width() / 2);
            const double v = (p.y() - r.center().y()) / (r.height() / 2);
            QVERIFY(std::abs(u * u + v * v - 1) < 1e-9);
        }
    }

    void simplificationKeepsCornersAndDropsStraightRuns()
    {
        QVector<QPointF> line;
        for (int i = 0; i <= 50; ++i)
            line << QPointF(i, 0);
        QCOMPARE(Tessellation::simplified(line, 0.25), (QVector<QPointF> { { 0, 0 }, { 50, 0 } }));
        // A long straight run keeps a point every 64 at most.
        for (int i = 51; i <= 1000; ++i)
            line << QPointF(i, 0);
        // The same line now runs to x = 1000. In whole numbers 1000 / 64 is 15, so at most 15
        // points may stay between the two ends, 17 in all.
        QVERIFY(Tessellation::simplified(line, 0.25).size() <= 2 + 1000 / 64);
        // The line doubles back at (100, 0). That tip lies on the straight line through the first
        // and last points, so its distance to the endless line is 0, and a test on that distance
        // would lose it.
        QVector<QPointF> back { { 0, 0 }, { 50, 0 }, { 100, 0 }, { 50, 0.1 }, { 10, 0 } };
        const QVector<QPointF> kept = Tessellation::simplified(back, 0.25);
        QVERIFY(kept.contains(QPointF(100, 0)));
        QCOMPARE(kept.first(), QPointF(0, 0));
        QCOMPARE(kept.last(), QPointF(10, 0));
    }

    void simplificationOfAZigzagIsLinear()
    {
        // Every point a corner: nothing can go, and the work must stay proportional to the points.
        QVector<QPointF> zigzag;
        for (int i = 0; i < 100000; ++i)
            zigzag << QPointF((i % 2) * 500.0, i * 0.01);
        QElapsedTimer clock;
        clock.start();
        QCOMPARE(Tessellation::simplified(zigzag, 0.25).size(), zigzag.size());
        QVERIFY2(clock.elapsed() < 5000, qPrintable(QString::number(clock.elapsed())));
        // Within tolerance of the original all along.
        QVector<QPointF> wave;
        for (int i = 0; i < 2000; ++i)
            wave << QPointF(i * 0.5, 20 * std::sin(i / 50.0));
        const QVector<QPointF> kept = Tessellation::simplified(wave, 0.25);
        // More than three quarters of the 2000 points must go. Without this, a simplification that
        // returned its input unchanged would pass the distance check below.
        QVERIFY(kept.size() < wave.size() / 4);
        for (const QPointF& p : qAsConst(wave))
            QVERIFY(distanceToPolyline(p, kept) <= 0.25 + 1e-9);
    }

    void randomStrokesStayWellFormed()
    {
        // The fixed seed repeats the same strokes on each run, so the round number in a failure
        // message is enough to find its input again.
        QRandomGenerator random(12345);
        for (int round = 0; round < 300; ++round) {
            QVector<QPointF> points;
            const int count = random.bounded(0, 60);
            // bounded() leaves out its upper end: the scale runs from 10^-3 to 10^7 in powers of
            // ten, and count above from 0 to 59.
            const double scale = std::pow(10.0, random.bounded(-3, 8));
            for (int i = 0; i < count; ++i) {
                if (!points.isEmpty() && random.bounded(4) == 0)
                    points << points.last();
                else
                    points << QPointF(random.bounded(2.0) * scale, random.bounded(2.0) * scale);
            }
            const double width = random.bounded(0, 40) + random.generateDouble();
            GeometryData g = stroke(points, width, random.bounded(2) == 0);
            // The ellipse is added to the geometry that may already hold the stroke, so the check
            // covers appending to a filled buffer as well as to an empty one.
            Tessellation::fillConvexPolygon(g, Tessellation::ellipsePolygon(QRectF(0, 0, scale, scale / 2)), black);
            QVERIFY2(g.isWellFormed(), qPrintable(QStringLiteral("round %1").arg(round)));
        }
    }

    void arrowHead_data()
    {
        QTest::addColumn<QPointF>("start");
        QTest::addColumn<QPointF>("end");
        QTest::addColumn<int>("width");
        QTest::addColumn<QPointF>("first");
        QTest::addColumn<QPointF>("second");

        // The side is 2 + 10 = 12, so the corners lie 12 * cos(30 degrees) = 10.392 behind the
        // tip, at x = 89.608, and half a side, 6, away from the shaft. The first corner is the one
        // on the left looking along the arrow, with y growing downwards; the rows below keep that
        // order.
        QTest::newRow("horizontal, width 2") << QPointF(0, 0) << QPointF(100, 0) << 2 << QPointF(89.6, -6.0) << QPointF(89.6, 6.0);
        // Pointing up (end above start): the angle keeps arccos(d.x / L); the corners lie below.
        QTest::newRow("pointing up") << QPointF(0, 100) << QPointF(0, 0) << 2 << QPointF(-6.0, 10.392) << QPointF(6.0, 10.392);
        QTest::newRow("pointing left") << QPointF(100, 0) << QPointF(0, 0) << 8 << QPointF(15.588, 9.0) << QPointF(15.588, -9.0);
    }

    void arrowHead()
    {
        QFETCH(QPointF, start);
        QFETCH(QPointF, end);
        QFETCH(int, width);
        QFETCH(QPointF, first);
        QFETCH(QPointF, second);
        QPointF a;
        QPointF b;
        QVERIFY(ArrowPainter::headCorners(start, end, width, &a, &b));
        QVERIFY2(near(a, first) && near(b, second),
                 qPrintable(QStringLiteral("(%1, %2) (%3, %4)").arg(a.x()).arg(a.y()).arg(b.x()).arg(b.y())));
        // An equilateral triangle of side width + 10.
        QVERIFY(std::abs(QLineF(a, b).length() - (width + 10)) < 1e-9);
        QVERIFY(std::abs(QLineF(a, end).length() - (width + 10)) < 1e-9);
    }

    void arrowWithoutLengthHasNoHead()
    {
        QPointF a;
        QPointF b;
        // Without length there is no direction to point the head in. headCorners() reports this by
        // returning false, so a caller has to test the result before using the corners.
        QVERIFY(!ArrowPainter::headCorners({ 5, 5 }, { 5, 5 }, 4, &a, &b));
        ShapeDrawData data;
        data.startPoint = data.endPoint = QPointF(5, 5);
        data.lineWidth = 4;
        data.lineColor = Qt::black;
        QVERIFY(ArrowPainter().tessellate(data).isEmpty());
    }

    void arrowHeadIsFilledWhiteUnderItsOutline()
    {
        ShapeDrawData data;
        data.startPoint = QPointF(0, 50);
        data.endPoint = QPointF(200, 50);
        data.lineWidth = 4;
        data.lineColor = Qt::blue;
        const PaintGeometry paint = ArrowPainter().tessellate(data);
        QCOMPARE(int(paint.layers.size()), 1);
        const GeometryData& g = paint.layers.front().geometry;
        // The white fill comes first, the line colour after it.
        QCOMPARE(int(g.vertices.front().r), 255);
        QCOMPARE(int(g.vertices.front().b), 255);
        // Red tells the two colours apart, 255 in white and 0 in Qt::blue; the blue channel is 255
        // in both.
        QCOMPARE(int(g.vertices.back().r), 0);
        QCOMPARE(int(g.vertices.back().b), 255);
    }

    void rectangleInEveryDirectionCoversTheSameArea_data()
    {
        QTest::addColumn<QPointF>("start");
        QTest::addColumn<QPointF>("end");
        QTest::newRow("top left to bottom right") << QPointF(10, 20) << QPointF(110, 70);
        QTest::newRow("bottom right to top left") << QPointF(110, 70) << QPointF(10, 20);
        QTest::newRow("top right to bottom left") << QPointF(110, 20) << QPointF(10, 70);
        QTest::newRow("bottom left to top right") << QPointF(10, 70) << QPointF(110, 20);
    }

    void rectangleInEveryDirectionCoversTheSameArea()
    {
        QFETCH(QPointF, start);
        QFETCH(QPointF, end);
        ShapeDrawData data;
        data.startPoint = start;
        data.endPoint = end;
        data.lineWidth = 6;
        data.lineColor = Qt::black;
        data.brushColor = Qt::red;
        const PaintGeometry paint = RectanglePainter().tessellate(data);
        const QRectF bounds = paint.layers.front().geometry.bounds();
        // The outline is centred on the rectangle's edge, so half of its width of 6 lies outside:
        // the left side is expected at 10 - 3 - feather in whichever direction the drag went.
        const double reach = 3 + Tessellation::feather;
        QVERIFY(std::abs(bounds.left() - (10 - reach)) < 0.01 && std::abs(bounds.right() - (110 + reach)) < 0.01);
        QVERIFY(std::abs(bounds.top() - (20 - reach)) < 0.01 && std::abs(bounds.bottom() - (70 + reach)) < 0.01);
    }

    void overlapFreeStrokes_data()
    {
        QTest::addColumn<QVector<QPointF>>("points");
        QTest::addColumn<double>("width");
        QTest::addColumn<bool>("closed");
        QTest::addColumn<bool>("free");

        QTest::newRow("one segment") << QVector<QPointF> { { 0, 0 }, { 100, 0 } } << 30.0 << false << true;
        QTest::newRow("gentle bend") << QVector<QPointF> { { 0, 0 }, { 100, 0 }, { 200, 10 } } << 6.0 << false << true;
        QTest::newRow("right angle") << QVector<QPointF> { { 0, 0 }, { 100, 0 }, { 100, 100 } } << 6.0 << false << false;
        // The turn is only about 14 degrees, yet the half width of 15 is far longer than the
        // segments of about 4, so the inner sides fold over each other.
        QTest::newRow("gentle bend, wide stroke, short segments") << QVector<QPointF> { { 0, 0 }, { 4, 0 }, { 8, 1 } } << 30.0 << false
                                                                  << false;
        QTest::newRow("rectangle") << QVector<QPointF> { { 0, 0 }, { 50, 0 }, { 50, 30 }, { 0, 30 } } << 2.0 << true << false;
        // An ellipse bends most sharply at the ends of its long axis, with radius b * b / a. Here
        // that is 100 * 100 / 150, about 67, well above the half width of 3.
        QTest::newRow("round ellipse") << Tessellation::ellipsePolygon(QRectF(0, 0, 300, 200)) << 6.0 << true << true;
        // Here the same radius is 1 * 1 / 300, far below the half width of 3, so the stroke
        // overlaps itself at both ends.
        QTest::newRow("flat ellipse") << Tessellation::ellipsePolygon(QRectF(0, 0, 600, 2)) << 6.0 << true << false;
    }

    void overlapFreeStrokes()
    {
        QFETCH(QVector<QPointF>, points);
        QFETCH(double, width);
        QFETCH(bool, closed);
        QFETCH(bool, free);
        QCOMPARE(Tessellation::strokeIsOverlapFree(points, width, closed), free);
    }

    void translucentStrokesGetALayerOfTheirOwn()
    {
        ShapeDrawData data;
        data.startPoint = QPointF(0, 0);
        data.endPoint = QPointF(100, 60);
        data.lineWidth = 6;
        data.lineColor = QColor(0, 0, 255, 128);
        data.brushColor = QColor(255, 0, 0, 60);
        // A round ellipse's outline never overlaps itself: it stays with the shared triangles; a
        // rectangle's corners overlap, so its translucent outline is drawn each pixel once.
        const PaintGeometry ellipse = EllipsePainter().tessellate(data);
        QCOMPARE(int(ellipse.layers.size()), 1);
        QCOMPARE(ellipse.layers[0].kind, PaintLayer::Shared);
        // The rectangle's fill is translucent too, but stays in the first, shared layer; only the
        // outline moves to a layer of its own, listed after it.
        const PaintGeometry paint = RectanglePainter().tessellate(data);
        QCOMPARE(int(paint.layers.size()), 2);
        QCOMPARE(paint.layers[0].kind, PaintLayer::Shared);
        QCOMPARE(paint.layers[1].kind, PaintLayer::Translucent);
        QCOMPARE(paint.layers[1].color, data.lineColor);

        ShapeDrawData group;
        // Only the size is set: the outline's colour and its width of 3, twice the half width of
        // 1.5, come from the painter and not from the shape's line settings.
        group.size = QSizeF(300, 200);
        const PaintGeometry outline = GroupOutlinePainter().tessellate(group);
        QCOMPARE(int(outline.layers.size()), 1);
        QCOMPARE(outline.layers[0].kind, PaintLayer::Translucent);
        QCOMPARE(outline.layers[0].color, QColor(250, 0, 0, 100));
        QCOMPARE(outline.layers[0].geometry.vertices.front().hw, 1.5f);
        const QRectF bounds = outline.layers[0].geometry.bounds();
        QVERIFY(std::abs(bounds.right() - (300 + 1.5 + Tessellation::feather)) < 0.01);
    }

    void lineOfZeroLengthDrawsNothing()
    {
        ShapeDrawData data;
        data.startPoint = data.endPoint = QPointF(3, 3);
        data.lineWidth = 5;
        data.lineColor = Qt::black;
        QVERIFY(LinePainter().tessellate(data).isEmpty());
    }

    void penCentreLine_data()
    {
        QTest::addColumn<QVector<QPointF>>("points");
        QTest::addColumn<QVector<QPointF>>("passes");

        // Control points are the input points; the curve runs through their midpoints.
        QTest::newRow("three points") << QVector<QPointF> { { 0, 0 }, { 10, 0 }, { 20, 10 } }
                                      << QVector<QPointF> { { 0, -1 }, { 5, 0 }, { 15, 5 } };
        // The curve stops at the last midpoint and does not reach the last input point: for (0, 0)
        // and (10, 0) it ends at (5, 0). It starts one unit above the first point, at (0, -1).
        QTest::newRow("two points") << QVector<QPointF> { { 0, 0 }, { 10, 0 } } << QVector<QPointF> { { 0, -1 }, { 5, 0 } };
        QTest::newRow("one point") << QVector<QPointF> { { 4, 4 } } << QVector<QPointF> { { 4, 3 } };
    }

    void penCentreLine()
    {
        QFETCH(QVector<QPointF>, points);
        QFETCH(QVector<QPointF>, passes);
        const QVector<QPointF> line = PenPainter::centreLine(points);
        QCOMPARE(line.first(), passes.first());
        QVERIFY(near(line.last(), passes.last(), 1e-9));
        for (const QPointF& p : passes) {
            const bool found = std::any_of(line.begin(), line.end(), [&](const QPointF& q) { return near(p, q, 1e-9); });
            QVERIFY2(found, qPrintable(QStringLiteral("(%1, %2)").arg(p.x()).arg(p.y())));
        }
    }

    void singlePointPenDrawsNoInk()
    {
        ShapeDrawData data;
        data.lineColor = Qt::black;
        data.lineWidth = 6;
        data.points = { { 4, 4 } };
        // The centre line of a single point has no length, so stroking it gives nothing, as in the
        // rows for one point and two equal points above.
        GeometryData g = stroke(PenPainter::centreLine(data.points), data.lineWidth);
        QVERIFY(g.isEmpty());
    }
};

TESSARY_TEST_MAIN(TestTessellation, QGuiApplication)
#include "tst_tessellation.moc"
