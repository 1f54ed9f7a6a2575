/*
 * Checks the shape models on their own, without a window: points go in, and the frames, signals
 * and stored values that come out are compared with worked numbers. Two-point shapes and text
 * boxes reframe themselves on each added point, while a pen stroke keeps or grows its frame during
 * drawing and is fitted to its points by a separate finishing step. The other tests cover the
 * state of new models, setters that stay silent when nothing changes, pictures loaded from a path,
 * and colours taken through the shape JSON and back. Each test builds its own models, so the tests
 * share no state and need no order.
 */
#include "tests/common/TestEnvironment.h"
#include "whiteboard/shapes/ColorTable.h"
#include "whiteboard/shapes/ImageModel.h"
#include "whiteboard/shapes/LineModel.h"
#include "whiteboard/shapes/OfficeDocumentModel.h"
#include "whiteboard/shapes/PenFrameCreator.h"
#include "whiteboard/shapes/PenModel.h"
#include "whiteboard/shapes/PostItModel.h"
#include "whiteboard/shapes/RectangleModel.h"
#include "whiteboard/shapes/ShapeJson.h"
#include "whiteboard/shapes/ShapeJsonReader.h"
#include "whiteboard/shapes/TextModel.h"

#include <QGuiApplication>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <sys/types.h>

using Points = QVector<QPointF>;

// Qt Test runs each private slot as a test. A slot whose name ends in _data fills the table for
// the slot of the same name, which then runs once per row, so the column names and types here must
// match the QFETCH lines.
class TestShapeTypes : public QObject
{
    Q_OBJECT

private slots:
    // Two-point shapes: every point reframes the model around the start and the (clamped) end.
    void shapeFrameCreator_data()
    {
        QTest::addColumn<Points>("points");
        QTest::addColumn<QPointF>("position");
        QTest::addColumn<QSizeF>("size");
        QTest::addColumn<QPointF>("start");
        QTest::addColumn<QPointF>("end");

        // The frame leaves 36 units on every side of the points, so a lone point gives 72 x 72 at
        // 100 - 36 = 64. Start and end are relative to the frame's position, not to the board.
        QTest::newRow("a single point") << Points { { 100, 100 } } << QPointF(64, 64) << QSizeF(72, 72)
                                        << QPointF(36, 36) << QPointF(36, 36);
        // The span is 200 x 100, and 72 is added to each side: 272 x 172. The end is 300 - 64 =
        // 236 and 200 - 64 = 136.
        QTest::newRow("a second point") << Points { { 100, 100 }, { 300, 200 } } << QPointF(64, 64) << QSizeF(272, 172)
                                        << QPointF(36, 36) << QPointF(236, 136);
        // The frame is rebuilt from the first and latest points, not united with earlier ones, so
        // it shrinks again: 50 + 72 = 122 and 20 + 72 = 92.
        QTest::newRow("the latest point is the end") << Points { { 100, 100 }, { 300, 200 }, { 150, 120 } }
                                                     << QPointF(64, 64) << QSizeF(122, 92) << QPointF(36, 36)
                                                     << QPointF(86, 56);
        // The limit applies to the distance from the start, before the margin is added: 2560 + 72
        // = 2632 wide, with the end at 2560 + 36 = 2596.
        QTest::newRow("5000 right is clamped to 2560") << Points { { 0, 0 }, { 5000, 0 } } << QPointF(-36, -36)
                                                       << QSizeF(2632, 72) << QPointF(36, 36) << QPointF(2596, 36);
        // Going up, the clamped end sets the top of the frame: -1440 - 36 = -1476. The start then
        // lies at 1476 inside it and the end at the margin, 36.
        QTest::newRow("3000 above is clamped to 1440") << Points { { 0, 0 }, { 0, -3000 } } << QPointF(-36, -1476)
                                                       << QSizeF(72, 1512) << QPointF(36, 1476) << QPointF(36, 36);
        // The position follows the smaller coordinate on each axis, here the end's x and the
        // start's y: 40 - 36 = 4 and 100 - 36 = 64. Start and end keep their roles, so the start's
        // x (96) is larger than the end's (36).
        QTest::newRow("dragged to the left") << Points { { 100, 100 }, { 40, 130 } } << QPointF(4, 64)
                                             << QSizeF(132, 102) << QPointF(96, 36) << QPointF(36, 66);
        // Each axis is clamped by itself: the 2900 down becomes 1440 while the 50 to the left
        // stays, so the line's direction changes.
        QTest::newRow("drawn from (100, 100) to (50, 3000)") << Points { { 100, 100 }, { 50, 3000 } } << QPointF(14, 64)
                                                             << QSizeF(122, 1512) << QPointF(86, 36) << QPointF(36, 1476);
    }

