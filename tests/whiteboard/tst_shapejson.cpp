/*
 * Checks how whiteboard shape models are written to and read from JSON and variant maps. The
 * builder table makes models with fixed ids and dates; goldenWrite compares their text with the
 * golden files, goldenReadBack sends those files through the reader and writer again, and
 * workedValues ties them to numbers worked out by hand. The remaining tests give the reader small
 * inline samples or files from the hostile folder and look at defaults, refusals and the state
 * left behind. The builder names double as golden file names, so the table and the folder have to
 * change together.
 */
#include "tests/common/TestEnvironment.h"
#include "tests/whiteboard/ShapeTestSupport.h"
#include "tests/whiteboard/SignalLog.h"
#include "whiteboard/shapes/ArrowModel.h"
#include "whiteboard/shapes/EllipseModel.h"
#include "whiteboard/shapes/ImageModel.h"
#include "whiteboard/shapes/LineModel.h"
#include "whiteboard/shapes/MoxelTypes.h"
#include "whiteboard/shapes/OfficeDocumentModel.h"
#include "whiteboard/shapes/PenModel.h"
#include "whiteboard/shapes/PostItModel.h"
#include "whiteboard/shapes/RectangleModel.h"
#include "whiteboard/shapes/ShapeJson.h"
#include "whiteboard/shapes/TextModel.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTest>

#include <cfloat>
#include <functional>

