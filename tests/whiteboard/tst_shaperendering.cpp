#include "tests/common/TestEnvironment.h"
#include "tests/whiteboard/MixedBoard.h"
#include "whiteboard/ShapeFactory.h"
#include "whiteboard/items/BoardCache.h"
#include "whiteboard/items/GroupedShape.h"
#include "whiteboard/items/ImageItem.h"
#include "whiteboard/items/ShapeSynchronizer.h"
#include "whiteboard/painters/ImagePainter.h"
#include "whiteboard/shapes/ImageModel.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QQuickWindow>
#include <QSurfaceFormat>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <memory>

namespace {

const QColor background(200, 200, 200);

// A window with a board item that zooms about its top-left corner.
class Stage
{
public:
    explicit Stage(const QSize& size = QSize(800, 600))
    {
        window.setColor(background);
        window.resize(size);
        board = new QQuickItem(window.contentItem());
        board->setTransformOrigin(QQuickItem::TopLeft);
        window.show();
        if (!QTest::qWaitForWindowExposed(&window))
            qFatal("The test window was not shown");
    }

    template <typename Model>
    IShape* add(Model* model, QQuickItem* parent = nullptr)
    {
        return ShapeFactory::getInstance().createItem(model, parent ? parent : board);
    }

    QImage grab()
    {
        return window.grabWindow().convertToFormat(QImage::Format_RGB32);
    }

    QQuickWindow window;
    QQuickItem* board = nullptr;
};

int grey(QRgb pixel)
{
    return qGray(pixel);
}

bool close(QRgb pixel, const QColor& expected, int tolerance = 6)
{
    return std::abs(qRed(pixel) - expected.red()) <= tolerance && std::abs(qGreen(pixel) - expected.green()) <= tolerance
        && std::abs(qBlue(pixel) - expected.blue()) <= tolerance;
}

// The colour over the background of a colour with alpha, laid once.
QColor overBackground(const QColor& color, const QColor& under = background)
{
    const double a = color.alphaF();
    return QColor(int(std::lround(color.red() * a + under.red() * (1 - a))), int(std::lround(color.green() * a + under.green() * (1 - a))),
                  int(std::lround(color.blue() * a + under.blue() * (1 - a))));
}

QString describe(QRgb pixel)
{
    return QStringLiteral("(%1, %2, %3)").arg(qRed(pixel)).arg(qGreen(pixel)).arg(qBlue(pixel));
}

// Pixels between the two tones along a row, from x0 to x1: the width of an edge's ramp.
int softPixels(const QImage& image, int y, int x0, int x1, int dark, int light)
{
    int soft = 0;
    for (int x = x0; x <= x1; ++x) {
        const int g = grey(image.pixel(x, y));
        if (g > dark + 20 && g < light - 20)
            ++soft;
    }
    return soft;
}

QString screenshotFolder()
{
    const QString folder = QStringLiteral(TESSARY_SCREENSHOT_DIR);
    QDir().mkpath(folder);
    return folder;
}

} // namespace

class TestShapeRendering : public QObject
{
    Q_OBJECT

private slots:
    void arrowHeadCornersAndFill()
    {
        Stage stage;
        stage.board->setScale(4);
        stage.add(MixedBoard::twoPoint<ArrowModel>({ 20, 30 }, { 120, 30 }, Qt::black, 2));
        const QImage image = stage.grab();
        // Head corners at (109.6, 24) and (109.6, 36), tip at (120, 30): times 4 on screen.
        QVERIFY2(grey(image.pixel(439, 97)) < 60, qPrintable(describe(image.pixel(439, 97))));
        QVERIFY2(grey(image.pixel(439, 143)) < 60, qPrintable(describe(image.pixel(439, 143))));
        QVERIFY2(grey(image.pixel(476, 120)) < 60, qPrintable(describe(image.pixel(476, 120))));
        // The head is filled white inside its outline, over the grey board (the shaft runs on
        // to the tip).
        QVERIFY2(close(image.pixel(450, 110), Qt::white), qPrintable(describe(image.pixel(450, 110))));
        QVERIFY2(close(image.pixel(450, 130), Qt::white), qPrintable(describe(image.pixel(450, 130))));
        // The shaft, and nothing beside it.
        QVERIFY(grey(image.pixel(240, 120)) < 60);
        QVERIFY(close(image.pixel(240, 140), background));
    }

