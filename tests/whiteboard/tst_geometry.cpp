/*
 * Checks the geometry functions for rotated and scaled rectangles against hand-computed results.
 * Qt Test calls each slot ending in _data first to fill a table, then runs the slot of the same
 * name once per row, which fetches the columns by name. Angles are in degrees, and positive ones
 * turn clockwise on screen, where y grows downwards. Computed points are compared through a shared
 * tolerance, since sines and cosines rarely give exact values.
 */
#include "tests/common/TestEnvironment.h"
#include "whiteboard/Geometry.h"

#include <QCoreApplication>
#include <QTest>

#include <cmath>

namespace {

// The tolerance is absolute and applies to each axis separately. A NaN coordinate makes the
// comparison false, so it fails a test instead of slipping through.
bool near(const QPointF& a, const QPointF& b)
{
    return std::abs(a.x() - b.x()) < 1e-9 && std::abs(a.y() - b.y()) < 1e-9;
}

// Lists the points for failure messages, because QVERIFY2 by itself would not show which corner
// went astray.
QString text(const QPolygonF& polygon)
{
    QStringList points;
    for (const QPointF& p : polygon)
        points << QStringLiteral("(%1, %2)").arg(p.x()).arg(p.y());
    return points.join(QStringLiteral(" "));
}

} // namespace

// A column's name and type in a _data slot must match the QFETCH in its partner, or the test fails
// at run time.
class TestGeometry : public QObject
{
    Q_OBJECT

private slots:
    void rectsIntersect_data()
    {
        QTest::addColumn<QRectF>("a");
        QTest::addColumn<double>("angleA");
        QTest::addColumn<QRectF>("b");
        QTest::addColumn<double>("angleB");
        QTest::addColumn<bool>("intersect");

        const QRectF square(0, 0, 100, 100);
        QTest::newRow("unrotated overlap") << square << 0.0 << QRectF(90, 90, 20, 20) << 0.0 << true;
        // Touching does not count as intersecting: both rectangles have an edge at x = 100 but
        // share no area.
        QTest::newRow("unrotated shared edge") << square << 0.0 << QRectF(100, 0, 50, 100) << 0.0 << false;
        QTest::newRow("unrotated apart") << square << 0.0 << QRectF(200, 200, 10, 10) << 0.0 << false;
        QTest::newRow("unrotated containment") << square << 0.0 << QRectF(40, 40, 10, 10) << 0.0 << true;
        // Rotated by 45 degrees the square is a diamond whose upper-left edge runs along
        // x + y = 29.3: a selection in the corner of the box misses the outline.
        QTest::newRow("45 degrees, box corner only") << QRectF(0, 0, 10, 10) << 0.0 << square << 45.0 << false;
        QTest::newRow("45 degrees, outline met") << QRectF(20, 20, 10, 10) << 0.0 << square << 45.0 << true;
        // A thin bar turned upright reaches a rectangle above and below it that the flat bar misses.
        QTest::newRow("90 degrees, only when turned") << QRectF(0, 0, 100, 10) << 90.0 << QRectF(46, 30, 5, 5) << 0.0 << true;
        QTest::newRow("90 degrees, flat bar missed") << QRectF(0, 0, 100, 10) << 90.0 << QRectF(0, 0, 10, 10) << 0.0 << false;
        // The centres (50, 50) and (100, 100) are about 70.7 apart, less than the two inscribed
        // radii of 50 together, so the squares overlap at any angles.
        QTest::newRow("both rotated, overlapping") << square << 30.0 << QRectF(50, 50, 100, 100) << 60.0 << true;
        // Here the centres are about 566 apart, while each square reaches at most 70.7 from its
        // own.
        QTest::newRow("both rotated, apart") << square << 30.0 << QRectF(400, 400, 100, 100) << 60.0 << false;
    }

    void rectsIntersect()
    {
        QFETCH(QRectF, a);
        QFETCH(double, angleA);
        QFETCH(QRectF, b);
        QFETCH(double, angleB);
        QFETCH(bool, intersect);
        QCOMPARE(rotatedRectsIntersect(a, angleA, b, angleB), intersect);
        // Swapping the arguments must not change the answer, so each row also covers the mirrored
        // call.
        QCOMPARE(rotatedRectsIntersect(b, angleB, a, angleA), intersect);
    }