    void shapeFrameCreator()
    {
        QFETCH(Points, points);
        QFETCH(QPointF, position);
        QFETCH(QSizeF, size);
        QFETCH(QPointF, start);
        QFETCH(QPointF, end);
        RectangleModel model;
        // The points go in one by one as in a drag; only the state after the last one is compared.
        for (const QPointF& point : points)
            model.addPoint(point);
        QCOMPARE(model.position(), position);
        QCOMPARE(model.size(), size);
        QCOMPARE(model.startPoint(), start);
        QCOMPARE(model.endPoint(), end);
    }

    // Signals report real changes only. The first point takes the model from its unset frame to a
    // 72 x 72 one and emits all four signals once.
    void shapeFrameCreatorSignals()
    {
        LineModel model;
        QSignalSpy position(&model, &ShapeModel::positionChanged);
        QSignalSpy size(&model, &ShapeModel::sizeChanged);
        QSignalSpy start(&model, &FixedShapeModel::startPointChanged);
        QSignalSpy end(&model, &FixedShapeModel::endPointChanged);
        model.addPoint(QPointF(100, 100));
        model.addPoint(QPointF(300, 100)); // only the width and the end move
        QCOMPARE(position.count(), 1);
        QCOMPARE(size.count(), 2);
        QCOMPARE(start.count(), 1);
        QCOMPARE(end.count(), 2);
        // Repeating the latest point gives the same frame and end, so nothing more is emitted.
        model.addPoint(QPointF(300, 100));
        QCOMPARE(size.count(), 2);
        QCOMPARE(end.count(), 2);
    }

    void textFrameCreator_data()
    {
        QTest::addColumn<Points>("points");
        QTest::addColumn<QPointF>("position");
        QTest::addColumn<QSizeF>("size");

        // Text boxes use a margin of 18 instead of 36: 100 - 18 = 82, and a lone point gives 36 x
        // 36.
        QTest::newRow("a single point") << Points { { 100, 100 } } << QPointF(82, 82) << QSizeF(36, 36);
        QTest::newRow("dragged to (200, 200)") << Points { { 100, 100 }, { 200, 200 } } << QPointF(82, 82) << QSizeF(136, 136);
        QTest::newRow("dragged to (400, 150)") << Points { { 100, 100 }, { 400, 150 } } << QPointF(82, 82) << QSizeF(336, 86);
        // Here the end is not clamped: 5100 + 36 = 5136 wide and 4100 + 36 = 4136 high.
        QTest::newRow("up and left, no limit") << Points { { 100, 100 }, { -5000, -4000 } } << QPointF(-5018, -4018)
                                               << QSizeF(5136, 4136);
    }

    void textFrameCreator()
    {
        QFETCH(Points, points);
        QFETCH(QPointF, position);
        QFETCH(QSizeF, size);
        // A post-it must frame itself exactly as a plain text box does, so both go through the
        // same rows.
        for (bool postIt : { false, true }) {
            std::unique_ptr<TextModel> model = postIt ? std::make_unique<PostItModel>() : std::make_unique<TextModel>();
            for (const QPointF& point : points)
                model->addPoint(point);
            QCOMPARE(model->position(), position);
            QCOMPARE(model->size(), size);
        }
    }

    // Grow mode while a stroke is drawn: a frame at an integral position.
    void penFrameGrows_data()
    {
        // Each row adds one point to a frame reaching from (100, 100) to (300, 300). The last
        // column says how many times the stroke must be shifted.
        QTest::addColumn<QPointF>("point");
        QTest::addColumn<QPointF>("position");
        QTest::addColumn<QSizeF>("size");
        QTest::addColumn<int>("translations");

        QTest::newRow("inside") << QPointF(150, 150) << QPointF(100, 100) << QSizeF(200, 200) << 0;
        // A point beyond the left or top edge moves the position by 500 on both axes and adds 500
        // to both sides, so the far corner stays put: -400 + 700 = 300.
        QTest::newRow("10 left") << QPointF(90, 150) << QPointF(-400, -400) << QSizeF(700, 700) << 1;
        QTest::newRow("10 above") << QPointF(150, 90) << QPointF(-400, -400) << QSizeF(700, 700) << 1;
        // Beyond the right or bottom edge only the size grows, again on both axes. The position
        // holds, so the stroke needs no shift.
        QTest::newRow("10 right") << QPointF(310, 150) << QPointF(100, 100) << QSizeF(700, 700) << 0;
        QTest::newRow("10 below") << QPointF(150, 310) << QPointF(100, 100) << QSizeF(700, 700) << 0;
        // One point causes at most one growth, and the left or top edge takes precedence over the
        // right or bottom one.
        QTest::newRow("left and below grows once") << QPointF(90, 310) << QPointF(-400, -400) << QSizeF(700, 700) << 1;
        // The edge itself counts as inside, so a point exactly on it does not grow the frame.
        QTest::newRow("on the right edge") << QPointF(300, 300) << QPointF(100, 100) << QSizeF(200, 200) << 0;
    }