    void rectangleDrawnInEveryDirection()
    {
        Stage stage;
        const QColor line(0, 0, 160);
        const QColor fill(230, 60, 40);
        // Four equal rectangles, each drawn from another corner.
        const QList<QPair<QPointF, QPointF>> spans { { { 50, 50 }, { 200, 150 } },
                                                     { { 450, 150 }, { 300, 50 } },
                                                     { { 200, 250 }, { 50, 350 } },
                                                     { { 300, 350 }, { 450, 250 } } };
        for (const auto& span : spans)
            stage.add(MixedBoard::twoPoint<RectangleModel>(span.first, span.second, line, 6, fill));
        const QImage image = stage.grab();
        const QImage first = image.copy(20, 20, 220, 160);
        QCOMPARE(image.copy(270, 20, 220, 160), first);
        QCOMPARE(image.copy(20, 220, 220, 160), first);
        QCOMPARE(image.copy(270, 220, 220, 160), first);
        QVERIFY(close(image.pixel(125, 100), fill));
        QVERIFY(close(image.pixel(50, 100), line));
        QVERIFY(close(image.pixel(125, 150), line));
        QVERIFY(close(image.pixel(125, 160), background));
    }

    void ellipseIsInscribedInItsFrame()
    {
        Stage stage;
        stage.add(MixedBoard::twoPoint<EllipseModel>({ 100, 100 }, { 500, 300 }, Qt::black, 2));
        const QImage image = stage.grab();
        // It touches the frame at the middle of each side...
        for (const QPoint& p : { QPoint(100, 200), QPoint(499, 200), QPoint(300, 100), QPoint(300, 299) })
            QVERIFY2(grey(image.pixel(p)) < 120, qPrintable(describe(image.pixel(p))));
        // ...and stays clear of its corners and of the unfilled inside.
        for (const QPoint& p : { QPoint(102, 102), QPoint(498, 298), QPoint(300, 200) })
            QVERIFY(close(image.pixel(p), background));
        // The outline at 45 degrees lies on the ellipse: (300 + 200 cos 45, 200 + 100 sin 45).
        QVERIFY(grey(image.pixel(441, 271)) < 150);
    }

    void groupOutline()
    {
        Stage stage;
        GroupedShape group(stage.board);
        group.createDefaultModel();
        group.setPosition(QPointF(100, 100));
        group.setWidth(300);
        group.setHeight(200);
        const QImage image = stage.grab();
        const QColor edge = overBackground(QColor(250, 0, 0, 100));
        QVERIFY2(close(image.pixel(250, 100), edge), qPrintable(describe(image.pixel(250, 100))));
        QVERIFY(close(image.pixel(100, 200), edge));
        // A corner, where the outline's two sides and its round join overlap, is laid once too.
        QVERIFY2(close(image.pixel(100, 100), edge), qPrintable(describe(image.pixel(100, 100))));
        QVERIFY2(close(image.pixel(399, 299), edge), qPrintable(describe(image.pixel(399, 299))));
        QVERIFY(close(image.pixel(250, 200), background));
        QVERIFY(close(image.pixel(250, 106), background));
    }