namespace {

// The golden rewrite and the fixture reads both go through this folder, so an update run changes
// the very files that the later tests load.
QString dataFolder()
{
    return sourceTree() + QStringLiteral("/tests/whiteboard/data");
}

// Fixed identity and dates, so that a model written twice gives the same bytes.
template<typename Model>
std::unique_ptr<ShapeModel> fixed(int serial)
{
    // The serial fills the last 12 digits of the id, padded with zeros: 5 gives ...-000000000005.
    // It also shifts both dates, so two builders with different serials share neither id nor
    // dates. A new builder needs a serial of its own to keep that true.
    auto model = std::make_unique<Model>();
    model->setId(QStringLiteral("{00000000-0000-4000-8000-%1}").arg(serial, 12, 10, QLatin1Char('0')).toLatin1());
    model->setCreationDate(1700000000000.0 + serial);
    model->setModificationDate(1700000000500 + serial);
    return model;
}

using Builder = std::function<std::unique_ptr<ShapeModel>()>;

// The models behind the golden files, built as the engine builds them.
const QMap<QString, Builder>& goldenBuilders()
{
    // The table is built once, but a call to a builder makes a new model, so a test may change its
    // model without affecting another test. A key is also the golden file's name without .json.
    static const QMap<QString, Builder> builders {
        { "new-rectangle", [] { return fixed<RectangleModel>(1); } },
        { "new-post-it", [] { return fixed<PostItModel>(2); } },
        { "new-text", [] { return fixed<TextModel>(3); } },
        { "new-picture", [] { return fixed<ImageModel>(4); } },
        { "scaled-rectangle",
          [] {
              // fixed() returns the base class pointer, hence the casts wherever a builder needs a
              // setter of the concrete model.
              auto model = fixed<RectangleModel>(5);
              model->setPosition(QPointF(10, 10));
              model->setSize(QSizeF(100, 50));
              model->setLineWidth(3);
              static_cast<RectangleModel*>(model.get())->setStartPoint(QPointF(20, 10));
              static_cast<RectangleModel*>(model.get())->setEndPoint(QPointF(80, 40));
              // The scale comes last because it reworks the geometry set above. The centre (60,
              // 35) stays put: 100 x 50 becomes 50 x 25, so the top left corner moves from (10,
              // 10) to (35, 22.5). The line width of 3 halves to 1.5 and is stored as 2.
              model->setScale(0.5, false);
              return model;
          } },
        { "drawn-line",
          [] {
              auto model = fixed<LineModel>(6);
              model->setLineColor(QColor(255, 0, 0));
              model->setLineWidth(5);
              model->addPoint(QPointF(100, 100));
              model->addPoint(QPointF(300, 200));
              return model;
          } },
        { "drawn-arrow-clamped",
          [] {
              auto model = fixed<ArrowModel>(7);
              model->addPoint(QPointF(100, 100));
              // The second point lies 5000 to the right of the first and 3000 above it, so this
              // also covers a negative direction in y.
              model->addPoint(QPointF(5100, -2900));
              return model;
          } },
        { "drawn-ellipse",
          [] {
              auto model = fixed<EllipseModel>(8);
              model->setBrushColor(QColor(0, 128, 255, 100));
              model->addPoint(QPointF(100, 100));
              // The second point is 50 to the left and 2900 below the first, so the drag runs
              // backwards in x. The rotation is set after the points, once the frame exists.
              model->addPoint(QPointF(50, 3000));
              model->setRotation(33.5);
              return model;
          } },
        { "pen-stroke",
          [] {
              auto model = fixed<PenModel>(9);
              model->setLineColor(QColor(0, 0, 255));
              model->setLineWidth(4);
              model->addPoint(QPointF(0, 0));
              model->addPoint(QPointF(100, 50));
              // The stroke is finished after its last point and before it is written, as in the
              // highlight builder below.
              static_cast<PenModel*>(model.get())->finish();
              return model;
          } },
        { "highlight-stroke",
          [] {
              auto model = fixed<PenModel>(10);
              // A highlight is a PenModel with another type, not a class of its own, so the type
              // has to be set by hand here.
              model->setType(MoxelTypes::Highlight);
              model->setLineColor(QColor(255, 255, 0, 100));
              model->setLineWidth(30);
              // The steps are multiples of a quarter and a half, which a double holds exactly, so
              // the written digits do not depend on rounding. The last point, for i = 5, is
              // (261.25, 287.5).
              for (int i = 0; i < 6; ++i)
                  model->addPoint(QPointF(200 + i * 12.25, 300 - i * i * 0.5));
              static_cast<PenModel*>(model.get())->finish();
              return model;
          } },
        { "text-box",
          [] {
              auto model = fixed<TextModel>(11);
              auto* text = static_cast<TextModel*>(model.get());
              text->addPoint(QPointF(100, 100));
              text->addPoint(QPointF(400, 150));
              // The text mixes what a JSON writer must escape (quotes, a backslash, a tab) with
              // accented letters, Chinese and an emoji that takes two UTF-16 units, so a mistake
              // in escaping or encoding changes the bytes.
              text->setText(QStringLiteral("<p>Grüße, 你好, \"quoted\" \\ back\tslash é 🎉</p>"));
              text->setBackgroundColor(QColor(255, 255, 255));
              return model;
          } },
        { "office-document",
          [] {
              auto model = fixed<OfficeDocumentModel>(12);
              auto* document = static_cast<OfficeDocumentModel*>(model.get());
              // Path and url are both set, since a document is read with both, whereas a picture
              // is written with one of the two.
              document->setPath(QStringLiteral("/home/hub/Documents/Plan 2024.docx"));
              document->setUrl(QStringLiteral("https://service.test/files/42?page=1"));
              return model;
          } },
    };
    return builders;
}

QByteArray fixture(const QString& name)
{
    return readWholeFile(dataFolder() + QLatin1Char('/') + name);
}

// Text that does not parse, or whose top level is not an object, gives an empty object. Lookups in
// it then yield defaults instead of an error, so a test that depends on the file being there has
// to check for that itself.
QJsonObject object(const QByteArray& text)
{
    return QJsonDocument::fromJson(text).object();
}

// JSON written with single quotes, to keep the samples readable.
QByteArray quoted(const char* text)
{
    // The replacement is blind: an apostrophe inside a sample value would become a double quote
    // and break the JSON.
    return QByteArray(text).replace('\'', '"');
}

} // namespace

