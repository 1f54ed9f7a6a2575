/*
 * Holds ShapeJsonReader against the slower route through QJsonDocument and readShapeJson, then
 * checks the limits it enforces while reading. For a comparison, the same text goes through both
 * routes and describe() turns each result into bytes, with a refusal as a value of its own, so
 * that refusals are compared too. Further tests cover text that only Qt accepts, the caps on
 * points, strings, nesting and total size, and reading one document while another is open.
 */
#include "json/JsonReader.h"
#include "tests/common/OutputCapture.h"
#include "tests/common/TestEnvironment.h"
#include "tests/whiteboard/ShapeJsonGenerator.h"
#include "tests/whiteboard/ShapeTestSupport.h"
#include "whiteboard/shapes/ImageModel.h"
#include "whiteboard/shapes/PenModel.h"
#include "whiteboard/shapes/ShapeJson.h"
#include "whiteboard/shapes/ShapeJsonReader.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QTest>

namespace {

QString dataFolder()
{
    return sourceTree() + QStringLiteral("/tests/whiteboard/data");
}
QString corpusFolder()
{
    return sourceTree() + QStringLiteral("/tests/whiteboard/fuzz/corpus");
}

// Everything a model holds that a reader sets: its JSON, and what the JSON does not carry.
QByteArray describe(const ShapeModel* model)
{
    // A missing model gets a text of its own, so two refusals match and a refusal never matches a
    // model.
    if (!model)
        return "no model";
    QByteArray out = shapeJsonText(*model, QJsonDocument::Compact);
    out += "|state " + QByteArray::number(model->currentState());
    if (auto* pen = qobject_cast<const PenModel*>(model)) {
        // Seventeen significant digits tell any two different doubles apart, so even a difference
        // in the last bit shows.
        out += "|translation " + QByteArray::number(pen->translation().x(), 'g', 17) + ' '
               + QByteArray::number(pen->translation().y(), 'g', 17);
    } else if (auto* picture = qobject_cast<const ImageModel*>(model)) {
        out += "|path " + picture->path().toUtf8() + "|url " + picture->url().toUtf8();
    }
    return out;
}

// The reader as it was: Qt's text parser, then the model's reading of the object. Kept here only
// to compare the new reader with.
std::unique_ptr<ShapeModel> qtRead(const QByteArray& text, bool* parsed)
{
    const QJsonDocument document = QJsonDocument::fromJson(text);
    *parsed = document.isObject();
    return *parsed ? readShapeJson(document.object()) : nullptr;
}

QByteArrayList filesIn(const QString& folder)
{
    // A missing or empty folder gives an empty list, which sameModelsAsTheQtReader reports as a
    // failure instead of passing with nothing compared.
    QByteArrayList texts;
    const QStringList names = QDir(folder).entryList(QDir::Files, QDir::Name);
    for (const QString& name : names)
        texts.append(readWholeFile(folder + QLatin1Char('/') + name));
    return texts;
}

QByteArray fixtureText(const QString& name)
{
    return readWholeFile(dataFolder() + QLatin1Char('/') + name);
}

// Lets test JSON be written with single quotes. Each one is replaced, so the text itself cannot
// contain an apostrophe.
QByteArray quoted(const char* text)
{
    return QByteArray(text).replace('\'', '"');
}

// Builds an item of type 1 with the given number of equal points. The default point takes 13 bytes
// and a comma, 14 in all, a figure that strokeLimits_data relies on.
QByteArray stroke(int points, const QByteArray& point = R"({"x":1,"y":2})")
{
    QByteArray text = R"({"type":1,"points":[)";
    // One extra byte per point covers the comma, and 32 covers the text around the array.
    text.reserve(points * (point.size() + 1) + 32);
    for (int i = 0; i < points; ++i)
        text.append(i ? "," : "").append(point);
    return text.append("]}");
}

} // namespace