    void penFrameGrows()
    {
        QFETCH(QPointF, point);
        QFETCH(QPointF, position);
        QFETCH(QSizeF, size);
        QFETCH(int, translations);
        PenModel model;
        model.setGrowFrame(true);
        model.setPosition(QPointF(100, 100));
        model.setSize(QSizeF(200, 200));
        // The spies are attached after the frame is set up, so they record only what addPoint
        // causes.
        QSignalSpy translated(&model, &PenModel::translated);
        QSignalSpy added(&model, &PenModel::pointsChanged);
        model.addPoint(point);
        QCOMPARE(added.count(), 1);
        // The signal carries the point as it was passed in, even when the frame moved under it.
        QCOMPARE(added.first().first().toPointF(), point);
        QCOMPARE(model.position(), position);
        QCOMPARE(model.size(), size);
        QCOMPARE(translated.count(), translations);
        // The shift is the old position minus the new one, 100 - (-400) = 500. Rows without a
        // shift have no recorded signal to read, hence the guard.
        if (translations)
            QCOMPARE(translated.first(), (QVariantList { 500.0, 500.0 }));
        // The stored point is not rewritten by the growth; the shift is announced separately
        // through the translated signal.
        QCOMPARE(model.points(), Points { point });
    }

    void penFrameTruncatesThePosition()
    {
        // The frame's edges are the position and the far corner truncated to integers.
        PenModel model;
        model.setGrowFrame(true);
        model.setPosition(QPointF(100.7, 100.7));
        model.setSize(QSizeF(200, 200));
        // The far corner 300.7 truncates to 300, so y = 300.5 is past it and the size grows by
        // 500. The left edge truncates to 100, so x = 100.5 is inside and the position keeps its
        // fraction.
        model.addPoint(QPointF(100.5, 300.5)); // right of 100, not below 300
        QCOMPARE(model.size(), QSizeF(700, 700));
        QCOMPARE(model.position(), QPointF(100.7, 100.7));
        // Now 99.5 is left of the truncated edge 100. The new position is computed from that edge,
        // 100 - 500 = -400, not from 100.7, which would give -399.3.
        model.addPoint(QPointF(99.5, 101));
        QCOMPARE(model.position(), QPointF(-400, -400));
    }

    void penFrameWithoutGrowKeepsTheFrame()
    {
        PenModel model;
        model.setPosition(QPointF(100, 100));
        model.setSize(QSizeF(200, 200));
        // With the grow mode left off, as it is in a new model, a point far outside changes
        // neither position nor size.
        model.addPoint(QPointF(-1000, 5000));
        QCOMPARE(model.position(), QPointF(100, 100));
        QCOMPARE(model.size(), QSizeF(200, 200));
    }

    void penFinishFitsTheBounds_data()
    {
        QTest::addColumn<double>("scale");
        QTest::addColumn<QPointF>("position");
        QTest::addColumn<QSizeF>("size");

        // The points span 100 x 50 from the origin, and the margin is 36 on each side: 100 + 72 =
        // 172 and 50 + 72 = 122.
        QTest::newRow("scale 1") << 1.0 << QPointF(-36, -36) << QSizeF(172, 122);
        // The margin is multiplied by the scale, 36 x 2 = 72 on each side, while the span of the
        // points is not: 100 + 144 = 244 and 50 + 144 = 194.
        QTest::newRow("scale 2 widens by 72") << 2.0 << QPointF(-72, -72) << QSizeF(244, 194);
    }

    void penFinishFitsTheBounds()
    {
        QFETCH(double, scale);
        QFETCH(QPointF, position);
        QFETCH(QSizeF, size);
        PenModel model;
        // Starting at the origin makes the expected shift simply the negated new position. The 10
        // x 10 size is replaced when the stroke finishes.
        model.setPosition(QPointF(0, 0));
        model.setSize(QSizeF(10, 10));
        if (scale != 1.0)
            model.setScale(scale, true);
        model.addPoint(QPointF(0, 0));
        model.addPoint(QPointF(100, 50));
        QSignalSpy translated(&model, &PenModel::translated);
        model.finish();
        QCOMPARE(model.position(), position);
        QCOMPARE(model.size(), size);
        // The stroke moves by the old position minus the new one.
        QCOMPARE(translated.count(), 1);
        // At scale 1 this is 0 - (-36) = 36 on both axes.
        QCOMPARE(translated.first(), (QVariantList { -position.x(), -position.y() }));
    }

