/*
 * Checks whether a square probe around a point touches a drawn shape, first through the bare
 * geometry functions and then through whole items. The items of the two-point shapes come from the
 * factory, while the pen item is built and connected by hand. Slots ending in _data supply the
 * rows for the slot of the same name. Points are given in the item's own coordinates unless a test
 * maps or shifts them first. A probe width of -1 selects the default size, and a transparent brush
 * makes a shape count as unfilled.
 */
#include "tests/common/TestEnvironment.h"
#include "whiteboard/ShapeFactory.h"
#include "whiteboard/items/EllipseItem.h"
#include "whiteboard/items/HitTesting.h"
#include "whiteboard/items/LineItem.h"
#include "whiteboard/items/PenItem.h"
#include "whiteboard/items/RectangleItem.h"
#include "whiteboard/shapes/EllipseModel.h"
#include "whiteboard/shapes/LineModel.h"
#include "whiteboard/shapes/PenModel.h"
#include "whiteboard/shapes/RectangleModel.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTest>

#include <memory>

namespace {

// A two-point item of the factory, its two points given relative to the item at (0, 0).
template <typename Model>
std::unique_ptr<IShape> twoPointItem(MoxelTypes::ShapeType type, const QPointF& start, const QPointF& end, const QColor& brush,
                                     QQuickItem* parent = nullptr)
{
    auto* model = new Model;
    model->setPosition(QPointF(0, 0));
    // The size is the span plus 72 in each direction, so a 200 x 100 shape gets a 272 x 172 item.
    // The absolute value keeps the size positive when the end lies left of or above the start, as
    // in the reversed rectangle.
    model->setSize(QSizeF(std::abs(end.x() - start.x()) + 72, std::abs(end.y() - start.y()) + 72));
    model->setStartPoint(start);
    model->setEndPoint(end);
    model->setBrushColor(brush);
    model->setType(type);
    return std::unique_ptr<IShape>(ShapeFactory::getInstance().createItem(model, parent));
}

} // namespace

class TestHitTesting : public QObject
{
    Q_OBJECT

private slots:
    void probeSizes_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("lineWidth");
        QTest::addColumn<int>("twoPoint");
        QTest::addColumn<int>("pen");

