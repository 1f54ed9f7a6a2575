// The live commands' listener between the canvas and the transport: each sender writes its
// action's golden text; each received command becomes the canvas call of its action, with
// positions in whole units and sizes and angles in single precision; what is malformed, unknown,
// or arrives while the board loads, touches nothing.
#include "tests/common/OutputCapture.h"
#include "tests/common/TestEnvironment.h"
#include "tests/whiteboard/RealTimeTestSupport.h"
#include "whiteboard/ShapeFactory.h"
#include "whiteboard/items/IShape.h"
#include "whiteboard/realtime/MoxelAPIRealTimeListener.h"
#include "whiteboard/realtime/RealTimeCodec.h"
#include "whiteboard/shapes/PenModel.h"
#include "whiteboard/shapes/ShapeJson.h"

#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include <functional>
#include <memory>

using namespace RealTimeTest;

using Sender = std::function<void(MoxelAPIRealTimeListener&)>;
// Qt Test stores the cells of a data row by metatype; this declaration lets a column hold the
// std::function, so a row can carry the very call it tests.
Q_DECLARE_METATYPE(Sender)

namespace {

// Reads the stored text of one command as raw bytes. The name is the file name without its ending,
// and the data tables reuse it as the row name, so a failing row points at its file.
QByteArray golden(const QString& name)
{
    return readWholeFile(dataFolder() + QLatin1Char('/') + name + QStringLiteral(".json"));
}

// Turns sent text into UTF-8 so that it is compared with a golden file byte for byte; decoding the
// file instead would hide bytes that are not valid UTF-8.
QByteArray bytes(const QString& text)
{
    return text.toUtf8();
}

// Builds the line to expect in RecordingCanvas::calls: the canvas method's name, then its
// arguments, parted by single spaces. The comparison is on the whole string, so the order and
// spelling of the arguments matter.
QString call(const QStringList& parts)
{
    return parts.join(' ');
}

// Builds the JSON of a small rectangle as the cloud service would deliver it. With modified left
// at 0 there is no date in the object, so the dates a model ends up with can only come from the
// arguments of the receiving call.
QJsonObject item(const QString& id, qint64 modified = 0)
{
    QJsonObject json { { "uuid", id },
                       { "type", int(MoxelTypes::Rectangle) },
                       { "position", QJsonObject { { "x", 10 }, { "y", 20 } } },
                       { "size", QJsonObject { { "width", 30 }, { "height", 40 } } } };
    // A zero date means "leave the key out" rather than "write 0". Other dates are written as
    // double, which holds whole numbers exactly up to 2^53.
    if (modified)
        json.insert("modificationDate", double(modified));
    return json;
}

} // namespace