    void penFinishWithoutPointsChangesNothing()
    {
        PenModel model;
        QSignalSpy translated(&model, &PenModel::translated);
        model.finish();
        // A new pen has no frame yet, and finishing without points must leave it unset instead of
        // fitting it to empty bounds.
        QCOMPARE(model.position(), QPointF(ShapeJson::unset, ShapeJson::unset));
        QCOMPARE(model.size(), QSizeF(ShapeJson::unset, ShapeJson::unset));
        QCOMPARE(translated.count(), 0);

        // Nor after a clear: the bounds of the earlier stroke are forgotten.
        model.addPoint(QPointF(10, 10));
        model.clear();
        QVERIFY(model.points().isEmpty());
        model.finish();
        QCOMPARE(translated.count(), 0);
        model.addPoint(QPointF(500, 500));
        model.finish();
        // Only the new point counts: 500 - 36 = 464. Had (10, 10) stayed in the bounds, the
        // position would be (-26, -26).
        QCOMPARE(model.position(), QPointF(464, 464));
        QCOMPARE(model.size(), QSizeF(72, 72));
    }

    // Pins the defaults of new models. A text box starts with a single space, not an empty string.
    void newModelsOfEachType()
    {
        TextModel text;
        QCOMPARE(text.type(), int(MoxelTypes::Text));
        QCOMPARE(text.text(), QStringLiteral(" "));
        QCOMPARE(text.backgroundColor(), QColor(Qt::transparent));

        PostItModel postIt;
        QCOMPARE(postIt.type(), int(MoxelTypes::PostIt));
        QCOMPARE(postIt.text(), QStringLiteral(" "));
        QCOMPARE(postIt.backgroundColor(), QColor(255, 228, 1));

        PenModel pen;
        QCOMPARE(pen.type(), int(MoxelTypes::Pen));
        QVERIFY(!pen.growFrame());
        QCOMPARE(pen.translation(), QPointF(0, 0));

        OfficeDocumentModel document;
        QCOMPARE(document.type(), int(MoxelTypes::OfficeDocument));
        QCOMPARE(document.position(), QPointF(0, 0));
        QCOMPARE(document.size(), QSizeF(800, 600));
        QCOMPARE(document.currentState(), int(MoxelTypes::Drawed));
        QVERIFY(document.path().isEmpty() && document.url().isEmpty());

        ImageModel picture;
        QCOMPARE(picture.type(), int(MoxelTypes::Image));
        QCOMPARE(picture.position(), QPointF(0, 0));
        QCOMPARE(picture.currentState(), int(MoxelTypes::Drawed));
        QVERIFY(!picture.isLoaded());
        QVERIFY(picture.path().isEmpty() && picture.url().isEmpty());
    }

    void textSettersEmitOnChangeOnly()
    {
        TextModel model;
        QSignalSpy text(&model, &TextModel::textChanged);
        QSignalSpy background(&model, &TextModel::backgroundColorChanged);
        // Both values equal the defaults of a new text box, so neither setter may emit.
        model.setText(QStringLiteral(" "));
        model.setBackgroundColor(Qt::transparent);
        QCOMPARE(text.count() + background.count(), 0);
        model.setText(QStringLiteral("<b>hi</b>"));
        model.setBackgroundColor(Qt::red);
        QCOMPARE(text.count(), 1);
        QCOMPARE(background.count(), 1);

        OfficeDocumentModel document;
        QSignalSpy url(&document, &OfficeDocumentModel::urlChanged);
        document.setUrl(QStringLiteral("https://docs.test/a"));
        // The second, equal address must not emit again, and setting the path does not count as a
        // change of the address.
        document.setUrl(QStringLiteral("https://docs.test/a"));
        document.setPath(QStringLiteral("/tmp/a.docx"));
        QCOMPARE(url.count(), 1);
        QCOMPARE(document.property("url").toString(), QStringLiteral("https://docs.test/a"));
    }