    void translucentStrokeIsNotDarkerWhereItOverlapsItself_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("width");
        QTest::newRow("highlighter") << int(MoxelTypes::Highlight) << 30;
        QTest::newRow("thin translucent pen") << int(MoxelTypes::Pen) << 6;
    }

    void translucentStrokeIsNotDarkerWhereItOverlapsItself()
    {
        QFETCH(int, type);
        QFETCH(int, width);
        Stage stage;
        const QColor color(255, 200, 0, 100);
        // A figure eight: it crosses itself at (300, 250); then a hairpin turn at (600, 250).
        QVector<QPointF> eight;
        for (int i = 0; i <= 400; ++i) {
            const double t = i / 400.0 * 2 * M_PI;
            eight << QPointF(300 + 150 * std::sin(t), 250 + 100 * std::sin(2 * t));
        }
        stage.add(MixedBoard::stroke(eight, color, width, type));
        QVector<QPointF> hairpin;
        for (int i = 0; i <= 100; ++i)
            hairpin << QPointF(500 + i, 250);
        for (int i = 0; i <= 100; ++i)
            hairpin << QPointF(600 - i, 250 + width / 3.0);
        stage.add(MixedBoard::stroke(hairpin, color, width, type));
        const QImage image = stage.grab();
        const QColor once = overBackground(color);
        // On a single run of the stroke, at its crossing, and inside the hairpin.
        QVERIFY2(close(image.pixel(450, 250), once, 4), qPrintable(describe(image.pixel(450, 250))));
        QVERIFY2(close(image.pixel(300, 250), once, 4), qPrintable(describe(image.pixel(300, 250))));
        QVERIFY2(close(image.pixel(550, 250 + width / 6), once, 4), qPrintable(describe(image.pixel(550, 250 + width / 6))));
        QVERIFY2(close(image.pixel(601, 250 + width / 6), once, 4), qPrintable(describe(image.pixel(601, 250 + width / 6))));
    }

    void translucentLinesAndEllipsesAreLaidOnce()
    {
        Stage stage;
        const QColor color(0, 120, 0, 110);
        stage.add(MixedBoard::twoPoint<LineModel>({ 100, 100 }, { 400, 100 }, color, 30));
        stage.add(MixedBoard::twoPoint<EllipseModel>({ 100, 200 }, { 500, 500 }, color, 24));
        const QImage image = stage.grab();
        // Along the line, at its caps' seams, around the ellipse.
        for (const QPoint& p : { QPoint(250, 100), QPoint(100, 100), QPoint(400, 110), QPoint(300, 200), QPoint(100, 350), QPoint(458, 456) })
            QVERIFY2(close(image.pixel(p), overBackground(color), 4), qPrintable(describe(image.pixel(p)) + QStringLiteral(" at %1,%2").arg(p.x()).arg(p.y())));
    }

    void translucentStrokesStillBlendWithEachOther()
    {
        Stage stage;
        const QColor color(0, 0, 255, 100);
        stage.add(MixedBoard::stroke({ { 100, 200 }, { 400, 200 } }, color, 30));
        stage.add(MixedBoard::stroke({ { 250, 50 }, { 250, 350 } }, color, 30));
        const QImage image = stage.grab();
        // Two strokes are two layers where they cross.
        QVERIFY(close(image.pixel(150, 200), overBackground(color), 4));
        QVERIFY2(close(image.pixel(250, 200), overBackground(color, overBackground(color)), 4), qPrintable(describe(image.pixel(250, 200))));
    }

    void strokeOfManyPointsIsDrawnWhole()
    {
        // 40,000 points in a zigzag: far beyond the 65,535 vertices of 16-bit indices.
        Stage stage;
        QVector<QPointF> zigzag;
        for (int i = 0; i < 40000; ++i)
            zigzag << QPointF(50 + (i % 2) * 500, 50 + i * 0.0125);
        zigzag << QPointF(700, 550);
        IShape* item = stage.add(MixedBoard::stroke(zigzag, QColor(0, 90, 0), 2));
        const ShapeDrawData data = item->drawData();
        QCOMPARE(data.points.size(), zigzag.size());
        const QImage image = stage.grab();
        // The first zigzags, the last ones and the final piece (which ends at the midpoint of the
        // last two points, (625, 550)) are all there.
        QVERIFY(grey(image.pixel(300, 52)) < 150);
        QVERIFY(grey(image.pixel(300, 548)) < 150);
        QVERIFY2(grey(image.pixel(600, 550)) < 150, qPrintable(describe(image.pixel(600, 550))));
        QVERIFY(close(image.pixel(660, 550), background));
    }

    void edgesStaySharpAtEveryZoom_data()
    {
        QTest::addColumn<double>("zoom");
        QTest::newRow("0.5x") << 0.5;
        QTest::newRow("1x") << 1.0;
        QTest::newRow("4x") << 4.0;
    }

    void edgesStaySharpAtEveryZoom()
    {
        QFETCH(double, zoom);
        Stage stage(QSize(900, 700));
        stage.window.setColor(Qt::white);
        auto* cache = new BoardCache(stage.board);
        cache->setSettleDelay(0);
        // A filled black square without outline, the same turned by 30 degrees, and a line, all
        // within the 225 x 175 units the window shows at 4x.
        stage.add(MixedBoard::twoPoint<RectangleModel>({ 20, 20 }, { 60, 60 }, Qt::black, 0, Qt::black), cache->storedLayer());
        ShapeModel* turned = MixedBoard::twoPoint<RectangleModel>({ 100, 40 }, { 140, 80 }, Qt::black, 0, Qt::black);
        turned->setRotation(30);
        stage.add(turned, cache->storedLayer());
        stage.add(MixedBoard::twoPoint<LineModel>({ 180, 10 }, { 180, 160 }, Qt::black, 3), cache->storedLayer());
        stage.board->setScale(zoom);
        cache->setView(QRectF(0, 0, 900 / zoom, 700 / zoom), zoom);
        QTRY_VERIFY(cache->refreshCount() > 0 && cache->cachedZoom() == zoom);
        const QImage image = stage.grab();
        image.save(QStringLiteral("%1/edges-%2x.png").arg(screenshotFolder()).arg(zoom));
        // Across the square's left edge at its middle, across the turned square, across the line:
        // at most two pixels between black and white at any zoom (the texture is drawn at the zoom).
        const auto at = [zoom](double units) { return int(std::lround(units * zoom)); };
        const int squareSoft = softPixels(image, at(40), at(20) - 6, at(20) + 6, 0, 255);
        QVERIFY2(squareSoft <= 2, qPrintable(QString::number(squareSoft)));
        QVERIFY(grey(image.pixel(at(20) + 3, at(40))) < 40 && grey(image.pixel(at(20) - 3, at(40))) > 215);
        const int turnedSoft = softPixels(image, at(60), at(85), at(120), 0, 255);
        QVERIFY2(turnedSoft >= 1 && turnedSoft <= 3, qPrintable(QString::number(turnedSoft)));
        QVERIFY(grey(image.pixel(at(120), at(60))) < 40);
        const int lineSoft = softPixels(image, at(80), at(180) - 8, at(180) + 8, 0, 255);
        QVERIFY2(lineSoft <= 4, qPrintable(QString::number(lineSoft)));
        // The line is 3 units wide: 12 pixels of full ink at 4x.
        if (zoom == 4.0)
            QVERIFY(grey(image.pixel(at(180) - 5, at(80))) < 40 && grey(image.pixel(at(180) + 5, at(80))) < 40);
    }

    void pictureFillsItsModelSizeOnceLoaded()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("photo.png"));
        QImage photo(60, 40, QImage::Format_RGB32);
        photo.fill(QColor(20, 120, 60));
        QVERIFY(photo.save(file));
        Stage stage;
        auto* model = new ImageModel(file);
        model->setPosition(QPointF(100, 100));
        model->setSize(QSizeF(300, 200));
        IShape* item = stage.add(model);
        QTRY_VERIFY(std::static_pointer_cast<ImagePainter>(item->painter())->hasPicture());
        QTRY_VERIFY(close(stage.grab().pixel(390, 290), QColor(20, 120, 60), 3));
        const QImage image = stage.grab();
        QVERIFY(close(image.pixel(110, 110), QColor(20, 120, 60), 3));
        QVERIFY(close(image.pixel(410, 150), background));

        // A picture not loaded draws nothing.
        auto* pending = new ImageModel;
        pending->setPosition(QPointF(450, 100));
        pending->setSize(QSizeF(200, 200));
        stage.add(pending);
        QVERIFY(close(stage.grab().pixel(550, 200), background));
    }

    // A turned picture's edges are as soft as the strokes around it: about one pixel between the
    // picture and the board at any angle and zoom, never stairs.
    void turnedPictureHasSoftEdges_data()
    {
        QTest::addColumn<double>("angle");
        QTest::addColumn<double>("zoom");
        QTest::newRow("30 degrees, 1x") << 30.0 << 1.0;
        QTest::newRow("45 degrees, 1x") << 45.0 << 1.0;
        QTest::newRow("30 degrees, 0.5x") << 30.0 << 0.5;
        QTest::newRow("30 degrees, 4x") << 30.0 << 4.0;
    }

    void turnedPictureHasSoftEdges()
    {
        QFETCH(double, angle);
        QFETCH(double, zoom);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("black.png"));
        QImage black(40, 40, QImage::Format_RGB32);
        black.fill(Qt::black);
        QVERIFY(black.save(file));
        Stage stage(QSize(900, 700));
        stage.window.setColor(Qt::white);
        auto* cache = new BoardCache(stage.board);
        cache->setSettleDelay(0);
        auto* model = new ImageModel(file);
        model->setPosition(QPointF(100, 40));
        model->setSize(QSizeF(40, 40));
        model->setRotation(angle);
        IShape* item = stage.add(model, cache->storedLayer());
        QTRY_VERIFY(std::static_pointer_cast<ImagePainter>(item->painter())->hasPicture());
        stage.board->setScale(zoom);
        cache->setView(QRectF(0, 0, 900 / zoom, 700 / zoom), zoom);
        QTRY_VERIFY(cache->refreshCount() > 0 && cache->cachedZoom() == zoom);
        // The picture, black, is there before its edges are looked at.
        const auto at = [zoom](double units) { return int(std::lround(units * zoom)); };
        QTRY_VERIFY(grey(stage.grab().pixel(at(120), at(60))) < 40);
        const QImage image = stage.grab();
        image.save(QStringLiteral("%1/turned-picture-%2-%3x.png").arg(screenshotFolder()).arg(angle).arg(zoom));
        // Rows across the picture's left part, each crossing one turned edge: no more than three
        // pixels between white and black in any row (no blur), and some between them in most
        // rows (a row may cross the ramp from one nearly white pixel to a nearly black one).
        int softRows = 0;
        for (int row = at(50); row <= at(70); ++row) {
            const int soft = softPixels(image, row, at(72), at(118), 0, 255);
            QVERIFY2(soft <= 3, qPrintable(QStringLiteral("%1 soft pixels in row %2").arg(soft).arg(row)));
            softRows += soft > 0 ? 1 : 0;
        }
        const int rows = at(70) - at(50) + 1;
        QVERIFY2(softRows * 3 >= rows * 2, qPrintable(QStringLiteral("%1 of %2 rows soft").arg(softRows).arg(rows)));
        QVERIFY(grey(image.pixel(at(120), at(60))) < 40 && grey(image.pixel(at(72), at(60))) > 215);
    }

    void mixedBoardScreenshots_data()
    {
        QTest::addColumn<double>("zoom");
        QTest::addColumn<QPointF>("origin");
        QTest::newRow("0.5x") << 0.5 << QPointF(0, 0);
        QTest::newRow("1x") << 1.0 << QPointF(0, 0);
        QTest::newRow("4x") << 4.0 << QPointF(150, 90);
    }

    // For a person to look at: build/test-screenshots/render/mixed-board-*.png.
    void mixedBoardScreenshots()
    {
        QFETCH(double, zoom);
        QFETCH(QPointF, origin);
        Stage stage(QSize(1200, 800));
        stage.window.setColor(Qt::white);
        auto* cache = new BoardCache(stage.board);
        cache->setSettleDelay(0);
        QQuickItem* stored = cache->storedLayer();
        QList<ShapeModel*> models = MixedBoard::models(60, QSizeF(2200, 1400), 7);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("picture.png"));
        QImage picture(320, 200, QImage::Format_RGB32);
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 320; ++x)
                picture.setPixel(x, y, qRgb(x * 255 / 320, y * 255 / 200, 160));
        QVERIFY(picture.save(file));
        auto* photo = new ImageModel(file);
        photo->setPosition(QPointF(260, 120));
        photo->setRotation(-8);
        photo->setCreationDate(0.5);
        models.prepend(photo);
        // Close to the zoomed corner, so that the 4x view shows each kind.
        models << MixedBoard::stroke({ { 170, 110 }, { 230, 160 }, { 280, 110 }, { 330, 160 } }, QColor(255, 220, 0, 110), 24, MoxelTypes::Highlight);
        models << MixedBoard::twoPoint<ArrowModel>({ 160, 200 }, { 330, 230 }, QColor(20, 20, 160), 4);
        models << MixedBoard::twoPoint<EllipseModel>({ 180, 120 }, { 320, 210 }, QColor(160, 0, 60), 3, QColor(255, 0, 80, 60));
        models << MixedBoard::textBox<PostItModel>(QRectF(240, 150, 120, 90), QStringLiteral("<p>Sharp <b>text</b></p>"));
        const QList<IShape*> items = MixedBoard::items(models, stored);
        ShapeSynchronizer::synchronizeAll(items);
        GroupedShape group(stage.board);
        group.createDefaultModel();
        group.setPosition(QPointF(150, 100));
        group.setWidth(220);
        group.setHeight(160);
        QTRY_VERIFY(std::static_pointer_cast<ImagePainter>(items.first()->painter())->hasPicture());
        stage.board->setScale(zoom);
        stage.board->setPosition(-origin * zoom);
        cache->setView(QRectF(origin, QSizeF(1200 / zoom, 800 / zoom)), zoom);
        QTRY_VERIFY(cache->cachedZoom() == zoom);
        const QImage image = stage.grab();
        const QString path = QStringLiteral("%1/mixed-board-%2x.png").arg(screenshotFolder()).arg(zoom);
        QVERIFY(image.save(path));
        qInfo() << "Screenshot:" << path;
        // Something of every part is there: not a blank board.
        int inked = 0;
        for (int y = 0; y < image.height(); y += 7)
            for (int x = 0; x < image.width(); x += 7)
                inked += grey(image.pixel(x, y)) < 240 ? 1 : 0;
        QVERIFY(inked > 1000);
    }
};

int main(int argc, char* argv[])
{
    // The same tests in a desktop core profile context, as the graphics profile asks for on GPUs
    // with OpenGL 4.
    if (qEnvironmentVariableIsSet("TESSARY_TEST_CORE_PROFILE")) {
        QSurfaceFormat format = QSurfaceFormat::defaultFormat();
        format.setVersion(3, 3);
        format.setProfile(QSurfaceFormat::CoreProfile);
        QSurfaceFormat::setDefaultFormat(format);
    }
    TestEnvironment::instance();
    QGuiApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    TestShapeRendering test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_shaperendering.moc"