// Qt Test runs each _data function first and then its partner once per row. Listeners and canvases
// are built inside the test functions, so no open drawing, log or recorded call passes from one
// row to the next.
class TestRealTimeListener : public QObject
{
    Q_OBJECT

private slots:
    // Each sender writes exactly its action's golden text (16 and 17 are never sent).
    void sendersWriteTheGoldenText_data()
    {
        QTest::addColumn<Sender>("send");
        QTest::addColumn<QString>("name");
        // The senders take ids as bytes while the test constants are strings, so the three ids are
        // converted once here and copied into the lambdas below.
        const QByteArray stroke = strokeId.toUtf8();
        const QByteArray text = textId.toUtf8();
        const QByteArray rectangle = rectangleId.toUtf8();
        const QMap<QString, RealTimeCommand> commands = goldenCommands();
        // The golden name serves as the row's tag and as its "name" cell, which keeps the two from
        // drifting apart.
        const auto add = [](const char* name, Sender send) { QTest::newRow(name) << send << QString(name); };
        // The lambdas capture by value because the rows run after this function has returned; a
        // reference to stroke, text or rectangle would dangle by then.
        add("01-shape-update", [=](auto& l) { l.onShapeUpdated(stroke, MoxelTypes::Pen, QPointF(121.75, 338.125)); });
        // As a double, 0.1 + 0.2 is 0.30000000000000004 and not 0.3, so a writer that cuts digits
        // produces a different text from one that keeps them.
        add("01-shape-update-full-precision",
            [=](auto& l) { l.onShapeUpdated(stroke, MoxelTypes::Pen, QPointF(0.1 + 0.2, -1234567.000001)); });
        add("02-shape-end", [=](auto& l) { l.onShapeEnded(stroke, MoxelTypes::Pen, QPointF(130, 330)); });
        // The sender keeps the fractions: the golden text holds 10.7 and -3.9, and the cut to
        // whole units happens on the receiving side, where the same text gives (10,-3).
        add("03-position", [=](auto& l) { l.sendPosition(text, MoxelTypes::Text, QPointF(10.7, -3.9)); });
        add("04-position-multiple",
            [=](auto& l) { l.sendPositionMultiple(selectionUuids(), MoxelTypes::GroupedShape, QPointF(4.5, -2)); });
        add("05-end-position", [=](auto& l) { l.sendEndPosition(text, MoxelTypes::Text, QPointF(250, 125.5)); });
        // Unlike the end of a single item's drag, the end of a selection's drag carries no
        // position, only the ids and the type.
        add("06-end-position-multiple", [=](auto& l) { l.sendEndPositionMultiple(selectionUuids(), MoxelTypes::GroupedShape); });
        add("07-size", [=](auto& l) { l.sendSize(text, MoxelTypes::Text, QSizeF(100.3, 48)); });
        // Angle and scale are passed as float. 30.1f is not exactly 30.1, which is why
        // receiveTable expects the value of double(30.1f) back, while 1.25 is exact in both
        // precisions.
        add("08-transformation", [=](auto& l) { l.sendTransformation(rectangle, MoxelTypes::Rectangle, 30.1f, 1.25f); });
        add("09-end-transformation", [=](auto& l) { l.sendEndTransformation(rectangle, MoxelTypes::Rectangle, -45.5f, 0.8f); });
        // The edited text is taken from the shared command table, the same entry that receiveTable
        // expects to reach the canvas, so both directions are held to one value.
        const QString edited = commands.value("10-text").text;
        add("10-text", [=](auto& l) { l.sendText(text, MoxelTypes::Text, edited); });
        const QString awkward = commands.value("10-text-control-characters").text;
        add("10-text-control-characters", [=](auto& l) { l.sendText(text, MoxelTypes::PostIt, awkward); });
        add("11-lock", [=](auto& l) { l.sendLock(text); });
        add("12-lock-multiple", [=](auto& l) { l.sendLockMultiple(selectionUuids()); });
        add("13-unlock", [=](auto& l) { l.sendUnlock(text); });
        add("14-unlock-multiple", [=](auto& l) { l.sendUnlockMultiple(selectionUuids()); });
        add("15-delete", [=](auto& l) { l.sendDelete(text); });
        add("18-external-id", [=](auto& l) { l.sendExternalId(rectangle, externalId.toUtf8()); });
        add("19-shape-reset", [=](auto& l) { l.onShapeReset(stroke, MoxelTypes::Pen); });
    }

    void sendersWriteTheGoldenText()
    {
        QFETCH(Sender, send);
        QFETCH(QString, name);
        CapturingListener listener;
        send(listener);
        // Checking the count first catches a sender that writes twice, and keeps first() from
        // being called on an empty list.
        QCOMPARE(listener.sent.size(), 1);
        QCOMPARE(bytes(listener.sent.first()), golden(name));
    }