// The streaming reader of shape JSON against the reader it replaced, and its limits.
class TestShapeReader : public QObject
{
    Q_OBJECT

private slots:
    // Every fixture and seed of the fuzzer, and thousands of generated documents, read to the
    // same model as Qt's parser and fromJson read them, refusals included.
    void sameModelsAsTheQtReader_data()
    {
        // A row holds a whole list of documents, so a failing row is narrowed down by the text
        // printed in the failure message.
        QTest::addColumn<QByteArrayList>("texts");
        QTest::newRow("golden files") << filesIn(dataFolder() + "/golden");
        QTest::newRow("hostile files") << filesIn(dataFolder() + "/hostile");
        QTest::newRow("fuzz seeds") << filesIn(corpusFolder());
        ShapeJsonGenerator generator(20261214);
        QByteArrayList generated;
        for (int i = 0; i < 6000; ++i)
            generated.append(generator.valid());
        QTest::newRow("generated") << generated;
        // Points beyond a stroke's limit are only counted, unless the item is no stroke after all.
        QByteArray rectangle = stroke(ShapeJson::maxPenPoints + 2, "{}").replace("\"type\":1", "\"type\":2");
        QByteArray brokenRectangle = rectangle;
        // The text ends in "{}]}", so four bytes from the end lies the last point. It becomes the
        // broken literal "tru", well past the limit, which shows that points beyond it are still
        // checked for syntax.
        brokenRectangle.replace(brokenRectangle.size() - 4, 2, "tru");
        QByteArray brokenStroke = stroke(ShapeJson::maxPenPoints + 2, "{}");
        // This one is over the limit and broken as well; either reason leads to no model.
        brokenStroke.replace(brokenStroke.size() - 4, 2, "tru");
        QTest::newRow("beyond the stroke limit") << QByteArrayList { rectangle, brokenRectangle, brokenStroke };
        QTest::newRow("hand-picked") << QByteArrayList {
            quoted("{'type': 2, 'position': {'x': -0, 'y': -0.0}, 'rotation': 1.5e2, 'lineWidth': 1E1}"),
            quoted("{'type': 15, 'text': '\\ud800 lone, \\udc00 low, \\q unknown, \\u0000 nul'}"),
            quoted("{'type': 2, 'type': 15, 'text': 'last key wins', 'text': 'this one'}"),
            quoted("{'points': [{'x': 1}], 'type': 1, 'points': [{'x': 5, 'y': 6}, 7, {'y': 'no'}]}"),
            quoted("{'\\u0074ype': 16, 'backgroundcolor': 4294901760, 'lineColor': -2147483648}"),
            quoted("{'type': 8, 'url': 'https://service.test/p.png', 'creationDate': 1e-320}"),
            quoted("{'type': 6, 'modificationDate': 9223372036854775808, 'scale': 2.5e-324}"),
            "\xef\xbb\xbf" + quoted("{'type': 2}"),
            quoted("{'type': 5, 'startPoint': {'x': 1e-400}}"),
            quoted("{'type': 5, 'endPoint': 1} x"),
            quoted("[{'type': 2}]"),
        };
    }

    void sameModelsAsTheQtReader()
    {
        QFETCH(QByteArrayList, texts);
        QVERIFY(!texts.isEmpty());
        // Refused documents log warnings, and this keeps them out of the test output.
        MessageCapture quiet(QtWarningMsg, MessageCapture::PassOn::No);
        int accepted = 0;
        for (const QByteArray& text : texts) {
            bool parsed = false;
            const std::unique_ptr<ShapeModel> expected = qtRead(text, &parsed);
            const std::unique_ptr<ShapeModel> actual = ShapeJsonReader::readModel(text);
            // The document is cut to 2000 bytes in the message, because some rows hold strokes of
            // more than a hundred thousand points.
            QVERIFY2(describe(actual.get()) == describe(expected.get()),
                     qPrintable(QString::fromUtf8(text.left(2000) + "\n--- new:\n" + describe(actual.get()) + "\n--- Qt:\n"
                                                  + describe(expected.get()))));
            accepted += expected != nullptr;
        }
        // The comparison is only worth something when most documents give models.
        QVERIFY(accepted > 0);
    }

    // Broken text: whatever Qt's reader refused is refused too; what both read is read alike.
    // Qt also took a few things that are not JSON (a raw control character in a string, ".5",
    // "1."): those the new reader refuses, and nothing else.
    void brokenTextAsTheQtReader()
    {
        // Held by pointer so that the capture can end before the closing checks and the summary
        // line. A failing QVERIFY2 returns early, and then the destructor ends it.
        auto quiet = std::make_unique<MessageCapture>(QtWarningMsg, MessageCapture::PassOn::No);
        ShapeJsonGenerator generator(7);
        int bothRead = 0;
        int onlyQtRead = 0;
        for (int i = 0; i < 8000; ++i) {
            const QByteArray text = generator.mutated();
            bool parsed = false;
            const std::unique_ptr<ShapeModel> expected = qtRead(text, &parsed);
            ShapeData data;
            const bool read = ShapeJsonReader::read(text, &data) == ShapeJsonReader::Read;
            // The rule runs one way: the new reader may refuse what Qt parsed, but must not read
            // what Qt refused.
            QVERIFY2(parsed || !read, text.constData());
            if (parsed && !read) {
                ++onlyQtRead;
                // Looks for a control character, a dot with no digit before it, or a dot with no
                // digit after it. It searches the whole text, strings included, so a match shows
                // that a known reason is possible, not that it was the cause.
                static const QRegularExpression notJson(QStringLiteral("[\\x00-\\x1f]|[^0-9]\\.|\\.[^0-9]|\\d\\.[^0-9]"));
                QVERIFY2(QString::fromUtf8(text).contains(notJson), text.constData());
                continue;
            }
            if (!read)
                continue;
            ++bothRead;
            // The earlier read() only told whether the text is accepted; the model for the
            // comparison comes from a second pass.
            const std::unique_ptr<ShapeModel> actual = ShapeJsonReader::readModel(text);
            QVERIFY2(describe(actual.get()) == describe(expected.get()), text.constData());
        }
        quiet.reset();
        // Mutation breaks many documents, so this floor keeps the test from passing with hardly
        // anything compared.
        QVERIFY(bothRead > 100);
        qInfo("%d mutated documents read by both readers, %d only by Qt's", bothRead, onlyQtRead);
    }

