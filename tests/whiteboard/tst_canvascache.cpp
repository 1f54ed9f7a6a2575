// The canvas's shapes drawn through the cached board layer, as the program shows them: the cached
// board looks like a fresh draw of the same board, and a shape changed by another hub, moved,
// erased or restyled shows in the very next frame with nothing of its old look left in the cache.
#include "CanvasFixture.h"
#include "tests/common/FrameWait.h"
#include "tests/common/TestEnvironment.h"
#include "whiteboard/items/BoardCache.h"
#include "whiteboard/items/BoardLayers.h"
#include "whiteboard/shapes/RectangleModel.h"
#include "whiteboard/shapes/ShapeJson.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>

#include <cmath>

namespace {

bool close(QRgb pixel, const QColor& expected, int tolerance = 8)
{
    return std::abs(qRed(pixel) - expected.red()) <= tolerance && std::abs(qGreen(pixel) - expected.green()) <= tolerance
        && std::abs(qBlue(pixel) - expected.blue()) <= tolerance;
}

const QColor red(200, 0, 0);
const QColor blue(0, 0, 200);

// Pixels of the two frames within rect that differ beyond antialiasing.
int differingPixels(const QImage& a, const QImage& b, const QRect& rect)
{
    int differing = 0;
    const QRect within = rect & a.rect() & b.rect();
    for (int y = within.top(); y <= within.bottom(); ++y) {
        for (int x = within.left(); x <= within.right(); ++x) {
            if (!close(a.pixel(x, y), QColor(b.pixel(x, y)), 40))
                ++differing;
        }
    }
    return differing;
}

// The cache's texture item: what the stored layer is rendered into, placed over the board.
QQuickItem* textureOf(BoardCache* cache)
{
    for (QQuickItem* child : cache->childItems()) {
        if (child != cache->storedLayer() && child != cache->liveLayer())
            return child;
    }
    return nullptr;
}

} // namespace

class TestCanvasCache : public QObject
{
    Q_OBJECT

