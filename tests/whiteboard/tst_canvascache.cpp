// The canvas's shapes drawn through the cached board layer, as the program shows them: the cached
// board looks like a fresh draw of the same board, and a shape changed by another hub, moved,
// erased or restyled shows in the very next frame with nothing of its old look left in the cache.
#include "CanvasFixture.h"
#include "tests/common/TestEnvironment.h"
#include "whiteboard/items/BoardCache.h"
#include "whiteboard/items/BoardLayers.h"
#include "whiteboard/shapes/RectangleModel.h"
#include "whiteboard/shapes/ShapeJson.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QtTest>

#include <cmath>

namespace {

bool close(QRgb pixel, const QColor& expected, int tolerance = 8)
{
    return std::abs(qRed(pixel) - expected.red()) <= tolerance && std::abs(qGreen(pixel) - expected.green()) <= tolerance
        && std::abs(qBlue(pixel) - expected.blue()) <= tolerance;
}

const QColor red(200, 0, 0);
const QColor blue(0, 0, 200);

} // namespace

class TestCanvasCache : public QObject
{
    Q_OBJECT

    // The next frame on screen, as the window shows it.
    QImage nextFrame(CanvasFixture& f)
    {
        QSignalSpy swapped(f.window.get(), &QQuickWindow::frameSwapped);
        f.window->update();
        if (!swapped.wait(5000))
            return QImage();
        return f.window->grabWindow().convertToFormat(QImage::Format_RGB32);
    }

    // A filled rectangle from the service at rest on the board, in the cache.
    IShape* restingRectangle(CanvasFixture& f, const QPointF& start, const QPointF& end, const QColor& fill)
    {
        IShape* shape = f.add(MixedBoard::twoPoint<RectangleModel>(start, end, Qt::black, 2, fill));
        shape->setExternalId("svc-1");
        return shape;
    }

private slots:
    // Cached and drawn afresh, the same mixed board differs only where edges are antialiased.
    void cachedBoardLooksLikeAFreshDraw()
    {
        CanvasFixture f(QSize(800, 600));
        QVERIFY(f.exposed());
        for (ShapeModel* model : MixedBoard::models(80, QSizeF(800, 600), 7))
            f.canvas->addShapeFromModel(model, false, true);
        QImage cached = nextFrame(f);
        int stored = 0;
        for (IShape* shape : f.canvas->shapes())
            stored += f.canvas->layers()->isStored(shape) ? 1 : 0;
        QCOMPARE(stored, f.canvas->getShapesNumber());
        // Once more, so that the zoom has settled and the texture is at the window's resolution.
        QTRY_VERIFY(!f.canvas->layers()->cache()->cachedRect().isEmpty());
        cached = nextFrame(f);
        f.canvas->layers()->setCacheEnabled(false);
        const QImage fresh = nextFrame(f);
        QVERIFY(!cached.isNull() && !fresh.isNull());
        QCOMPARE(cached.size(), fresh.size());
        int inked = 0;
        int differing = 0;
        for (int y = 0; y < fresh.height(); ++y) {
            for (int x = 0; x < fresh.width(); ++x) {
                const QRgb a = cached.pixel(x, y);
                const QRgb b = fresh.pixel(x, y);
                if (b != qRgb(255, 255, 255))
                    ++inked;
                if (!close(a, QColor(b), 40))
                    ++differing;
            }
        }
        QVERIFY(inked > fresh.width() * fresh.height() / 10);
        // Edge pixels only: well under one in a hundred of the window.
        QVERIFY2(differing < fresh.width() * fresh.height() / 100, qPrintable(QString::number(differing)));
    }

    // Each change of a shape at rest shows in the next frame, and where it was nothing is left.
    void changesShowAtOnce_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QPoint>("oldSpot"); // shows the background after the change
        QTest::addColumn<QPoint>("newSpot");
        QTest::addColumn<QColor>("newColour");
        QTest::newRow("changed by another hub") << "service" << QPoint(150, 150) << QPoint(450, 350) << blue;
        QTest::newRow("moved") << "move" << QPoint(150, 150) << QPoint(450, 350) << red;
        QTest::newRow("erased") << "erase" << QPoint(150, 150) << QPoint(150, 150) << QColor(Qt::white);
        QTest::newRow("restyled") << "restyle" << QPoint() << QPoint(150, 150) << blue;
    }

    void changesShowAtOnce()
    {
        QFETCH(QString, change);
        QFETCH(QPoint, oldSpot);
        QFETCH(QPoint, newSpot);
        QFETCH(QColor, newColour);
        CanvasFixture f(QSize(800, 600));
        QVERIFY(f.exposed());
        // Other shapes around it, so that the cache holds a board and not one shape.
        for (ShapeModel* model : MixedBoard::models(30, QSizeF(800, 600), 3))
            f.canvas->addShapeFromModel(model, false, true);
        IShape* shape = restingRectangle(f, QPointF(100, 100), QPointF(200, 200), red);
        shape->setZ(1e15);
        QImage before = nextFrame(f);
        QVERIFY(f.canvas->layers()->isStored(shape));
        QVERIFY(close(before.pixel(150, 150), red));

        if (change == "service") {
            QJsonObject json;
            shape->model()->toJson(json);
            json["position"] = QJsonObject { { "x", 400 }, { "y", 300 } };
            json["brushColor"] = ShapeJson::colorValue(blue);
            const qint64 newer = shape->model()->modificationDate() + 1000;
            json["modificationDate"] = double(newer);
            f.canvas->updateItemWithInfo(QStringLiteral("svc-1"), QJsonDocument(json), newer);
            shape = f.canvas->findShapeByExternalId("svc-1");
            QVERIFY(shape);
            shape->setZ(1e15);
        } else if (change == "move") {
            shape->setPosition(shape->model()->position() + QPointF(300, 200));
        } else if (change == "erase") {
            f.canvas->deleteItem(shape, false);
        } else if (change == "restyle") {
            shape->setBrushColor(blue);
        }
        const QImage after = nextFrame(f);
        QVERIFY(!after.isNull());
        if (!oldSpot.isNull())
            QVERIFY2(close(after.pixel(oldSpot), Qt::white), "stale pixels where the shape was");
        QVERIFY2(close(after.pixel(newSpot), newColour), qPrintable(QColor(after.pixel(newSpot)).name()));
        if (change != "erase")
            QVERIFY(f.canvas->layers()->isStored(shape));
    }

    // A shape the user holds is drawn above the cache, and goes back into it once at rest.
    void heldShapesAreDrawnAboveTheCache()
    {
        CanvasFixture f(QSize(800, 600));
        QVERIFY(f.exposed());
        IShape* shape = restingRectangle(f, QPointF(100, 100), QPointF(200, 200), red);
        nextFrame(f);
        QVERIFY(f.canvas->layers()->isStored(shape));
        shape->setCurrentState(MoxelTypes::Selected);
        QImage frame = nextFrame(f);
        QVERIFY(!f.canvas->layers()->isStored(shape));
        QCOMPARE(shape->parentItem(), static_cast<QQuickItem*>(f.canvas));
        QVERIFY(close(frame.pixel(150, 150), red));
        shape->setCurrentState(MoxelTypes::Drawed);
        frame = nextFrame(f);
        QVERIFY(f.canvas->layers()->isStored(shape));
        QVERIFY(close(frame.pixel(150, 150), red));
    }
};

TESSARY_TEST_MAIN(TestCanvasCache, QGuiApplication)

#include "tst_canvascache.moc"