    void notJsonThatQtTook_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("raw tab in a string") << QByteArray("{\"type\": 15, \"text\": \"a\tb\"}");
        QTest::newRow("number .5") << quoted("{'type': 2, 'rotation': .5}");
        QTest::newRow("number 1.") << quoted("{'type': 2, 'rotation': 1.}");
        // The root object is one level and the 64 brackets make it 65, one more than allowed.
        QTest::newRow("nested deeper than 64") << QByteArray("{\"type\": 2, \"junk\": " + QByteArray(64, '[')
                                                             + QByteArray(64, ']') + "}");
    }

    void notJsonThatQtTook()
    {
        QFETCH(QByteArray, text);
        bool parsed = false;
        // Asks for a model from the Qt route and not merely for parsed text, so the refusal below
        // is a real difference between the two.
        QVERIFY(qtRead(text, &parsed));
        ShapeData data;
        // NotAnObject is also the result for malformed text, not just for a valid value of another
        // kind.
        QCOMPARE(ShapeJsonReader::read(text, &data), ShapeJsonReader::NotAnObject);
    }

    void nestingWithinTheBound()
    {
        // 63 brackets inside the root object make exactly 64 levels, the deepest that is still
        // read.
        const QByteArray text = "{\"type\": 2, \"junk\": " + QByteArray(63, '[') + QByteArray(63, ']') + "}";
        QVERIFY(ShapeJsonReader::readModel(text));
    }

    // Limits while reading: a stroke is refused at its first point past the limit and keeps
    // nothing past it; a later "points" replaces an earlier one as Qt's reader did.
    void strokeLimits_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("points"); // -1: refused
        QTest::addColumn<QString>("warning");
        QTest::newRow("at the limit") << stroke(ShapeJson::maxPenPoints) << ShapeJson::maxPenPoints << "";
        QTest::newRow("one beyond") << stroke(ShapeJson::maxPenPoints + 1) << -1
                                    << "refused, stroke of more than 100000 points";
        // At three bytes per point the text is about 3 MB, below the 8388608 byte limit, so it is
        // the point count that refuses it.
        QTest::newRow("a million, compact") << stroke(1000000, "{}") << -1
                                            << "refused, stroke of more than 100000 points";
        QByteArray replaced = stroke(ShapeJson::maxPenPoints + 5);
        // Removes the closing brace so that a second "points" can follow. The first array is over
        // the limit, but the last one counts, so a stroke cannot be refused for good until the
        // object has been read to its end.
        replaced.chop(1);
        replaced.append(R"(,"points":[{"x":3,"y":4}]})");
        QTest::newRow("replaced by a short one") << replaced << 1 << "";
        // Dividing by the 14 bytes of a point and its comma, then adding one, gives 599187 points
        // and a text just over the limit. The byte limit is checked first, so its warning is the
        // one expected.
        QTest::newRow("beyond the text limit of an item")
            << stroke(int(ShapeJson::maxItemBytes / 14) + 1) << -1 << "bytes of shape JSON; at most 8388608";
    }

    void strokeLimits()
    {
        QFETCH(QByteArray, text);
        QFETCH(int, points);
        QFETCH(QString, warning);
        // The warning is matched as literal text, hence the escaping, and has to be announced
        // before the read.
        if (!warning.isEmpty())
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QRegularExpression::escape(warning)));
        const std::unique_ptr<ShapeModel> model = ShapeJsonReader::readModel(text);
        // A count of -1 stands for no model; zero or more means that a stroke must come back.
        QCOMPARE(model != nullptr, points >= 0);
        if (model)
            QCOMPARE(static_cast<PenModel*>(model.get())->points().size(), points);
    }

    // Strings a model keeps are capped; the same text elsewhere is no concern of the model's.
    void stringLimits_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("accepted");
        const QByteArray longest(ShapeJson::maxTextLength, 'a');
        QTest::newRow("text at the limit") << "{\"type\":15,\"text\":\"" + longest + "\"}" << true;
        QTest::newRow("text beyond the limit") << "{\"type\":15,\"text\":\"" + longest + "b\"}" << false;
        // Escapes count as the characters they stand for.
        QTest::newRow("escaped text at the limit")
            << "{\"type\":16,\"text\":\"" + QByteArray("\\u00e9").repeated(ShapeJson::maxTextLength) + "\"}" << true;
        QTest::newRow("escaped text beyond the limit")
            << "{\"type\":16,\"text\":\"" + QByteArray("\\u00e9").repeated(ShapeJson::maxTextLength) + "\\n\"}" << false;
        // A rectangle does not keep a text, so the same length that refuses a text item is
        // accepted here.
        QTest::newRow("long text on a rectangle") << "{\"type\":2,\"text\":\"" + longest + "b\"}" << true;
        // Paths, urls and uuids have a limit of their own, maxStringLength, and these rows exceed
        // it by one character.
        const QByteArray longPath(ShapeJson::maxStringLength + 1, 'p');
        QTest::newRow("picture path beyond the limit") << "{\"type\":8,\"path\":\"" + longPath + "\"}" << false;
        QTest::newRow("document url beyond the limit") << "{\"type\":17,\"url\":\"" + longPath + "\"}" << false;
        QTest::newRow("uuid beyond the limit") << "{\"type\":5,\"uuid\":\"" + longPath + "\"}" << false;
    }

    void stringLimits()
    {
        QFETCH(QByteArray, text);
        QFETCH(bool, accepted);
        if (!accepted)
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("refused, .* longer than")));
        QCOMPARE(ShapeJsonReader::readModel(text) != nullptr, accepted);
        // The QJsonObject path keeps the same caps.
        if (!accepted)
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("refused, .* longer than")));
        bool parsed = false;
        QCOMPARE(qtRead(text, &parsed) != nullptr, accepted);
    }

    // An oversized item is refused before it is parsed, whatever its size.
    void oversizedItemsAreRefusedAtOnce()
    {
        // 100 << 20 is 104857600 bytes, far above the item limit. The text is built before the
        // timer starts, so only the refusal is timed.
        QByteArray text = "{\"type\":15,\"text\":\"" + QByteArray(100 << 20, 'a') + "\"}";
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("bytes of shape JSON; at most")));
        QElapsedTimer timer;
        timer.start();
        ShapeData data;
        QCOMPARE(ShapeJsonReader::read(text, &data), ShapeJsonReader::TooLong);
        QVERIFY(timer.elapsed() < 1000);
    }

    // A document read while another one of the same thread is open has a parser of its own.
    void nestedDocuments()
    {
        // Reads a fixture in the middle of iterating another document. simdjson's on-demand values
        // point into the state of their parser, so sharing one parser would spoil the outer
        // iteration.
        const QByteArray outer = quoted("{'type': 2, 'rotation': 45, 'lineWidth': 3}");
        Json::Document document(outer);
        Json::ondemand::object root;
        QVERIFY(document.object(root));
        int fields = 0;
        for (auto entry : root) {
            Json::ondemand::field field;
            QCOMPARE(std::move(entry).get(field), simdjson::SUCCESS);
            ++fields;
            const std::unique_ptr<ShapeModel> inner = ShapeJsonReader::readModel(fixtureText("golden/drawn-line.json"));
            QVERIFY(inner);
            // The fixture's width of 5 differs from the outer document's 3, so mixing up the two
            // documents would show.
            QCOMPARE(inner->lineWidth(), 5);
            // On-demand parsing moves forward only; the value is passed over here before the loop
            // asks for the next field.
            QVERIFY(Json::skip(field.value(), 2));
        }
        QCOMPARE(fields, 3);
        // Three fields and a clean end show that the inner reads did not disturb the outer
        // position.
        QVERIFY(document.atEnd());
    }

    void typesWithoutModels()
    {
        // Type 3 is well-formed JSON that no model class handles, which gives a warning and null.
        // The texts after it give null too, with no warning announced for them.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("of type 3 has no model")));
        QVERIFY(!ShapeJsonReader::readModel(quoted("{'type': 3}")));
        QVERIFY(!ShapeJsonReader::readModel(QByteArray("not json")));
        QVERIFY(!ShapeJsonReader::readModel(QString()));
    }
};

// As the test class with Q_OBJECT lives in this source file, its .moc file is included at the end.
TESSARY_TEST_MAIN(TestShapeReader, QCoreApplication)
#include "tst_shapereader.moc"