    // A shape start takes id, type, colours and width from the item.
    void shapeStartFromTheItem_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("type");
        QTest::addColumn<QColor>("line");
        QTest::addColumn<QColor>("brush");
        QTest::addColumn<int>("width");
        QTest::addColumn<QPointF>("position");
        // Opaque blue is 0xff0000ff, which as a signed 32-bit number is -16776961; that is the
        // "line-color" found in this golden text. The brush has alpha 0 and comes back as
        // #00000000.
        QTest::newRow("pen") << "00-shape-start" << int(MoxelTypes::Pen) << QColor(0, 0, 255) << QColor(0, 0, 0, 0) << 4
                             << QPointF(120.5, 340.25);
        // An alpha of 100 is 0x64, so this yellow arrives on the receiving side as #64ffff00. The
        // row fails if the alpha of the line colour is lost on the way.
        QTest::newRow("highlight") << "00-shape-start-highlight" << int(MoxelTypes::Highlight) << QColor(255, 255, 0, 100)
                                   << QColor(255, 255, 255) << 30 << QPointF(0, 0);
    }

    // Builds a real item around a PenModel and lets the listener read it, so the golden text also
    // covers the way from the model through the item's getters.
    void shapeStartFromTheItem()
    {
        QFETCH(QString, name);
        QFETCH(int, type);
        QFETCH(QColor, line);
        QFETCH(QColor, brush);
        QFETCH(int, width);
        QFETCH(QPointF, position);
        // The item takes this model over and deletes it later, so the test never frees it. The
        // type must be set before createItem, because the factory chooses the item's class from
        // it.
        auto* model = new PenModel;
        model->setId(strokeId.toUtf8());
        model->setType(type);
        model->setLineColor(line);
        model->setBrushColor(brush);
        model->setLineWidth(width);
        // There is no parent canvas here, so the unique_ptr is what ends the item's life.
        std::unique_ptr<IShape> shape(ShapeFactory::getInstance().createItem(model, nullptr));
        QVERIFY(shape);
        CapturingListener listener;
        // No position was set on the model, so the pen row's point (120.5, 340.25) can only come
        // from this argument.
        listener.onShapeStart(shape.get(), position);
        QCOMPARE(listener.sent.size(), 1);
        QCOMPARE(bytes(listener.sent.first()), golden(name));
    }

    // Three calls that must leave the sent list empty: added content, a command over the byte
    // limit, and a position that is not a number.
    void nothingIsSentForContentOrOversizedText()
    {
        CapturingListener listener;
        listener.sendContentAdded(pictureId.toUtf8(), QUrl("https://service.test/p.png"), QPointF(1, 2), QSizeF(3, 4),
                                  externalId.toUtf8(), 1700000000123);
        // The capture starts after sendContentAdded, so the two messages counted at the end belong
        // to the two calls that follow.
        MessageCapture log(QtWarningMsg, MessageCapture::PassOn::No);
        // The text alone fills maxCommandBytes; the JSON around it pushes the command over the
        // limit.
        listener.sendText(textId.toUtf8(), MoxelTypes::Text, QString(RealTimeCodec::maxCommandBytes, QLatin1Char('a')));
        // JSON has no way to write NaN, so the position is refused as a whole instead of being
        // sent with a made-up x.
        listener.sendPosition(textId.toUtf8(), MoxelTypes::Text, QPointF(qQNaN(), 0));
        QCOMPARE(listener.sent, QStringList());
        QCOMPARE(log.messages().size(), 2);
    }

    // The canvas reaches the listener by name: the tools' signals connect to its slots, and a
    // deletion calls its unlock and delete senders through the meta-object.
    void reachableByName()
    {
        // Calls by name are resolved at run time: a renamed slot, or a sender that is no longer
        // invokable, would still compile and only fail here.
        CapturingListener listener;
        const QMetaObject* meta = listener.metaObject();
        // These strings must be in Qt's normalized form, with no spaces and no const references,
        // and with types spelled as in the declaration; otherwise indexOfSlot returns -1 even
        // though the slot exists.
        for (const char* slot : { "onShapeStart(IShape*,QPointF)", "onShapeUpdated(QByteArray,MoxelTypes::ShapeType,QPointF)",
                                  "onShapeEnded(QByteArray,MoxelTypes::ShapeType,QPointF)",
                                  "onShapeReset(QByteArray,MoxelTypes::ShapeType)", "onRealTimeCommandReceive(QString)" })
            QVERIFY2(meta->indexOfSlot(slot) >= 0, slot);
        QVERIFY(meta->indexOfSignal("sendCommand(QString)") >= 0);
        const QByteArray id = textId.toUtf8();
        // A direct connection runs the sender before invokeMethod returns, so the command is in
        // the list without an event loop. Q_ARG must name the parameter's exact type.
        QVERIFY(QMetaObject::invokeMethod(&listener, "sendUnlock", Qt::DirectConnection, Q_ARG(QByteArray, id)));
        QVERIFY(QMetaObject::invokeMethod(&listener, "sendDelete", Qt::DirectConnection, Q_ARG(QByteArray, id)));
        // Comparing the whole list fixes the order too: the unlock goes out before the delete.
        QCOMPARE(listener.sent, (QStringList { QString::fromUtf8(golden("13-unlock")), QString::fromUtf8(golden("15-delete")) }));
    }

    // What every received command does on the canvas, and whether it is dropped while the board
    // loads.
    void receiveTable_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("expected");
        // Strokes, resets, texts, added content and external ids still apply while the board
        // loads; moves, sizes, transformations, locks, unlocks and deletes are dropped.
        QTest::addColumn<bool>("droppedWhileLoading");
        // The recording canvas writes a selection as its ids joined by '|', in the order in which
        // they were sent.
        const QString ids = selection.join('|');
        const auto row = [](const char* name, const QByteArray& text, const QString& expected, bool dropped) {
            QTest::newRow(name) << text << expected << dropped;
        };
        // The recorded order is id, type, position, line colour, width, brush colour. The signed
        // -16776961 in the text turns back into #ff0000ff, and (120.5, 340.25) is cut to
        // (120,340).
        row("0 start, at whole units", golden("00-shape-start"),
            call({ "startDrawing", strokeId, "1", "(120,340)", "#ff0000ff", "4", "#00000000" }), false);
        row("0 start of a highlight", golden("00-shape-start-highlight"),
            call({ "startDrawing", strokeId, "7", "(0,0)", "#64ffff00", "30", "#ffffffff" }), false);
        row("1 update", golden("01-shape-update"), call({ "updateDrawing", strokeId, "1", "(121,338)" }), false);
        row("2 end", golden("02-shape-end"), call({ "endDrawing", strokeId, "1", "(130,330)" }), false);
        // The cut goes towards zero, not down: -3.9 becomes -3, where a floor would give -4.
        row("3 position 10.7, -3.9 truncated", golden("03-position"), call({ "applyPosition", textId, "15", "(10,-3)" }), true);
        row("4 selection moved by a whole offset", golden("04-position-multiple"),
            call({ "applyPositionMultiple", ids, "11", "(4,-2)" }), true);
        row("5 end of a drag", golden("05-end-position"), call({ "applyEndPosition", textId, "15", "(250,125)" }), true);
        row("6 end of a selection's drag", golden("06-end-position-multiple"), call({ "applyEndPositionMultiple", ids, "11" }), true);
        // 100.3 does not fit a float exactly, so the expected width is written from
        // double(100.3f), about 100.300003. A height of 48 is exact and stays "48".
        row("7 size in single precision", golden("07-size"), call({ "applySize", textId, "15", number(double(100.3f)), "48" }), true);
        row("8 pinch", golden("08-transformation"), call({ "applyTransformation", rectangleId, "2", number(double(30.1f)), "1.25" }), true);
        // -45.5 is exact in single precision and can be written as it stands; 0.8 is not, and so
        // goes through the float.
        row("9 end of a pinch", golden("09-end-transformation"),
            call({ "applyEndTransformation", rectangleId, "2", "-45.5", number(double(0.8f)) }), true);
        row("10 text", golden("10-text"), call({ "applyText", textId, "15", goldenCommands().value("10-text").text }), false);
        row("11 lock", golden("11-lock"), call({ "applyLock", textId }), true);
        row("12 lock of a selection", golden("12-lock-multiple"), call({ "applyLockMultiple", ids }), true);
        row("13 unlock", golden("13-unlock"), call({ "applyUnlock", textId }), true);
        row("14 unlock of a selection", golden("14-unlock-multiple"), call({ "applyUnlockMultiple", ids }), true);
        row("15 delete, not stored again", golden("15-delete"), call({ "applyDelete", textId, "silent" }), true);
        // The address must come through with its %2F still encoded, since decoding it would change
        // the query. The last number is a date in milliseconds and needs more than 32 bits.
        row("16 picture", golden("16-image-added"),
            call({ "addImage", pictureId, "https://service.test/files/picture.png?sig=a%2Fb", "(300,-120)", "640", "480",
                   externalId, "1700000000123" }),
            false);
        row("17 office document", golden("17-office-document-added"),
            call({ "addOfficeDocument", documentId, "https://service.test/documents/42/view", "(300,-120)", "800", "600",
                   externalId, "1700000000123" }),
            false);
        row("18 external id", golden("18-external-id"), call({ "applyExternalId", rectangleId, externalId }), false);
        row("19 reset", golden("19-shape-reset"), call({ "resetDrawing", strokeId, "1" }), false);
        // Both signs are tried just below one: -0.9 would become -1 with a floor and 0.99 would
        // become 1 with rounding, so (0,0) only fits a cut towards zero.
        row("-0.9 truncated to 0", golden("03-position").replace("10.7", "-0.9").replace("-3.9", "0.99"),
            call({ "applyPosition", textId, "15", "(0,0)" }), true);
    }

    void receiveTable()
    {
        QFETCH(QByteArray, text);
        QFETCH(QString, expected);
        QFETCH(bool, droppedWhileLoading);
        RecordingCanvas canvas;
        CapturingListener listener;
        listener.setWhiteboardCanvas(&canvas);
        MessageCapture log(QtWarningMsg, MessageCapture::PassOn::No);
        listener.onRealTimeCommandReceive(QString::fromUtf8(text));
        // The update, end and reset rows run without a start before them, so this also shows that
        // the listener passes on commands for a drawing it has not seen open.
        QCOMPARE(canvas.calls, QStringList { expected });

        // While the board loads: dropped or applied, never queued for later.
        canvas.clear();
        // The same command goes in a second time, now with a loading board, so each row covers
        // both states.
        canvas.loading = true;
        listener.onRealTimeCommandReceive(QString::fromUtf8(text));
        QCOMPARE(canvas.calls, droppedWhileLoading ? QStringList() : QStringList { expected });
        canvas.loading = false;
        // After loading ends one more command is sent. Exactly one recorded call means that a
        // command dropped a moment ago was not kept back and replayed now.
        canvas.clear();
        listener.onRealTimeCommandReceive(golden("19-shape-reset"));
        QCOMPARE(canvas.calls.size(), 1);
        // Dropping a command while the board loads is normal and leaves no warning.
        QCOMPARE(log.messages(), QStringList());
        // Receiving must not send: an answer to each received command would travel back and forth
        // between hubs.
        QCOMPARE(listener.sent, QStringList());
    }

    // Commands that touch nothing, and what the log says of them.
    void refusedCommands_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("warning");
        // Most rows are this valid command with one thing changed. A replacement that finds
        // nothing leaves the command valid, so the row then fails by reaching the canvas instead
        // of passing unnoticed.
        const QByteArray position = golden("03-position");
        // A missing number read as 0 would turn this into a shape start, so absence has to be told
        // apart from zero.
        QTest::newRow("without action: not action 0")
            << QByteArray(golden("00-shape-start")).replace("\"action\":0,", "") << "Command dropped, no valid \"action\"";
        // The text "3" is not converted to the number 3.
        QTest::newRow("action as text") << QByteArray(position).replace("\"action\":3", "\"action\":\"3\"")
                                        << "Command dropped, no valid \"action\"";
        // An empty warning cell means that the command is dropped without a message.
        QTest::newRow("action 21, unknown: silent") << QByteArray(position).replace("\"action\":3", "\"action\":21") << QString();
        QTest::newRow("action 20: silent") << QByteArray(position).replace("\"action\":3", "\"action\":20") << QString();
        // The comma is removed along with the key so that the rest stays valid JSON; otherwise the
        // row would only test the parser.
        QTest::newRow("without uuid") << QByteArray(position).replace(",\"uuid\":\"" + textId.toUtf8() + "\"", "")
                                      << "Command dropped, no valid \"uuid\"";
        QTest::newRow("without x") << QByteArray(position).replace(",\"x\":10.7", "") << "Command dropped, no valid \"x\"";
        QTest::newRow("without type") << QByteArray(position).replace("\"type\":15,", "") << "Command dropped, no valid \"type\"";
        QTest::newRow("size without height") << QByteArray(golden("07-size")).replace("\"height\":48,", "")
                                             << "Command dropped, no valid \"height\"";
        QTest::newRow("start without colour") << QByteArray(golden("00-shape-start")).replace("\"line-color\":-16776961,", "")
                                              << "Command dropped, no valid \"line-color\"";
        // The text of a single lock is given the action of a multiple one. A lone id where a list
        // is expected is refused, not taken as a list of one.
        QTest::newRow("lock of a selection, one id") << QByteArray(golden("11-lock")).replace("\"action\":11", "\"action\":12")
                                                     << "Command dropped, no valid \"uuid\"";
        // This is well-formed JSON, but the top level must be an object.
        QTest::newRow("a JSON array") << QByteArray("[" + position + "]") << "No json received";
        QTest::newRow("a number") << QByteArray("3") << "No json received";
        QTest::newRow("malformed text") << position.left(position.size() - 4) << "No json received";
        QTest::newRow("empty") << QByteArray() << "No json received";
        // 1e300 is a valid JSON number that no integer type can hold, so the range has to be
        // checked before the value is cut to whole units.
        QTest::newRow("x past the board") << QByteArray(position).replace("10.7", "1e300") << "Command dropped, no valid \"x\"";
        // 1e9 would still fit a 32-bit integer; the limit that refuses it is the board's, not the
        // type's.
        QTest::newRow("size past the board") << QByteArray(golden("07-size")).replace("100.3", "1e9")
                                             << "Command dropped, no valid \"width\"";
        // A scale of 0 would leave the shape without any size, so it counts as invalid and not as
        // a very small shape.
        QTest::newRow("scale 0") << QByteArray(golden("08-transformation")).replace("1.25", "0")
                                 << "Command dropped, no valid \"scale\"";
        // A picture address received from another hub may not name a file on this machine.
        QTest::newRow("picture from a local file")
            << QByteArray(golden("16-image-added")).replace("https://service.test/files/picture.png?sig=a%2Fb", "file:///etc/passwd")
            << "Command dropped, no valid \"url\"";
        // Blank text one byte over the limit gets the length message and not "No json received",
        // so the length is checked before parsing.
        QTest::newRow("too long") << QByteArray(RealTimeCodec::maxCommandBytes + 1, ' ') << "dropped: longer than";
    }

    void refusedCommands()
    {
        QFETCH(QByteArray, text);
        QFETCH(QString, warning);
        RecordingCanvas canvas;
        CapturingListener listener;
        listener.setWhiteboardCanvas(&canvas);
        MessageCapture log(QtWarningMsg, MessageCapture::PassOn::No);
        listener.onRealTimeCommandReceive(QString::fromUtf8(text));
        QCOMPARE(canvas.calls, QStringList());
        // Silence is checked as strictly as a warning is: a row without a warning must leave the
        // log empty.
        if (warning.isEmpty()) {
            QCOMPARE(log.messages(), QStringList());
        } else {
            QCOMPARE(log.messages().size(), 1);
            QVERIFY2(log.contains(warning), qPrintable(log.messages().first()));
            // The message has to name the function, so that a dropped command can be traced in a
            // log.
            QVERIFY(log.messages().first().contains("MoxelAPIRealTimeListener::onRealTimeCommandReceive"));
        }
    }

    // Without a canvas, and after the canvas is gone, commands are logged and lost.
    void withoutCanvas()
    {
        CapturingListener listener;
        MessageCapture log(QtWarningMsg, MessageCapture::PassOn::No);
        listener.onRealTimeCommandReceive(golden("11-lock"));
        QVERIFY(log.contains("No target defined"));
        // The canvas lives on the heap so that it can be destroyed while the listener is still
        // alive.
        auto canvas = std::make_unique<RecordingCanvas>();
        listener.setWhiteboardCanvas(canvas.get());
        listener.onRealTimeCommandReceive(golden("11-lock"));
        QCOMPARE(canvas->calls.size(), 1);
        canvas.reset(); // destroyed without a detach
        log.clear();
        listener.onRealTimeCommandReceive(golden("11-lock"));
        QVERIFY(log.contains("No target defined"));
        // The listener's pointer has become null by itself; a plain pointer would still hold the
        // old address and the command above would have used it.
        QCOMPARE(listener.whiteboardCanvas(), nullptr);
    }

    // A peer that opens drawings and never ends them, or sends endless points, is held within
    // the limits of a stored stroke.
    void remoteDrawingsAreBounded()
    {
        RecordingCanvas canvas;
        CapturingListener listener;
        listener.setWhiteboardCanvas(&canvas);
        MessageCapture log(QtWarningMsg, MessageCapture::PassOn::No);
        const QString start = QString::fromUtf8(golden("00-shape-start"));
        QList<QUuid> ids;
        // At most 256 drawings may be open at once, so of the 257 starts the last one is refused
        // with a single warning.
        for (int i = 0; i < 257; ++i) {
            ids.append(QUuid::createUuid());
            listener.onRealTimeCommandReceive(QString(start).replace(strokeId, ids.last().toString()));
        }
        QCOMPARE(canvas.calls.size(), 256);
        QCOMPARE(log.messages().size(), 1);
        // An ended drawing makes room for another.
        listener.onRealTimeCommandReceive(QString::fromUtf8(golden("02-shape-end")).replace(strokeId, ids.first().toString()));
        listener.onRealTimeCommandReceive(QString(start).replace(strokeId, ids.last().toString()));
        // The 256 starts, one end and the start that was refused before make 258.
        QCOMPARE(canvas.calls.size(), 258);
        QVERIFY(canvas.calls.last().startsWith("startDrawing " + ids.last().toString()));

        canvas.clear();
        log.clear();
        // The second drawing is used because the first one has been ended above.
        const QString point = QString::fromUtf8(golden("01-shape-update")).replace(strokeId, ids.at(1).toString());
        // Ten updates more than the limit are sent. The start already counts as one point, so
        // maxPenPoints - 1 of them pass and 11 are refused, with one warning for all instead of
        // one each.
        for (int i = 0; i < ShapeJson::maxPenPoints + 10; ++i)
            listener.onRealTimeCommandReceive(point);
        QCOMPARE(canvas.calls.size(), ShapeJson::maxPenPoints - 1); // the start was the first point
        QCOMPARE(log.messages().size(), 1);
        // A new board forgets the drawings of the old one.
        listener.setWhiteboardCanvas(&canvas);
        // The same canvas was set again, and even that resets the count: the point refused a
        // moment ago is now passed on.
        canvas.clear();
        listener.onRealTimeCommandReceive(point);
        QCOMPARE(canvas.calls.size(), 1);
    }

    // Starts the canvas refused, and drawings it ended itself (a hub that left, a board switch),
    // hold no place: a stroke after hundreds of them is still drawn.
    void refusedDrawingsHoldNoPlace()
    {
        RecordingCanvas canvas;
        CapturingListener listener;
        listener.setWhiteboardCanvas(&canvas);
        const QString start = QString::fromUtf8(golden("00-shape-start"));
        // The canvas now turns down each start. The 300 attempts exceed the limit of 256, so a
        // listener that counted attempts would stop calling the canvas before the end.
        canvas.opensDrawings = false;
        for (int i = 0; i < 300; ++i)
            listener.onRealTimeCommandReceive(QString(start).replace(strokeId, QUuid::createUuid().toString()));
        QCOMPARE(canvas.calls.size(), 300);
        canvas.opensDrawings = true;
        canvas.clear();
        MessageCapture log(QtWarningMsg, MessageCapture::PassOn::No);
        listener.onRealTimeCommandReceive(start);
        // The start was accepted this time, so its update must follow it to the canvas.
        listener.onRealTimeCommandReceive(golden("01-shape-update"));
        QCOMPARE(canvas.calls.size(), 2);
        QVERIFY(canvas.calls.first().startsWith("startDrawing " + strokeId));
        QVERIFY(log.messages().isEmpty());

        canvas.clear();
        for (int i = 0; i < 300; ++i) {
            listener.onRealTimeCommandReceive(QString(start).replace(strokeId, QUuid::createUuid().toString()));
            // Emptying the set stands for a canvas that ends drawings on its own without telling
            // the listener. No more than 200 are open at a time, so all 300 starts pass only if
            // the listener goes by what the canvas still has open.
            if (canvas.openDrawings.size() == 200)
                canvas.openDrawings.clear();
        }
        QCOMPARE(canvas.calls.size(), 300);
        QVERIFY(log.messages().isEmpty());
    }

    // Items of the cloud service: added once, and an update applied only when it is newer.
    void itemsOfTheCloudService()
    {
        RecordingCanvas canvas;
        CapturingListener listener;
        listener.setWhiteboardCanvas(&canvas);
        MessageCapture log(QtWarningMsg, MessageCapture::PassOn::No);
        // The object carries neither dates nor an external id, so the values checked below come
        // from the arguments: the item id, then the creation and modification dates.
        listener.onCreateItemPersistenceReceive("board", "item-1", 1000, 2000, item(rectangleId));
        QCOMPARE(canvas.calls, QStringList { call({ "addShapeFromModel", rectangleId, "silent", "visible" }) });
        ShapeModel* model = canvas.getShapeModel(QUuid(rectangleId));
        QCOMPARE(model->externalId(), QByteArray("item-1"));
        QCOMPARE(model->creationDate(), 1000.0);
        QCOMPARE(model->modificationDate(), 2000);

        canvas.clear();
        // The service may deliver an item again; one that is already on the canvas is left alone
        // and noted in the log.
        listener.onCreateItemPersistenceReceive("board", "item-1", 1000, 2000, item(rectangleId));
        QCOMPARE(canvas.calls, QStringList());
        QCOMPARE(log.messages().size(), 1);

        log.clear();
        // The stored date is 2000. An older update (1999) and one of equal age (2000) are both
        // skipped without a warning; only 2001 is strictly newer.
        listener.onUpdateItemPersistenceReceive("board", "item-1", 1000, 1999, item(rectangleId));
        listener.onUpdateItemPersistenceReceive("board", "item-1", 1000, 2000, item(rectangleId));
        QCOMPARE(canvas.calls, QStringList());
        listener.onUpdateItemPersistenceReceive("board", "item-1", 1000, 2001, item(rectangleId));
        QCOMPARE(canvas.calls, QStringList { call({ "applyShapeModel", rectangleId }) });
        QCOMPARE(canvas.getShapeModel(QUuid(rectangleId))->modificationDate(), 2001);
        QCOMPARE(log.messages(), QStringList());

        canvas.clear();
        // No item with this id was ever added, and an update does not create one.
        listener.onUpdateItemPersistenceReceive("board", "item-2", 1000, 3000, item(textId));
        QVERIFY(log.contains("Impossible to retrieve item"));
        log.clear();
        // The date 3000 is newer than the stored 2001, so age is not what stops this update; the
        // object cannot be turned into a model.
        listener.onUpdateItemPersistenceReceive("board", "item-1", 1000, 3000, QJsonObject { { "type", "nonsense" } });
        QVERIFY(log.contains("Impossible to retrieve a CanvasModel"));
        log.clear();
        listener.onCreateItemPersistenceReceive("board", "item-3", 1000, 3000, QJsonObject { { "type", 99 } });
        QVERIFY(log.contains("Impossible to retrieve a CanvasModel"));
        // The canvas was last cleared before the three bad items, so this one check covers them
        // all.
        QCOMPARE(canvas.calls, QStringList());
    }
};

TESSARY_TEST_MAIN(TestRealTimeListener, QGuiApplication)
#include "tst_realtimelistener.moc"