    // A picture constructed with a path takes the picture's size, but only from a regular file.
    void pictureFromPath()
    {
        QTemporaryDir dir;
        const QString png = dir.filePath(QStringLiteral("picture.png"));
        QImage image(30, 20, QImage::Format_ARGB32);
        image.fill(Qt::red);
        QVERIFY(image.save(png));
        // The size comes from the decoded file, 30 x 20, and is known as soon as the constructor
        // returns.
        ImageModel picture(png);
        QVERIFY(picture.isLoaded());
        QCOMPARE(picture.size(), QSizeF(30, 20));
        QCOMPARE(picture.path(), png);
        QCOMPARE(picture.position(), QPointF(0, 0));

        const QString garbage = dir.filePath(QStringLiteral("garbage.png"));
        QFile file(garbage);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("not a picture at all");
        file.close();
        // The .png name is not enough: content that cannot be decoded leaves the model not loaded
        // and its size unset.
        ImageModel undecodable(garbage);
        QVERIFY(!undecodable.isLoaded());
        QCOMPARE(undecodable.size(), QSizeF(ShapeJson::unset, ShapeJson::unset));

        // The factory hands over a remote address as the path: it must not reach a pipe, which
        // would block the GUI thread.
        const QString fifo = dir.filePath(QStringLiteral("pipe.png"));
        // Opening a pipe for reading normally waits until something opens it for writing. If the
        // constructor opened this one, the test would hang here rather than fail a comparison.
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        ImageModel pipe(fifo);
        QVERIFY(!pipe.isLoaded());
        // The address is kept as the path although no picture was loaded from it.
        ImageModel remote(QStringLiteral("https://service.test/picture.png"));
        QVERIFY(!remote.isLoaded());
        QCOMPARE(remote.path(), QStringLiteral("https://service.test/picture.png"));
    }

    // Every colour of the table is a colour, and survives the shape JSON: its signed 32-bit
    // value, written as text and read back by the reader other hubs use.
    void colourTable_data()
    {
        QTest::addColumn<QColor>("color");
        QSet<QString> names;
        for (const ColorTable::Entry& entry : ColorTable::entries) {
            // Names must be unique, since each also labels its row. A repeated one stops the table
            // from being built any further.
            QVERIFY2(!names.contains(entry.name), entry.name);
            names.insert(entry.name);
            QTest::newRow(entry.name) << entry.color;
        }
    }

    void colourTable()
    {
        QFETCH(QColor, color);
        QVERIFY(color.isValid());
        const qint32 value = ShapeJson::colorValue(color);
        // Comparing rgba() looks at the four 8-bit channels, which is what the 32-bit value holds,
        // rather than at how QColor stores the colour internally.
        QCOMPARE(ShapeJson::color(QJsonValue(value)).rgba(), color.rgba());

        TextModel box;
        // The same colour goes into all three colour fields, so a loss in any one of them shows up
        // in its own comparison below.
        box.setLineColor(color);
        box.setBrushColor(color);
        box.setBackgroundColor(color);
        QJsonObject json;
        box.toJson(json);
        QCOMPARE(json.value("backgroundcolor").toInt(), value);
        const std::unique_ptr<ShapeModel> read = ShapeJsonReader::readModel(QJsonDocument(json).toJson());
        QVERIFY(read);
        QCOMPARE(read->lineColor().rgba(), color.rgba());
        QCOMPARE(read->brushColor().rgba(), color.rgba());
        // The cast is unchecked and relies on the reader having rebuilt a text box from the JSON.
        QCOMPARE(static_cast<TextModel*>(read.get())->backgroundColor().rgba(), color.rgba());
    }

    // The signed form at its edges: an opaque colour is negative, the top bit is the alpha's.
    void colourValueEdges()
    {
        // Opaque red is 0xFFFF0000, or 4294901760 unsigned; as a signed value that is 4294901760 -
        // 4294967296 = -65536.
        QCOMPARE(ShapeJson::colorValue(QColor(255, 0, 0)), -65536);
        QCOMPARE(ShapeJson::colorValue(QColor(255, 255, 255)), -1);
        QCOMPARE(ShapeJson::colorValue(QColor(0, 0, 0, 0)), 0);
        // Alpha 127 leaves the top bit clear, which gives the largest positive value; alpha 128
        // would already turn it negative.
        QCOMPARE(ShapeJson::colorValue(QColor(255, 255, 255, 127)), 0x7fffffff);
        QCOMPARE(ShapeJson::color(QJsonValue(-65536)).rgba(), qRgba(255, 0, 0, 255));
        // Beyond 32 bits, or not an integer: fully transparent black.
        QCOMPARE(ShapeJson::color(QJsonValue(4294901760.0)).rgba(), 0u);
        QCOMPARE(ShapeJson::color(QJsonValue(1.5)).rgba(), 0u);
    }
};

TESSARY_TEST_MAIN(TestShapeTypes, QGuiApplication)
#include "tst_shapetypes.moc"