    void rectPolygon_data()
    {
        QTest::addColumn<QRectF>("rect");
        QTest::addColumn<double>("angle");
        QTest::addColumn<QPolygonF>("corners");

        const QRectF rect(0, 0, 2, 2);
        QTest::newRow("0 degrees") << rect << 0.0 << QPolygonF({ { 0, 0 }, { 2, 0 }, { 2, 2 }, { 0, 2 } });
        // The list starts with wherever the unrotated top-left corner lands, here (2, 0), not with
        // the new top-left one.
        QTest::newRow("90 degrees") << rect << 90.0 << QPolygonF({ { 2, 0 }, { 2, 2 }, { 0, 2 }, { 0, 0 } });
        QTest::newRow("180 degrees") << rect << 180.0 << QPolygonF({ { 2, 2 }, { 0, 2 }, { 0, 0 }, { 2, 0 } });
        QTest::newRow("-90 degrees") << rect << -90.0 << QPolygonF({ { 0, 2 }, { 0, 0 }, { 2, 0 }, { 2, 2 } });
        // The centre is (12, 21), so the top-left offset (-2, -1) turns into (1, -2) and lands on
        // (13, 19). A turn about the origin would fail here.
        QTest::newRow("off the origin, 90 degrees")
            << QRectF(10, 20, 4, 2) << 90.0 << QPolygonF({ { 13, 19 }, { 13, 23 }, { 11, 23 }, { 11, 19 } });
    }

    void rectPolygon()
    {
        QFETCH(QRectF, rect);
        QFETCH(double, angle);
        QFETCH(QPolygonF, corners);
        const QPolygonF polygon = rotatedRectPolygon(rect, angle);
        // The polygon must be open, without the first point repeated at the end. Checking the size
        // first also keeps at() below within range.
        QVERIFY2(polygon.size() == 4, qPrintable(text(polygon)));
        for (int i = 0; i < 4; ++i)
            QVERIFY2(near(polygon.at(i), corners.at(i)), qPrintable(text(polygon)));
    }

    void cornerAboutCentre_data()
    {
        QTest::addColumn<QPointF>("corner");
        QTest::addColumn<QRectF>("rect");
        QTest::addColumn<double>("angle");
        QTest::addColumn<QPointF>("expected");

        const QRectF rect(0, 0, 2, 2);
        QTest::newRow("top-left, 90") << QPointF(0, 0) << rect << 90.0 << QPointF(2, 0);
        QTest::newRow("top-right, 90") << QPointF(2, 0) << rect << 90.0 << QPointF(2, 2);
        QTest::newRow("bottom-left, 90") << QPointF(0, 2) << rect << 90.0 << QPointF(0, 0);
        QTest::newRow("bottom-right, 90") << QPointF(2, 2) << rect << 90.0 << QPointF(0, 2);
        // The 1e-13 offset is far below the tolerance of near(), so the exact opposite corner can
        // be expected.
        QTest::newRow("corner within 1e-12") << QPointF(1e-13, 0) << rect << 180.0 << QPointF(2, 2);
        QTest::newRow("no corner turns about the centre") << QPointF(1, 0) << rect << 180.0 << QPointF(1, 2);
        QTest::newRow("0 degrees leaves it") << QPointF(10, 20) << QRectF(10, 20, 30, 40) << 0.0 << QPointF(10, 20);
    }

    void cornerAboutCentre()
    {
        QFETCH(QPointF, corner);
        QFETCH(QRectF, rect);
        QFETCH(double, angle);
        QFETCH(QPointF, expected);
        const QPointF turned = rotateCornerAboutCentre(corner, rect, angle);
        QVERIFY2(near(turned, expected), qPrintable(QStringLiteral("(%1, %2)").arg(turned.x()).arg(turned.y())));
    }

    void topLeftScale_data()
    {
        QTest::addColumn<QPointF>("topLeft");
        QTest::addColumn<QSizeF>("size");
        QTest::addColumn<double>("scale");
        QTest::addColumn<QPointF>("after");

        // Scaling keeps the centre (60, 35) in place: the doubled size is 200 by 100, so the
        // top-left becomes (60 - 100, 35 - 50).
        QTest::newRow("doubled") << QPointF(10, 10) << QSizeF(100, 50) << 2.0 << QPointF(-40, -15);
        QTest::newRow("halved") << QPointF(10, 10) << QSizeF(100, 50) << 0.5 << QPointF(35, 22.5);
        QTest::newRow("unchanged") << QPointF(10, 10) << QSizeF(100, 50) << 1.0 << QPointF(10, 10);
    }

    void topLeftScale()
    {
        QFETCH(QPointF, topLeft);
        QFETCH(QSizeF, size);
        QFETCH(double, scale);
        QFETCH(QPointF, after);
        QVERIFY(near(topLeftAfterScale(topLeft, size, scale), after));
        // The inverse takes the same unscaled size as the forward call, and must lead back to the
        // starting point.
        QVERIFY(near(topLeftBeforeScale(after, size, scale), topLeft));
    }
};

TESSARY_TEST_MAIN(TestGeometry, QCoreApplication)
#include "tst_geometry.moc"
