#include "tests/common/TestEnvironment.h"
#include "tests/whiteboard/MixedBoard.h"
#include "whiteboard/items/BoardCache.h"
#include "whiteboard/items/BoardLayers.h"

#include <QGuiApplication>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

namespace {

bool close(QRgb pixel, const QColor& expected, int tolerance = 6)
{
    return std::abs(qRed(pixel) - expected.red()) <= tolerance && std::abs(qGreen(pixel) - expected.green()) <= tolerance
        && std::abs(qBlue(pixel) - expected.blue()) <= tolerance;
}

QQuickItem* effectOf(BoardCache* cache)
{
    for (QQuickItem* child : cache->childItems()) {
        if (child != cache->storedLayer() && child != cache->liveLayer())
            return child;
    }
    return nullptr;
}

} // namespace

class TestBoardCache : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        m_window = std::make_unique<QQuickWindow>();
        m_window->setColor(Qt::white);
        m_window->resize(400, 300);
        m_cache = new BoardCache(m_window->contentItem());
        m_cache->setSize(QSizeF(400, 300));
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }

    void cleanup()
    {
        m_window.reset();
    }

    void panningWithinTheMarginKeepsTheCache()
    {
        // Shapes all around the view, so that the margin is cached.
        ShapeFactory::getInstance().createItem(MixedBoard::twoPoint<LineModel>({ -300, -300 }, { 800, 700 }, Qt::black, 2),
                                               m_cache->storedLayer());
        m_cache->setView(QRectF(0, 0, 400, 300), 1.0);
        QCOMPARE(m_cache->refreshCount(), 1);
        QCOMPARE(m_cache->cachedRect(), QRectF(-100, -75, 600, 450));
        m_cache->setView(QRectF(60, 40, 400, 300), 1.0);
        m_cache->setView(QRectF(-90, -70, 400, 300), 1.0);
        QCOMPARE(m_cache->refreshCount(), 1);
        // Out of the cached area: at once, around the new view.
        m_cache->setView(QRectF(150, 0, 400, 300), 1.0);
        QCOMPARE(m_cache->refreshCount(), 2);
        QCOMPARE(m_cache->cachedRect(), QRectF(50, -75, 600, 450));
        QQuickItem* effect = effectOf(m_cache);
        // 600 x 450 pixels take a texture of whole steps, which holds the cached area from its
        // top left corner at one texel a pixel.
        QCOMPARE(effect->property("textureSize").toSize(), QSize(1024, 512));
        QCOMPARE(effect->property("sourceRect").toRectF(), QRectF(50, -75, 1024, 512));
        QCOMPARE(effect->position(), QPointF(50, -75));
        QCOMPARE(effect->size(), QSizeF(1024, 512));
    }

    // A refresh whose area fits in the last texture keeps it (and its framebuffer); one that does
    // not, or that would use little of it, takes a new one. The texture always maps the cached
    // area at the cached zoom, texel for pixel.
    void textureSizeComesInSteps_data()
    {
        QTest::addColumn<QRectF>("view");
        QTest::addColumn<double>("zoom");
        QTest::addColumn<QSize>("texture");
        // The first refresh, at 1x: 400 x 300 with its margin is 600 x 450 pixels.
        QTest::newRow("smaller area, same texture") << QRectF(0, 0, 300, 200) << 1.0 << QSize(1024, 512);
        QTest::newRow("zoomed, same pixels, same texture") << QRectF(0, 0, 200, 150) << 2.0 << QSize(1024, 512);
        QTest::newRow("wider area, next steps") << QRectF(0, 0, 800, 300) << 1.0 << QSize(1536, 512);
        QTest::newRow("taller area, next steps") << QRectF(0, 0, 400, 600) << 1.0 << QSize(1024, 1024);
        QTest::newRow("zoomed in further, same texture") << QRectF(0, 0, 100, 60) << 4.0 << QSize(1024, 512);
    }

    void textureSizeComesInSteps()
    {
        QFETCH(QRectF, view);
        QFETCH(double, zoom);
        QFETCH(QSize, texture);
        // Shapes all around every view of the table.
        ShapeFactory::getInstance().createItem(MixedBoard::twoPoint<RectangleModel>({ -300, -300 }, { 1500, 700 }, Qt::black, 2),
                                               m_cache->storedLayer());
        m_cache->setView(QRectF(0, 0, 400, 300), 1.0);
        QQuickItem* effect = effectOf(m_cache);
        QCOMPARE(effect->property("textureSize").toSize(), QSize(1024, 512));
        m_cache->setCacheEnabled(false);
        m_cache->setView(view, zoom);
        m_cache->setCacheEnabled(true);
        QCOMPARE(m_cache->refreshCount(), 2);
        QCOMPARE(m_cache->cachedZoom(), zoom);
        QCOMPARE(effect->property("textureSize").toSize(), texture);
        const QRectF source = effect->property("sourceRect").toRectF();
        QCOMPARE(source.topLeft(), m_cache->cachedRect().topLeft());
        QCOMPARE(source.size() * zoom, QSizeF(texture));
        QVERIFY(source.contains(m_cache->cachedRect()));
    }

    void emptyBoardCachesOnlyTheView()
    {
        m_cache->setView(QRectF(0, 0, 400, 300), 1.0);
        QCOMPARE(m_cache->cachedRect(), QRectF(0, 0, 400, 300));
        // A shape just beside the view widens the cached area to it, no further.
        ShapeFactory::getInstance().createItem(MixedBoard::twoPoint<RectangleModel>({ 420, 100 }, { 460, 140 }, Qt::black, 2),
                                               m_cache->storedLayer());
        // Empty space beyond the board is not rendered for.
        m_cache->setView(QRectF(-10, 0, 400, 300), 1.0);
        QCOMPARE(m_cache->refreshCount(), 1);
        m_cache->setView(QRectF(10, 0, 400, 300), 1.0);
        QCOMPARE(m_cache->refreshCount(), 2);
        // Its frame reaches 36 beyond its corner: to x = 496.
        QCOMPARE(m_cache->cachedRect(), QRectF(QPointF(10, 0), QPointF(496, 300)));
    }

    void zoomRendersAgainOnceItHasSettled()
    {
        ShapeFactory::getInstance().createItem(MixedBoard::twoPoint<LineModel>({ -300, -300 }, { 800, 700 }, Qt::black, 2),
                                               m_cache->storedLayer());
        m_cache->setSettleDelay(40);
        m_cache->setView(QRectF(0, 0, 400, 300), 1.0);
        QCOMPARE(m_cache->refreshCount(), 1);
        // A zoom in progress: the texture is scaled meanwhile.
        m_cache->setView(QRectF(50, 40, 200, 150), 2.0);
        m_cache->setView(QRectF(60, 45, 160, 120), 2.5);
        QCOMPARE(m_cache->refreshCount(), 1);
        QSignalSpy refreshed(m_cache, &BoardCache::refreshed);
        QVERIFY(refreshed.wait(2000));
        QCOMPARE(m_cache->refreshCount(), 2);
        QCOMPARE(m_cache->cachedZoom(), 2.5);
        // The same 600 x 450 pixels as at 1x: the texture of the first refresh serves again.
        QCOMPARE(effectOf(m_cache)->property("textureSize").toSize(), QSize(1024, 512));
    }

    // The view is told every frame; frames that a loaded machine makes slow, some slower than
    // the settle delay, must not end a zoom that is still moving: the new scale is rendered once,
    // when a frame finds the zoom where the previous one left it.
    void slowFramesDoNotEndAZoomInProgress()
    {
        ShapeFactory::getInstance().createItem(MixedBoard::twoPoint<LineModel>({ -300, -300 }, { 800, 700 }, Qt::black, 2),
                                               m_cache->storedLayer());
        m_cache->setViewEveryFrame(true);
        m_cache->setSettleDelay(40);
        m_cache->setView(QRectF(0, 0, 400, 300), 1.0);
        QCOMPARE(m_cache->refreshCount(), 1);
        // Zooming in, within the cached area, at uneven frame times: a quick frame, then one far
        // longer than the settle delay (the settle timer fires during it).
        const int frameTimes[] = { 10, 10, 150, 10, 250, 10, 10, 200 };
        double zoom = 1.0;
        for (int frameTime : frameTimes) {
            zoom += 0.05;
            m_cache->setView(QRectF(10, 10, 400 / zoom, 300 / zoom), zoom);
            QTest::qWait(frameTime);
            QCOMPARE(m_cache->refreshCount(), 1);
        }
        // The zoom stops: the first frame that finds it unchanged, a settle delay after it last
        // changed, renders at it; the frames after it do not render again.
        m_cache->setView(QRectF(10, 10, 400 / zoom, 300 / zoom), zoom);
        QTest::qWait(60);
        for (int frame = 0; frame < 5; ++frame) {
            m_cache->setView(QRectF(10, 10, 400 / zoom, 300 / zoom), zoom);
            QTest::qWait(20);
        }
        QCOMPARE(m_cache->refreshCount(), 2);
        QCOMPARE(m_cache->cachedZoom(), zoom);
    }

    // Left alone after a zoom, the cache asks for the frame that finds it settled.
    void aZoomThatStopsIsRenderedWithoutFurtherInput()
    {
        ShapeFactory::getInstance().createItem(MixedBoard::twoPoint<LineModel>({ -300, -300 }, { 800, 700 }, Qt::black, 2),
                                               m_cache->storedLayer());
        m_cache->setViewEveryFrame(true);
        m_cache->setSettleDelay(40);
        m_cache->setView(QRectF(0, 0, 400, 300), 1.0);
        m_cache->setView(QRectF(20, 15, 200, 150), 2.0);
        QCOMPARE(m_cache->refreshCount(), 1);
        // What a frame does: tell the view again.
        int frames = 0;
        connect(m_window.get(), &QQuickWindow::afterAnimating, m_cache, [&] {
            ++frames;
            m_cache->setView(QRectF(20, 15, 200, 150), 2.0);
        });
        QTRY_COMPARE(m_cache->refreshCount(), 2);
        QCOMPARE(m_cache->cachedZoom(), 2.0);
        QVERIFY(frames > 0);
    }

    void textureStaysWithinWhatAGpuTakes()
    {
        m_cache->setView(QRectF(0, 0, 40000, 30000), 1.0);
        const QSize pixels = effectOf(m_cache)->property("textureSize").toSize();
        QVERIFY(pixels.width() <= BoardCache::maxTextureSide && pixels.height() <= BoardCache::maxTextureSide);
        QCOMPARE(pixels.width(), BoardCache::maxTextureSide);
    }

    void aChangedShapeIsDrawnAnew()
    {
        m_cache->setView(QRectF(0, 0, 400, 300), 1.0);
        IShape* shape = ShapeFactory::getInstance().createItem(
            MixedBoard::twoPoint<RectangleModel>({ 50, 50 }, { 150, 150 }, Qt::black, 2, QColor(200, 0, 0)), m_cache->storedLayer());
        QTRY_VERIFY(close(m_window->grabWindow().pixel(100, 100), QColor(200, 0, 0)));
        shape->setBrushColor(QColor(0, 0, 200));
        QTRY_VERIFY(close(m_window->grabWindow().pixel(100, 100), QColor(0, 0, 200)));
        // What is live draws above the cache.
        ShapeFactory::getInstance().createItem(MixedBoard::twoPoint<RectangleModel>({ 80, 80 }, { 120, 120 }, Qt::black, 2, QColor(0, 160, 0)),
                                               m_cache->liveLayer());
        QTRY_VERIFY(close(m_window->grabWindow().pixel(100, 100), QColor(0, 160, 0)));
        // Without the cache the stored shapes are drawn directly, the same.
        m_cache->setCacheEnabled(false);
        QTRY_VERIFY(close(m_window->grabWindow().pixel(60, 100), QColor(0, 0, 200)));
        QVERIFY(close(m_window->grabWindow().pixel(100, 100), QColor(0, 160, 0)));
    }

    // Shapes at rest go into the cache's stored layer, those held above it, and back once at rest;
    // a group's member stays with its group.
    void layersFollowTheShapesState()
    {
        auto* canvas = new QQuickItem(m_window->contentItem());
        canvas->setSize(QSizeF(400, 300));
        BoardLayers layers(*canvas);
        IShape* shape = ShapeFactory::getInstance().createItem(
            MixedBoard::twoPoint<RectangleModel>({ 50, 50 }, { 150, 150 }, Qt::black, 2, QColor(200, 0, 0)), canvas);
        shape->setCurrentState(MoxelTypes::Drawed);
        layers.adopt(shape);
        QVERIFY(layers.isStored(shape));
        QTRY_VERIFY(close(m_window->grabWindow().pixel(100, 100), QColor(200, 0, 0)));
        for (int state : { int(MoxelTypes::Selected), int(MoxelTypes::Locked), int(MoxelTypes::Drawing) }) {
            shape->setCurrentState(state);
            layers.placeNow();
            QCOMPARE(shape->parentItem(), canvas);
            shape->setCurrentState(MoxelTypes::Drawed);
            layers.placeNow();
            QVERIFY(layers.isStored(shape));
        }
        auto* group = new QQuickItem(canvas);
        shape->setParentItem(group);
        layers.placeNow();
        QCOMPARE(shape->parentItem(), group);
        // Back on the canvas at rest (as a shape leaving a group), it goes into the cache again
        // before the next frame.
        shape->setParentItem(canvas);
        QTRY_VERIFY(layers.isStored(shape));
        // Held, it is drawn above the cache; at rest again, from the cache: the same either way.
        shape->setBrushColor(QColor(0, 0, 200));
        QTRY_VERIFY(close(m_window->grabWindow().pixel(100, 100), QColor(0, 0, 200)));
        layers.release(shape);
        shape->setCurrentState(MoxelTypes::Selected);
        layers.placeNow();
        QVERIFY(layers.isStored(shape));
        delete shape;
        delete canvas;
    }

private:
    std::unique_ptr<QQuickWindow> m_window;
    BoardCache* m_cache = nullptr;
};

TESSARY_TEST_MAIN(TestBoardCache, QGuiApplication)
#include "tst_boardcache.moc"