// Qt Test runs the private slots in the order they are declared, once per row of the slot with the
// same name and the _data suffix. goldenWrite stands before the slots that read the golden files,
// so an update run has the new files on disk when they are checked.
class TestShapeJson : public QObject
{
    Q_OBJECT

private slots:
    // Our own models, written: the bytes are the golden file's. TESSARY_UPDATE_GOLDEN=1 rewrites
    // the files instead (review the difference before committing it).
    void goldenWrite_data()
    {
        QTest::addColumn<QString>("name");
        for (const QString& name : goldenBuilders().keys())
            QTest::newRow(qPrintable(name)) << name;
    }

    void goldenWrite()
    {
        QFETCH(QString, name);
        const QByteArray written = shapeJsonText(*goldenBuilders().value(name)());
        const QString path = QStringLiteral("golden/%1.json").arg(name);
        if (qEnvironmentVariableIntValue("TESSARY_UPDATE_GOLDEN")) {
            // The file object ends with this block, which flushes and closes it. The comparison
            // below reads the same path again, so the file must not still be open with unwritten
            // data at that point.
            QFile file(dataFolder() + QLatin1Char('/') + path);
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(written);
        }
        QCOMPARE(written, fixture(path));
    }

    // Every golden file, read and written again, gives its own bytes back.
    void goldenReadBack_data()
    {
        QTest::addColumn<QString>("path");
        const QStringList names = QDir(dataFolder() + QStringLiteral("/golden")).entryList({ "*.json" }, QDir::Files, QDir::Name);
        // The rows come from the folder and not from the builder table, so a golden file without a
        // builder is read back too. The count guards against an empty or wrong folder, which would
        // otherwise leave nothing to test.
        QVERIFY(names.size() >= goldenBuilders().size());
        for (const QString& name : names)
            QTest::newRow(qPrintable(name)) << QStringLiteral("golden/") + name;
    }

    void goldenReadBack()
    {
        QFETCH(QString, path);
        const QByteArray text = fixture(path);
        std::unique_ptr<ShapeModel> model = readShapeJson(text);
        QVERIFY(model);
        // A shape that comes from JSON counts as drawn already, unlike a new model, which starts
        // in the Drawing state.
        QCOMPARE(model->currentState(), int(MoxelTypes::Drawed));
        QCOMPARE(shapeJsonText(*model), text);
    }

    void workedValues()
    {
        // These numbers are written by hand and do not follow an update run, so a changed writer
        // cannot pass merely by rewriting the golden files. Colours are ARGB read as a signed
        // 32-bit int: -1 is 0xffffffff, opaque white, and -16777216 is 0xff000000, opaque black.
        const QJsonObject rectangle = object(fixture("golden/new-rectangle.json"));
        QCOMPARE(rectangle.value("type").toInt(), 2);
        QCOMPARE(rectangle.value("lineWidth").toInt(), -1);
        QCOMPARE(rectangle.value("lineColor").toInt(), -1);
        QCOMPARE(rectangle.value("brushColor").toInt(), -16777216);
        // A shape that has not been placed yet carries DBL_MAX as its position and size, and that
        // value goes into the file as it is.
        QCOMPARE(rectangle.value("position").toObject().value("x").toDouble(), DBL_MAX);
        QCOMPARE(rectangle.value("size").toObject().value("height").toDouble(), DBL_MAX);
        // -7167 is 0xffffe401, an opaque yellow, while the plain text background of 0 is fully
        // transparent.
        QCOMPARE(object(fixture("golden/new-post-it.json")).value("backgroundcolor").toInt(), -7167);
        QCOMPARE(object(fixture("golden/new-text.json")).value("backgroundcolor").toInt(), 0);
        QCOMPARE(object(fixture("golden/new-text.json")).value("text").toString(), QStringLiteral(" "));

        const QJsonObject scaled = object(fixture("golden/scaled-rectangle.json"));
        QCOMPARE(scaled.value("lineWidth").toInt(), 2);
        QCOMPARE(scaled.value("scale").toDouble(), 0.5);
        QCOMPARE(scaled.value("position").toObject(), (QJsonObject { { "x", 35 }, { "y", 22.5 } }));
        QCOMPARE(scaled.value("size").toObject(), (QJsonObject { { "width", 50 }, { "height", 25 } }));

        const QJsonObject line = object(fixture("golden/drawn-line.json"));
        // The frame is the bounds of the points widened by 36 on each side: 100 - 36 = 64 for the
        // corner, 200 + 72 = 272 and 100 + 72 = 172 for the size. Start and end are stored
        // relative to that corner, so the end is (300 - 64, 200 - 64) = (236, 136).
        QCOMPARE(line.value("position").toObject(), (QJsonObject { { "x", 64 }, { "y", 64 } }));
        QCOMPARE(line.value("size").toObject(), (QJsonObject { { "width", 272 }, { "height", 172 } }));
        QCOMPARE(line.value("startPoint").toObject(), (QJsonObject { { "x", 36 }, { "y", 36 } }));
        QCOMPARE(line.value("endPoint").toObject(), (QJsonObject { { "x", 236 }, { "y", 136 } }));
        QCOMPARE(line.value("lineColor").toInt(), -65536);

        const QJsonObject pen = object(fixture("golden/pen-stroke.json"));
        // The same margin of 36 applies to a stroke: points from (0, 0) to (100, 50) give a corner
        // at (-36, -36) and a size of 172 x 122.
        QCOMPARE(pen.value("position").toObject(), (QJsonObject { { "x", -36 }, { "y", -36 } }));
        QCOMPARE(pen.value("size").toObject(), (QJsonObject { { "width", 172 }, { "height", 122 } }));
        QCOMPARE(pen.value("points").toArray().size(), 2);

        const QJsonObject document = object(fixture("golden/new-picture.json"));
        QVERIFY(document.contains("path"));
        QVERIFY(!document.contains("url"));
    }