    // The next frame on screen, as the window shows it.
    QImage nextFrame(CanvasFixture& f)
    {
        if (!waitForNextFrame(f.window.get()))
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

    // The stored shape "svc-1" as another hub changed it: moved to position, in colour, a version
    // newer than the one shown. Returns the shape that now stands for it.
    IShape* changedByAnotherHub(CanvasFixture& f, IShape* shape, const QPointF& position, const QColor& colour)
    {
        QJsonObject json;
        shape->model()->toJson(json);
        json["position"] = QJsonObject { { "x", position.x() }, { "y", position.y() } };
        json["brushColor"] = ShapeJson::colorValue(colour);
        const qint64 newer = shape->model()->modificationDate() + 1000;
        json["modificationDate"] = double(newer);
        f.canvas->updateItemWithInfo(QStringLiteral("svc-1"), QJsonDocument(json), newer);
        return f.canvas->findShapeByExternalId("svc-1");
    }

private slots:
    void cachedBoardLooksLikeAFreshDraw_data()
    {
        QTest::addColumn<int>("batches");
        QTest::newRow("shown at once") << 1;
        // As a board load shows them: hidden when made, then a batch at a time with a frame (and
        // a render of the cache) after each.
        QTest::newRow("shown in batches") << 4;
    }

    // Cached and drawn afresh, the same mixed board differs only where edges are antialiased,
    // however its shapes became visible.
    void cachedBoardLooksLikeAFreshDraw()
    {
        QFETCH(int, batches);
        CanvasFixture f(QSize(800, 600));
        QVERIFY(f.exposed());
        const QList<ShapeModel*> models = MixedBoard::models(80, QSizeF(800, 600), 7);
        for (ShapeModel* model : models)
            f.canvas->addShapeFromModel(model, false, batches == 1);
        QImage cached = nextFrame(f);
        if (batches > 1) {
            QVERIFY(!cached.isNull());
            const QImage empty = cached;
            const int perBatch = (models.size() + batches - 1) / batches;
            for (int first = 0; first < models.size(); first += perBatch) {
                for (int i = first; i < std::min<int>(models.size(), first + perBatch); ++i)
                    f.canvas->getShape(models.at(i)->uuid())->setVisible(true);
                const QImage shown = nextFrame(f);
                // Each batch shows in the frame after it.
                QVERIFY(!shown.isNull());
                QVERIFY(differingPixels(shown, cached, shown.rect()) > 0);
                cached = shown;
            }
            QVERIFY(differingPixels(cached, empty, cached.rect()) > 0);
        }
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
            shape = changedByAnotherHub(f, shape, QPointF(400, 300), blue);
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

    // Shapes at and beyond the edge of the cached area, and one changed there by another hub,
    // show wherever the view then goes, whether the cache renders again or not: the cached board
    // still looks like a fresh draw of the same board, the shape's own place above all.
    void shapesBeyondTheCachedAreaShow_data()
    {
        QTest::addColumn<QString>("place"); // where the shape is, against the rendered area
        QTest::addColumn<QString>("then");
        QTest::addColumn<double>("lineWidth");
        // Its item just beyond the texture's right edge, its thick outline (wider than the item's
        // margin around the shape) reaching inside: drawn, and seen once the view is panned to
        // that edge without a new render.
        QTest::newRow("outline reaching in at the edge") << "edge" << "pan to the edge" << 100.0;
        QTest::newRow("straddling the edge") << "straddling" << "pan to the edge" << 4.0;
        QTest::newRow("beyond the area, panned to") << "beyond" << "pan to it" << 4.0;
        QTest::newRow("changed by another hub beyond the area") << "beyond" << "service, pan to it" << 4.0;
        QTest::newRow("moved into view from beyond the area") << "beyond" << "move into view" << 4.0;
    }

    void shapesBeyondTheCachedAreaShow()
    {
        QFETCH(QString, place);
        QFETCH(QString, then);
        QFETCH(double, lineWidth);
        // A board four times the window each way, at 1x: the cached area is the view and a
        // quarter of it on each side, 1536 pixels wide, which is whole steps of the texture.
        const QSize window(1024, 768);
        CanvasFixture f(window);
        f.canvas->setSize(QSizeF(4096, 3072));
        QVERIFY(f.exposed());
        for (ShapeModel* model : MixedBoard::models(300, QSizeF(4096, 3072), 5))
            f.canvas->addShapeFromModel(model, false, true);
        BoardCache* cache = f.canvas->layers()->cache();
        nextFrame(f);
        const QRectF cached = cache->cachedRect();
        const QRectF rendered = textureOf(cache)->property("sourceRect").toRectF();
        QVERIFY2(qFuzzyCompare(rendered.right(), cached.right()), "the texture should end where the cached area does");

        // The item's frame is 36 units wider than the shape on each side.
        QRectF frame;
        if (place == "edge")
            frame = QRectF(rendered.right() + 36 + 3, cached.top() + 200, 150, 150);
        else if (place == "straddling")
            frame = QRectF(rendered.right() - 60, cached.top() + 200, 150, 150);
        else
            frame = QRectF(rendered.right() + 400, cached.top() + 200, 150, 150);
        IShape* shape = f.add(MixedBoard::twoPoint<RectangleModel>(frame.topLeft(), frame.bottomRight(), Qt::black, lineWidth, red));
        shape->setExternalId("svc-1");
        nextFrame(f);
        QVERIFY(f.canvas->layers()->isStored(shape));

        // Where the view goes: to the cached area's right edge (no new render), or so that the
        // shape is in the middle of it (a new render).
        QPointF origin(cached.right() - window.width(), cached.top());
        if (then == "service, pan to it") {
            frame.translate(0, 100);
            shape = changedByAnotherHub(f, shape, frame.topLeft(), blue);
            QVERIFY(shape);
            nextFrame(f);
        } else if (then == "move into view") {
            frame.moveTopLeft(cached.topLeft() + QPointF(300, 250));
            shape->setPosition(frame.topLeft());
            origin = cached.topLeft();
        }
        if (then.endsWith("pan to it"))
            origin = frame.center() - QPointF(window.width(), window.height()) / 2;
        const int refreshes = cache->refreshCount();
        f.canvas->setPosition(-origin);
        const QImage cachedFrame = nextFrame(f);
        if (then == "pan to the edge")
            QCOMPARE(cache->refreshCount(), refreshes);
        f.canvas->layers()->setCacheEnabled(false);
        const QImage fresh = nextFrame(f);
        QVERIFY(!cachedFrame.isNull() && !fresh.isNull());
        QCOMPARE(cachedFrame.size(), fresh.size());

        // The shape's place on screen, its outline included, must show it.
        const QRect onScreen = frame.translated(-origin).adjusted(-lineWidth, -lineWidth, lineWidth, lineWidth).toAlignedRect() & fresh.rect();
        QVERIFY(!onScreen.isEmpty());
        // Its fill, where more than its outline is in view.
        if (place != "edge") {
            const QColor fill = then.startsWith("service") ? blue : red;
            QVERIFY2(close(fresh.pixel(onScreen.center()), fill), qPrintable(QColor(fresh.pixel(onScreen.center())).name()));
        }
        const int atShape = differingPixels(cachedFrame, fresh, onScreen);
        QVERIFY2(atShape <= onScreen.width() + onScreen.height(), qPrintable(QString::number(atShape)));
        // Edge pixels only elsewhere: well under one in a hundred of the window.
        const int differing = differingPixels(cachedFrame, fresh, fresh.rect());
        QVERIFY2(differing < fresh.width() * fresh.height() / 100, qPrintable(QString::number(differing)));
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

    // A shape being edited stays above the cache whatever its state, and the editor inside it
    // keeps the focus: a move into the cache's layer would take it. Editing begun while the
    // shape rests in the cache takes it out at once, before the editor takes the focus; once
    // the editing ends it goes back before the next frame.
    void editedShapesKeepTheirEditorsFocus()
    {
        CanvasFixture f(QSize(800, 600));
        QVERIFY(f.exposed());
        IShape* shape = restingRectangle(f, QPointF(100, 100), QPointF(300, 200), red);
        nextFrame(f);
        QVERIFY(f.canvas->layers()->isStored(shape));
        // Stands for the text editor laid over a text box.
        auto* editor = new QQuickItem(shape);
        QSignalSpy focus(editor, &QQuickItem::activeFocusChanged);
        shape->setEditing(true);
        QCOMPARE(shape->parentItem(), static_cast<QQuickItem*>(f.canvas));
        editor->forceActiveFocus();
        QVERIFY(editor->hasActiveFocus());
        // Held and let go again as a tap on it does, then frames go by.
        shape->setCurrentState(MoxelTypes::Selected);
        QVERIFY(!nextFrame(f).isNull());
        shape->setCurrentState(MoxelTypes::Drawed);
        for (int frame = 0; frame < 3; ++frame)
            QVERIFY(!nextFrame(f).isNull());
        QCOMPARE(shape->parentItem(), static_cast<QQuickItem*>(f.canvas));
        QVERIFY(editor->hasActiveFocus());
        QCOMPARE(focus.count(), 1);
        // The editing ends as the focus leaves.
        f.canvas->forceActiveFocus();
        shape->setEditing(false);
        QVERIFY(!nextFrame(f).isNull());
        QVERIFY(f.canvas->layers()->isStored(shape));
        QCOMPARE(focus.count(), 2);
    }
};

TESSARY_TEST_MAIN(TestCanvasCache, QGuiApplication)

#include "tst_canvascache.moc"