        // The pen's half side is the third argument, 10, plus the given width, or plus the line
        // width when the width is -1: 6 + 10 = 16 here. Two-point shapes take half the given width
        // instead, with 36 as the default.
        QTest::newRow("default probe") << -1 << 6 << 36 << 16;
        QTest::newRow("width 10") << 10 << 6 << 5 << 20;
        QTest::newRow("width 11, integer division") << 11 << 6 << 5 << 21;
        QTest::newRow("width 0") << 0 << 6 << 0 << 10;
    }

    void probeSizes()
    {
        QFETCH(int, width);
        QFETCH(int, lineWidth);
        QFETCH(int, twoPoint);
        QFETCH(int, pen);
        QCOMPARE(HitTesting::twoPointHalfSide(width), twoPoint);
        QCOMPARE(HitTesting::penHalfSide(width, lineWidth, 10.0), pen);
    }

    // Each point lies on the segment or well inside the filled shape, so the only reason left for
    // a miss is the probe's zero extent.
    void emptyProbeTouchesNothing()
    {
        QVERIFY(!HitTesting::segmentTouches({ 0, 0 }, { 10, 0 }, HitTesting::probe({ 5, 0 }, 0)));
        QVERIFY(!HitTesting::rectangleTouches({ 0, 0 }, { 10, 10 }, HitTesting::probe({ 5, 5 }, 0), true));
        QVERIFY(!HitTesting::filledEllipseTouches({ 0, 0, 10, 10 }, HitTesting::probe({ 5, 5 }, 0)));
    }

    void rectangle_data()
    {
        QTest::addColumn<QPointF>("point");
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("filled");
        QTest::addColumn<bool>("hit");

        // An unfilled 200 x 100 rectangle from (0, 0): the default probe (72 x 72) at its centre lies
        // wholly inside and misses.
        QTest::newRow("outline, centre") << QPointF(100, 50) << -1 << false << false;
        // The probe spans x = -26 to 46 and so crosses the left edge at 0, although its centre is
        // inside the shape.
        QTest::newRow("outline, 10 inside the left edge") << QPointF(10, 50) << -1 << false << true;
        // The probe begins at x = 240 - 36 = 204, just past the edge at 200.
        QTest::newRow("outline, 40 outside the right edge") << QPointF(240, 50) << -1 << false << false;
        QTest::newRow("outline, 30 outside the top edge") << QPointF(100, -30) << -1 << false << true;
        QTest::newRow("filled, centre") << QPointF(100, 50) << -1 << true << true;
        // This probe spans only 98 to 102 by 48 to 52 and meets no edge, so the hit must come from
        // the fill. The next row repeats it unfilled and misses.
        QTest::newRow("filled, small probe inside") << QPointF(100, 50) << 4 << true << true;
        QTest::newRow("outline, small probe inside") << QPointF(100, 50) << 4 << false << false;
        QTest::newRow("outline, small probe on the edge") << QPointF(199, 50) << 4 << false << true;
    }

    void rectangle()
    {
        QFETCH(QPointF, point);
        QFETCH(int, width);
        QFETCH(bool, filled);
        QFETCH(bool, hit);
        const auto item = twoPointItem<RectangleModel>(MoxelTypes::Rectangle, { 0, 0 }, { 200, 100 }, filled ? Qt::red : Qt::transparent);
        QCOMPARE(item->isInHitArea(point, width), hit);
        // Spanned the other way round, the same rectangle.
        const auto reversed = twoPointItem<RectangleModel>(MoxelTypes::Rectangle, { 200, 100 }, { 0, 0 }, filled ? Qt::red : Qt::transparent);
        QCOMPARE(reversed->isInHitArea(point, width), hit);
    }

    void line_data()
    {
        QTest::addColumn<QPointF>("start");
        QTest::addColumn<QPointF>("end");
        QTest::addColumn<QPointF>("point");
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("hit");

        // The line lies at y = 36. A default probe centred at y = 40 reaches up to 4 and crosses
        // it, while one centred at y = 80 stops at 44.
        QTest::newRow("along the whole length") << QPointF(36, 36) << QPointF(236, 36) << QPointF(200, 40) << -1 << true;
        QTest::newRow("too far beside it") << QPointF(36, 36) << QPointF(236, 36) << QPointF(200, 80) << -1 << false;
        // The probe starts at x = 264 and the line ends at 236, so the segment must not be treated
        // as an endless line.
        QTest::newRow("beyond its end") << QPointF(36, 36) << QPointF(236, 36) << QPointF(300, 36) << -1 << false;
        // A line without length has no direction to project on, so it has to behave as a single
        // point.
        QTest::newRow("start equals end, near it") << QPointF(36, 36) << QPointF(36, 36) << QPointF(40, 40) << -1 << true;
        QTest::newRow("start equals end, away") << QPointF(36, 36) << QPointF(36, 36) << QPointF(100, 100) << -1 << false;
        // The probe covers x = 49 to 59 and y = 41 to 51, and the diagonal cuts its corner between
        // (49, 49) and (51, 51). In the next row it covers 55 to 65 by 35 to 45, which the
        // diagonal misses although the probe lies inside the line's bounding box.
        QTest::newRow("diagonal, through the probe's corner") << QPointF(0, 0) << QPointF(100, 100) << QPointF(54, 46) << 10 << true;
        QTest::newRow("diagonal, beside the probe") << QPointF(0, 0) << QPointF(100, 100) << QPointF(60, 40) << 10 << false;
        // A line of a billion units: measured, not sampled.
        QTest::newRow("a billion long, middle") << QPointF(0, 0) << QPointF(1e9, 0) << QPointF(5e8, 3) << -1 << true;
        QTest::newRow("a billion long, beside") << QPointF(0, 0) << QPointF(1e9, 0) << QPointF(5e8, 100) << -1 << false;
    }

    void line()
    {
        QFETCH(QPointF, start);
        QFETCH(QPointF, end);
        QFETCH(QPointF, point);
        QFETCH(int, width);
        QFETCH(bool, hit);
        const auto item = twoPointItem<LineModel>(MoxelTypes::Line, start, end, Qt::transparent);
        // The time limit applies to every row but matters for the billion-unit lines, where
        // walking along the line in small steps would exceed it.
        QElapsedTimer clock;
        clock.start();
        QCOMPARE(item->isInHitArea(point, width), hit);
        QVERIFY(clock.elapsed() < 1000);
    }

    // The probe covers y = 59 to 61, clear of the line at y = 36 but inside the frame. Selecting
    // the item therefore turns the miss into a hit, and a point below the frame's height of 72
    // still misses.
    void selectedLineHitsItsWholeFrame()
    {
        const auto item = twoPointItem<LineModel>(MoxelTypes::Line, { 36, 36 }, { 236, 36 }, Qt::transparent);
        // The item's frame is 272 x 72.
        QVERIFY(!item->isInHitArea({ 150, 60 }, 2));
        item->setCurrentState(MoxelTypes::Selected);
        QVERIFY(item->isInHitArea({ 150, 60 }, 2));
        QVERIFY(!item->isInHitArea({ 150, 100 }, 2));
    }

    void ellipse_data()
    {
        QTest::addColumn<QPointF>("point");
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("filled");
        QTest::addColumn<bool>("hit");

        // The ellipse inscribed in (0, 0)-(40, 20).
        QTest::newRow("outline, rightmost point") << QPointF(40, 10) << 2 << false << true;
        QTest::newRow("outline, top point") << QPointF(20, 0) << 2 << false << true;
        QTest::newRow("outline, centre, small probe") << QPointF(20, 10) << 2 << false << false;
        // The probe spans -16 to 56 by -26 to 46 and swallows the whole ellipse. The outline then
        // lies inside the probe, which counts as a hit even though no probe edge crosses it.
        QTest::newRow("outline, centre, default probe covers all") << QPointF(20, 10) << -1 << false << true;
        // The probe's corner nearest the centre is (2, 2), where the ellipse equation gives 0.81 +
        // 0.64 = 1.45. That is above 1, so the probe is outside the curve though inside the
        // bounding box.
        QTest::newRow("outline, box corner") << QPointF(1, 1) << 2 << false << false;
        QTest::newRow("filled, centre") << QPointF(20, 10) << 2 << true << true;
        QTest::newRow("filled, box corner") << QPointF(1, 1) << 2 << true << false;
        QTest::newRow("filled, far away") << QPointF(200, 10) << -1 << true << false;
    }

    void ellipse()
    {
        QFETCH(QPointF, point);
        QFETCH(int, width);
        QFETCH(bool, filled);
        QFETCH(bool, hit);
        const auto item = twoPointItem<EllipseModel>(MoxelTypes::Ellipse, { 0, 0 }, { 40, 20 }, filled ? Qt::red : Qt::transparent);
        QCOMPARE(item->isInHitArea(point, width), hit);
    }

    // A box without height or width has a zero radius, by which the ellipse equation cannot
    // divide. The first box collapses to the segment y = 10, which a probe reaching from 9 to 15
    // touches and one from 17 to 23 does not. The last box is the single point (5, 5).
    void flatEllipseIsASegment()
    {
        QVERIFY(HitTesting::ellipseOutlineTouches({ 0, 10, 100, 0 }, HitTesting::probe({ 50, 12 }, 3)));
        QVERIFY(!HitTesting::ellipseOutlineTouches({ 0, 10, 100, 0 }, HitTesting::probe({ 50, 20 }, 3)));
        QVERIFY(HitTesting::filledEllipseTouches({ 5, 5, 0, 0 }, HitTesting::probe({ 5, 6 }, 2)));
    }

    void rotatedShapesAreHitByTheirTrueOutline()
    {
        // Declared before the item, so that the item is destroyed first, while its parent still
        // exists.
        QQuickItem canvas;
        // A filled bar 200 long, 20 high, turned upright about its centre.
        auto* model = new RectangleModel;
        model->setPosition(QPointF(100, 100));
        model->setSize(QSizeF(272, 92));
        model->setStartPoint(QPointF(36, 36));
        model->setEndPoint(QPointF(236, 56));
        model->setBrushColor(Qt::red);
        model->setRotation(90);
        std::unique_ptr<IShape> item(ShapeFactory::getInstance().createItem(model, &canvas));
        QCOMPARE(item->rotation(), 90.0);
        // The hit test expects item coordinates, so the canvas point is turned back first. For
        // example, (236, 60) is 86 above the centre and maps to (50, 46), inside the unturned bar.
        const auto hitAt = [&](const QPointF& canvasPoint) { return item->isInHitArea(item->mapFromItem(&canvas, canvasPoint), 4); };
        // The item's centre is (236, 146): upright, the bar runs from y = 46 to 246 at x = 226..246.
        QVERIFY(hitAt(QPointF(236, 60)));
        QVERIFY(hitAt(QPointF(236, 230)));
        // Where the unturned bar lay, away from the centre, there is nothing now.
        QVERIFY(!hitAt(QPointF(160, 146)));
        QVERIFY(!hitAt(QPointF(320, 146)));
    }

    void penStroke_data()
    {
        QTest::addColumn<QPointF>("point");
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("selected");
        QTest::addColumn<bool>("hit");

        // Two far-apart points (0, 0) and (400, 0) of a stroke of width 4 (relative to the item).
        QTest::newRow("on a point") << QPointF(0, 0) << -1 << false << true;
        QTest::newRow("between the points") << QPointF(200, 10) << -1 << false << true;
        QTest::newRow("beside the segment") << QPointF(200, 40) << -1 << false << false;
        // With the 10 used in probeSizes, a width of 10 gives a half side of 20, so the probe
        // reaches from y = 38 to -2 and crosses the stroke.
        QTest::newRow("with a given width") << QPointF(200, 18) << 10 << false << true;
        QTest::newRow("not selected, 30 beside") << QPointF(200, 30) << -1 << false << false;
        QTest::newRow("selected, 30 beside, inside the frame") << QPointF(200, 30) << -1 << true << true;
    }

    void penStroke()
    {
        QFETCH(QPointF, point);
        QFETCH(int, width);
        QFETCH(bool, selected);
        QFETCH(bool, hit);
        auto* model = new PenModel;
        model->setLineWidth(4);
        model->addPoint(QPointF(1000, 1000));
        model->addPoint(QPointF(1400, 1000));
        model->finish();
        PenItem item(nullptr, model);
        // The model was filled before the item existed, so its values are announced again once the
        // two are connected.
        item.createDefaultModel();
        item.connectModel();
        model->emitAllChanged();
        // The stroke's first point, (1000, 1000) on the board, becomes (36, 36) in the item. The
        // hit test below adds the same 36 to its points and would probe the wrong place if this
        // offset changed.
        QCOMPARE(item.points(), (QVector<QPointF> { { 36, 36 }, { 436, 36 } }));
        if (selected)
            item.setCurrentState(MoxelTypes::Selected);
        QCOMPARE(item.isInHitArea(point + QPointF(36, 36), width), hit);
    }
};

TESSARY_TEST_MAIN(TestHitTesting, QGuiApplication)
#include "tst_hittesting.moc"