    // Missing keys and values of another type: the defaults.
    void readingDefaults()
    {
        RectangleModel model;
        // The state starts as something other than Drawed, so the check further down shows that
        // reading sets it.
        model.setCurrentState(MoxelTypes::Selected);
        QVERIFY(model.fromJson(object(quoted("{'type': 2}"))));
        QVERIFY(model.uuid().isNull());
        QCOMPARE(model.scale(), 1.0);
        QCOMPARE(model.lineColor().rgba(), 0u);
        QCOMPARE(model.brushColor().rgba(), 0u);
        QCOMPARE(model.lineWidth(), 0);
        QCOMPARE(model.position(), QPointF(0, 0));
        QCOMPARE(model.size(), QSizeF(0, 0));
        QCOMPARE(model.rotation(), 0.0);
        QCOMPARE(model.creationDate(), 0.0);
        QCOMPARE(model.modificationDate(), qint64(0));
        QCOMPARE(model.currentState(), int(MoxelTypes::Drawed));
        QCOMPARE(model.startPoint(), QPointF(0, 0));
        QCOMPARE(model.endPoint(), QPointF(0, 0));

        // The same model is read a second time with values of the wrong kind. Nothing is
        // converted: the string '2' does not become 2, and numbers with a fraction are not taken
        // as ints, so 1.5 and 2.5 give 0. Pairs are judged per member, which is why the size
        // becomes (0, 5) and the start point (3, 0). The modification date is the exception and
        // loses its fraction.
        QVERIFY(model.fromJson(object(quoted("{'uuid': 'not a uuid', 'type': '2', 'position': [1, 2],"
            "'size': {'width': '10', 'height': 5}, 'lineColor': 'red', 'brushColor': 1.5,"
            "'lineWidth': 2.5, 'scale': null, 'rotation': true, 'creationDate': 'now',"
            "'modificationDate': 1700000000123.9, 'startPoint': {'x': 3}}"))));
        QVERIFY(model.uuid().isNull());
        QCOMPARE(model.type(), 0);
        QCOMPARE(model.position(), QPointF(0, 0));
        QCOMPARE(model.size(), QSizeF(0, 5));
        QCOMPARE(model.lineColor().rgba(), 0u);
        QCOMPARE(model.brushColor().rgba(), 0u);
        QCOMPARE(model.lineWidth(), 0);
        // Scale falls back to 1 and not to 0, the one default here that is not zero; a scale of 0
        // is refused in hostileItems.
        QCOMPARE(model.scale(), 1.0);
        QCOMPARE(model.rotation(), 0.0);
        QCOMPARE(model.modificationDate(), qint64(1700000000123));
        QCOMPARE(model.startPoint(), QPointF(3, 0));
        QCOMPARE(model.endPoint(), QPointF(0, 0));
    }

    void readingIsSilent()
    {
        // The log is attached before the read, so a signal sent while the text, background and
        // geometry are being replaced would show up in it. The fixture holds a text box, which a
        // post-it reads as well.
        PostItModel model;
        SignalLog log(&model);
        QVERIFY(model.fromJson(object(fixture("golden/text-box.json"))));
        QCOMPARE(log.names, QStringList());
    }

    void readingTypeKeys_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("text");
        // The column type must match what the rows stream in exactly, hence the u suffix on the
        // background values. Plain string literals are the exception, as Qt Test turns them into
        // QString.
        QTest::addColumn<quint32>("background");

        QTest::newRow("picture with its url") << quoted("{'type': 8, 'url': 'https://service.test/p.png'}") << ""
                                              << "https://service.test/p.png" << "" << 0u;
        QTest::newRow("picture with its path") << quoted("{'type': 8, 'path': '/tmp/p.png'}") << "/tmp/p.png" << ""
                                               << "" << 0u;
        QTest::newRow("picture with both") << quoted("{'type': 8, 'path': '/tmp/p.png', 'url': 'u'}") << "/tmp/p.png"
                                           << "u" << "" << 0u;
        QTest::newRow("picture with neither") << quoted("{'type': 8}") << "" << "" << "" << 0u;
        QTest::newRow("document") << quoted("{'type': 17, 'path': '/d.pdf', 'url': 'https://d'}") << "/d.pdf"
                                  << "https://d" << "" << 0u;
        QTest::newRow("post-it without background is transparent")
            << quoted("{'type': 16, 'text': '<b>x</b>'}") << "" << "" << "<b>x</b>" << 0u;
        // A background of -1 is the signed form of 0xffffffff, the value expected in the last
        // column.
        QTest::newRow("text without text is empty") << quoted("{'type': 15, 'backgroundcolor': -1}") << "" << ""
                                                    << "" << 0xffffffffu;
    }

    void readingTypeKeys()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, path);
        QFETCH(QString, url);
        QFETCH(QString, text);
        QFETCH(quint32, background);
        std::unique_ptr<ShapeModel> model = readShapeJson(json);
        QVERIFY(model);
        if (auto* picture = qobject_cast<ImageModel*>(model.get())) {
            QCOMPARE(picture->path(), path);
            QCOMPARE(picture->url(), url);
            // Written back with the url when there is one, never both.
            QJsonObject written;
            picture->toJson(written);
            // The url wins when both are present, and the path key is written when there is no
            // url, even if the path is empty as well. The row with neither therefore still expects
            // a path key.
            QCOMPARE(written.contains("url"), !url.isEmpty());
            QCOMPARE(written.contains("path"), url.isEmpty());
        } else if (auto* document = qobject_cast<OfficeDocumentModel*>(model.get())) {
            QCOMPARE(document->path(), path);
            QCOMPARE(document->url(), url);
        } else {
            // Post-its and plain text boxes both arrive here, so a PostItModel has to remain a
            // TextModel for the cast to succeed.
            auto* box = qobject_cast<TextModel*>(model.get());
            QVERIFY(box);
            QCOMPARE(box->text(), text);
            QCOMPARE(box->backgroundColor().rgba(), background);
        }
    }

    void readingAPenStroke()
    {
        // An empty stroke keeps the JSON position and takes a 1000 x 1000 frame.
        PenModel empty;
        QVERIFY(empty.fromJson(object(quoted("{'type': 1, 'position': {'x': 12, 'y': 34}, 'points': []}"))));
        QCOMPARE(empty.position(), QPointF(12, 34));
        QCOMPARE(empty.size(), QSizeF(1000, 1000));
        QCOMPARE(empty.translation(), QPointF(0, 0));

        // A stroke keeps its JSON position; the translation is the fitted frame minus it.
        PenModel stroke;
        // The entry that is not a point is kept as (0, 0) instead of being dropped. It therefore
        // counts in the bounds and pulls their corner from (150, 260) to the origin.
        QVERIFY(stroke.fromJson(object(quoted("{'type': 7, 'position': {'x': 100, 'y': 200}, 'scale': 2,"
            "'points': [{'x': 150, 'y': 260}, {'x': 250, 'y': 300}, 'not a point']}"))));
        QCOMPARE(stroke.type(), int(MoxelTypes::Highlight));
        QCOMPARE(stroke.position(), QPointF(100, 200));
        QCOMPARE(stroke.points(), (QVector<QPointF> { { 150, 260 }, { 250, 300 }, { 0, 0 } }));
        // Bounds (0, 0) to (250, 300) widened by 72.
        QCOMPARE(stroke.size(), QSizeF(394, 444));
        // The widened frame starts at (-72, -72) and measures 250 + 144 by 300 + 144. Taking away
        // the position (100, 200) leaves (-172, -272).
        QCOMPARE(stroke.translation(), QPointF(-172, -272));
    }

    // What another hub may not make us hold. Each file is refused with a warning and leaves
    // the model as it was, or is read with the value lowered.
    void hostileItems_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("warning");

        // An unplaced shape is written with DBL_MAX for both coordinates, and goldenReadBack
        // expects that to be read. Range checks on position and size have to let the unset value
        // through while still refusing the rows below.
        QTest::newRow("position 1e308") << "position-1e308.json" << false << "position out of range";
        QTest::newRow("position half unset") << "position-half-unset.json" << false << "position out of range";
        QTest::newRow("negative size") << "size-negative.json" << false << "size out of range";
        QTest::newRow("size 1e300") << "size-1e300.json" << false << "size out of range";
        QTest::newRow("rotation 1e300") << "rotation-1e300.json" << false << "rotation out of range";
        QTest::newRow("scale 0") << "scale-zero.json" << false << "scale out of range";
        QTest::newRow("negative scale") << "scale-negative.json" << false << "scale out of range";
        QTest::newRow("scale 1e308") << "scale-1e308.json" << false << "scale out of range";
        QTest::newRow("creation date 1e300") << "creation-date-1e300.json" << false << "dates out of range";
        QTest::newRow("modification date beyond 64 bits") << "modification-date-1e30.json" << false
                                                          << "dates out of range";
        QTest::newRow("two-point end 1e308") << "end-point-1e308.json" << false << "end points out of range";
        QTest::newRow("stroke point 1e308") << "stroke-point-1e308.json" << false << "stroke point out of range";
        QTest::newRow("stroke point -1e9") << "stroke-point-negative-1e9.json" << false
                                                     << "stroke point out of range";
        // This is the one row that is accepted: too wide a line is lowered to the limit with a
        // warning, while the other values refuse the whole shape.
        QTest::newRow("line width of the widest int") << "line-width-huge.json" << true << "lowered to 10000";
    }

    void hostileItems()
    {
        QFETCH(QString, file);
        QFETCH(bool, accepted);
        QFETCH(QString, warning);
        const QJsonObject json = object(fixture(QStringLiteral("hostile/") + file));
        // An absent or malformed file would arrive as an empty object, so this stops the test
        // before it checks the wrong thing.
        QVERIFY(!json.isEmpty());
        std::unique_ptr<ShapeModel> model = ShapeJsonReader::newModel(json.value("type").toInt());
        QVERIFY(model);
        // The text is taken before the read, so that the comparison after a refusal covers each
        // written field, including those that come earlier in the JSON than the bad one.
        const QByteArray before = shapeJsonText(*model);
        // The test fails if the announced warning does not appear, so this demands the message as
        // well as hiding it. The pattern is not anchored, so the row needs to give just a part of
        // the message.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QRegularExpression::escape(warning)));
        QCOMPARE(model->fromJson(json), accepted);
        if (!accepted) {
            QCOMPARE(shapeJsonText(*model), before);
            // A refusal leaves the state alone too: the model is still in the Drawing state it was
            // created with.
            QCOMPARE(model->currentState(), int(MoxelTypes::Drawing));
        } else {
            QCOMPARE(model->lineWidth(), ShapeJson::maxLineWidth);
        }
    }

    // Strokes are refused by their length before any point is looked at.
    void strokeLength_data()
    {
        QTest::addColumn<int>("points");
        QTest::addColumn<bool>("accepted");
        // The limit itself is still allowed and one more point is not, which pins the comparison
        // at its exact edge.
        QTest::newRow("at the limit") << ShapeJson::maxPenPoints << true;
        QTest::newRow("one beyond") << ShapeJson::maxPenPoints + 1 << false;
        QTest::newRow("two million") << 2000000 << false;
    }

    void strokeLength()
    {
        QFETCH(int, points);
        QFETCH(bool, accepted);
        QJsonArray array;
        const QJsonObject point { { "x", 1.5 }, { "y", -2.5 } };
        for (int i = 0; i < points; ++i)
            array.append(point);
        const QJsonObject json { { "type", 1 }, { "points", array } };
        PenModel model;
        // The warning is expected for refused strokes alone, because an announced message that
        // never comes would fail the accepted row. The message has to name the number of points.
        if (!accepted)
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("refused, stroke of %1 points").arg(points)));
        QCOMPARE(model.fromJson(json), accepted);
        // The model starts empty, so no points after a refusal means that the stroke was not
        // partly loaded.
        QCOMPARE(model.points().size(), accepted ? points : 0);
    }

    // The variant forms carry what the JSON carries, and the state and the properties record.
    void variantRoundTrip_data()
    {
        QTest::addColumn<QString>("golden");
        QTest::newRow("two-point") << "drawn-ellipse";
        QTest::newRow("text") << "text-box";
        // An unplaced shape also carries DBL_MAX in its geometry, so this row checks that such
        // special values survive the map.
        QTest::newRow("new rectangle, width -1") << "new-rectangle";
    }

    void variantRoundTrip()
    {
        QFETCH(QString, golden);
        std::unique_ptr<ShapeModel> source = goldenBuilders().value(golden)();
        // Locked is neither the state of a new model nor the one that reading JSON sets, so
        // finding it in the copy shows that it came through the map.
        source->setCurrentState(MoxelTypes::Locked);
        QVariantMap map;
        source->toVariantMap(map);
        QCOMPARE(map.value("currentState").toInt(), int(MoxelTypes::Locked));
        QVERIFY(map.value("shapeProps").canConvert<ShapeProperties>());
        QCOMPARE(map.value("shapeProps").value<ShapeProperties>(), source->properties());

        // The copy is made from the type alone, so its id, dates and geometry still differ from
        // the source until the map is read. Comparing the JSON text then covers them in one go.
        std::unique_ptr<ShapeModel> copy = ShapeJsonReader::newModel(source->type());
        bool ok = false;
        copy->fromVariantMap(map, &ok);
        QVERIFY(ok);
        QCOMPARE(copy->currentState(), int(MoxelTypes::Locked));
        QCOMPARE(shapeJsonText(*copy), shapeJsonText(*source));
    }

    void variantMissingKeysKeepValues()
    {
        RectangleModel model;
        model.addPoint(QPointF(100, 100));
        model.addPoint(QPointF(300, 200));
        // A variant map works as a partial update: keys it lacks leave the model alone, whereas
        // fromJson resets missing keys to defaults. The success flag is optional and may be null.
        model.fromVariantMap(QVariantMap { { "rotation", 45.0 } }, nullptr);
        QCOMPARE(model.rotation(), 45.0);
        // Both values are left from the two points added above: 100 - 36 = 64 for the corner, and
        // (300 - 64, 200 - 64) for the end point.
        QCOMPARE(model.position(), QPointF(64, 64));
        QCOMPARE(model.endPoint(), QPointF(236, 136));
    }
};

// The class with Q_OBJECT is defined in this source file and not in a header, so its generated moc
// code has to be included after it.
TESSARY_TEST_MAIN(TestShapeJson, QCoreApplication)
#include "tst_shapejson.moc"
