// The live commands' text both ways: every action's bytes (golden files), the same bytes as Qt's
// JSON writer gives, what is read from which text, and text from hostile peers refused before it
// costs anything.
#include "tests/common/TestEnvironment.h"
#include "tests/whiteboard/RealTimeTestSupport.h"
#include "whiteboard/realtime/RealTimeCodec.h"
#include "whiteboard/shapes/ShapeJson.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QRandomGenerator>
#include <QTest>

#include <cmath>
#include <cstring>
#include <limits>

using namespace RealTimeTest;
using Result = RealTimeCodec::Result;

// Checks the codec's two directions against independent references: encoded commands against
// golden files and against the text of Qt's own JSON writer, decoded text against tables of
// expected results. Each data-driven test takes its rows from the slot of the same name ending in
// _data, and those rows carry Result and RealTimeCommand values, which is why both are declared as
// metatypes. The tables are built from the shared golden commands, from short JSON templates with
// one value exchanged, or from a generator with a fixed seed. A refusal is judged by its kind and,
// for malformed commands, by the key named as the reason, so a text refused for the wrong cause
// fails too. Encoding shows refusal by returning empty bytes.
Q_DECLARE_METATYPE(RealTimeCodec::Result)
Q_DECLARE_METATYPE(RealTimeCommand)

namespace {

// Reads the file again on every call, so a file rewritten earlier in the same test is seen with
// its new bytes.
QByteArray golden(const QString& name)
{
    return readWholeFile(dataFolder() + QLatin1Char('/') + name + QStringLiteral(".json"));
}

// QJsonObject keeps its keys sorted and the compact form adds no spaces, so matching this text
// also fixes the order in which the codec writes its keys: action, brush-color, line-color and so
// on.
QByteArray qtText(const RealTimeCommand& command)
{
    return QJsonDocument(qtReference(command)).toJson(QJsonDocument::Compact);
}

// JSON written with single quotes, to keep the samples readable.
QByteArray quoted(const char* text)
{
    // Every single quote is turned into a double one, so a sample can't hold an apostrophe of its
    // own.
    return QByteArray(text).replace('\'', '"');
}

// Lets a test that only looks at the result or the reason leave the command out; the decoder still
// gets a real object to fill.
Result decode(const QByteArray& text, RealTimeCommand* command = nullptr, QByteArray* reason = nullptr)
{
    RealTimeCommand ignored;
    return RealTimeCodec::decode(text, command ? command : &ignored, reason);
}

// A random command of every kind, its values within what a board holds.
class CommandMaker
{
public:
    // The same seed gives the same sequence of commands, so a failing one comes back on the next
    // run. The order of the draws is part of that: another draw added in make() changes the
    // commands that follow.
    explicit CommandMaker(quint32 seed)
        : m_random(seed)
    {
    }

    // Fills every field whatever the action is, then sends the command through the codec once and
    // returns what came back. Fields the action doesn't carry are thereby dropped, and a value
    // that the text can't hold unchanged has already taken its settled form, so a caller can
    // compare a second trip for equality.
    RealTimeCommand make()
    {
        RealTimeCommand c;
        // Actions run from 0 to 19 and types from 0 to 17; 20 and 18 are the first values the
        // decoder refuses, as the decode table shows.
        c.action = RealTimeAction(m_random.bounded(20));
        c.type = m_random.bounded(18);
        if (RealTimeCommand::namesSelection(c.action)) {
            // Draws 0 to 4 ids, so empty selections are made as well, which the decoder accepts.
            for (int i = m_random.bounded(5); i > 0; --i)
                c.ids.append(uuid());
        } else {
            c.uuid = uuid();
        }
        // Positions stay within 1e7 and sizes within 1e8 and not negative, the ranges the decoder
        // accepts.
        c.position = QPointF(number(1e7), number(1e7));
        c.size = QSizeF(std::abs(number(1e8)), std::abs(number(1e8)));
        // Rounding to float and widening again gives the long decimals that the canvas's angles
        // and scales have, such as 30.100000381469727 for 30.1.
        c.rotation = double(float(number(1e6)));
        // Gives 0.001 up to about 999, never 0, which the decoder refuses as a scale.
        c.scale = double(float(0.001 + m_random.bounded(999.0)));
        c.text = text(m_random.bounded(40));
        // Any 32-bit pattern is a valid colour, so about half of them are written as negative
        // numbers.
        c.lineColor = qint32(m_random.generate());
        c.brushColor = qint32(m_random.generate());
        c.lineWidth = m_random.bounded(10001);
        // Percent encoding leaves only ASCII after the host, so whatever characters are drawn, the
        // address keeps its https scheme and its host.
        c.url = QStringLiteral("https://service.test/") + text(8).toHtmlEscaped().toUtf8().toPercentEncoding();
        // Dates stay below 8.64e15 either side of zero. That is less than 2 to the power 53, so
        // each is a whole number that a double holds exactly.
        c.creationTs = qint64(m_random.bounded(8.64e15)) * (m_random.bounded(2) ? 1 : -1);
        // Has 1 to 36 characters, because an empty external id is malformed.
        c.externalId = text(1 + m_random.bounded(36));
        // Only the action's own keys travel.
        RealTimeCommand decoded;
        RealTimeCodec::decode(RealTimeCodec::encode(c), &decoded);
        return decoded;
    }

    // Whole, short, long and random-bit values within the limit, either sign.
    double number(double limit)
    {
        // Each case aims at another form of output: whole numbers, eighths with at most three
        // decimals, doubles with many digits, small values down to about 1e-11 that may need an
        // exponent, and floats widened to double. The limits passed in are themselves exact
        // floats, so rounding in the last case can't carry a value past them.
        double value = 0;
        switch (m_random.bounded(5)) {
        // The cap at 1e9 keeps the conversion to int in range for any larger limit.
        case 0: value = m_random.bounded(int(std::min(limit, 1e9))); break;
        case 1: value = m_random.bounded(100000) / 8.0; break;
        case 2: value = m_random.bounded(limit); break;
        case 3: value = m_random.bounded(1.0) * std::pow(10.0, -m_random.bounded(12)); break;
        default: value = double(float(m_random.bounded(limit))); break;
        }
        return m_random.bounded(2) ? value : -value;
    }

    QString uuid()
    {
        // Four random words give the 16 bytes of the id: the first word whole, the second as two
        // halves, the other two byte by byte.
        quint32 words[4];
        m_random.fillRange(words);
        QUuid id(words[0], ushort(words[1]), ushort(words[1] >> 16), uchar(words[2]), uchar(words[2] >> 8),
                 uchar(words[2] >> 16), uchar(words[2] >> 24), uchar(words[3]), uchar(words[3] >> 8),
                 uchar(words[3] >> 16), uchar(words[3] >> 24));
        // Half of the ids are in capitals, since the decoder accepts either case.
        return m_random.bounded(2) ? id.toString() : id.toString().toUpper();
    }

    QString text(int length)
    {
        // Holds the characters a JSON writer has to treat with care: quote, backslash, the control
        // characters with short escapes and those without, DEL, and characters of two, three and
        // four bytes in UTF-8. The last one is a surrogate pair, so it counts as two entries of
        // the pool and its halves can be picked apart.
        static const QString pool = QString::fromUtf16(u"aZ09 \"\\/\t\n\r\b\f\u0001\u001f\u007f\u00e9\u4f60\u2028\U0001F389");
        QString result;
        for (int i = 0; i < length; ++i) {
            // One more than the pool's size is allowed for; that extra number selects the
            // surrogate branch, which draws from 0xd800 to 0xdfff.
            const int pick = m_random.bounded(pool.size() + 1);
            if (pick == pool.size())
                result.append(QChar(ushort(0xd800 + m_random.bounded(0x800)))); // a lone surrogate
            else
                result.append(pool.at(pick));
        }
        return result;
    }

private:
    QRandomGenerator m_random;
};

} // namespace

// Qt Test runs the private slots as tests, and calls a slot ending in _data first to fill the
// table for its test. The tests share no state besides the golden files, so each can be run alone.
class TestRealTimeCodec : public QObject
{
    Q_OBJECT

private slots:
    // Every action written: the bytes are the golden file's. TESSARY_UPDATE_GOLDEN=1 rewrites the
    // files instead (review the difference before committing it).
    void goldenWrite_data()
    {
        QTest::addColumn<QString>("name");
        const QMap<QString, RealTimeCommand> commands = goldenCommands();
        // A set, because several golden commands may share an action; what counts is that each of
        // the 20 actions has at least one. An action added without a golden command has to be
        // noticed here by raising the number.
        QSet<int> actions;
        for (auto it = commands.cbegin(); it != commands.cend(); ++it) {
            actions.insert(int(it.value().action));
            QTest::newRow(qPrintable(it.key())) << it.key();
        }
        QCOMPARE(actions.size(), 20);
    }

    void goldenWrite()
    {
        QFETCH(QString, name);
        const QByteArray written = RealTimeCodec::encode(goldenCommands().value(name));
        // Any whole number other than 0 turns the rewriting on. The comparison with the golden
        // file then only reads back what was just written, but the one with Qt's writer still
        // tests the codec.
        if (qEnvironmentVariableIntValue("TESSARY_UPDATE_GOLDEN")) {
            // Declared inside the block so that the file is closed, and its bytes are on disk,
            // before golden() reads it below.
            QFile file(dataFolder() + QLatin1Char('/') + name + QStringLiteral(".json"));
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(written);
        }
        QCOMPARE(written, golden(name));
        // What Qt's JSON writer makes of the same values, key by key from the table of actions.
        QCOMPARE(written, qtText(goldenCommands().value(name)));
    }

    // Every golden file reads back to its command, which writes the same bytes again.
    void goldenReadBack_data()
    {
        QTest::addColumn<QString>("name");
        const QStringList files = QDir(dataFolder()).entryList({ "*.json" }, QDir::Files, QDir::Name);
        // Together with goldenWrite, which needs a file for every command, equal counts mean that
        // no stray file is left without its command.
        QCOMPARE(files.size(), goldenCommands().size());
        for (const QString& file : files)
            QTest::newRow(qPrintable(file)) << QFileInfo(file).completeBaseName();
    }

    void goldenReadBack()
    {
        QFETCH(QString, name);
        const QByteArray text = golden(name);
        RealTimeCommand read;
        QCOMPARE(RealTimeCodec::decode(text, &read), Result::Decoded);
        QVERIFY(read == goldenCommands().value(name));
        // The bytes are compared as well as the command, so a difference that equality of commands
        // might not show still fails.
        QCOMPARE(RealTimeCodec::encode(read), text);
        // Through the text the socket.io client hands over.
        RealTimeCommand fromText;
        QCOMPARE(RealTimeCodec::decode(QString::fromUtf8(text), &fromText), Result::Decoded);
        QVERIFY(fromText == read);
    }

    void workedValues()
    {
        // These texts are spelled out here rather than read from a helper, so a golden file
        // rewritten with wrong content is still caught.
        QCOMPARE(golden("03-position"), quoted("{'action':3,'type':15,'uuid':'{2b7c1f04-5d6e-4f70-8a91-b2c3d4e5f607}','x':10.7,'y':-3.9}"));
        // The line colour -16776961 is 0xFF0000FF taken as a signed 32-bit number; colours travel
        // in that signed form.
        QCOMPARE(golden("00-shape-start"),
                 quoted("{'action':0,'brush-color':0,'line-color':-16776961,'line-width':4,'type':1,"
                        "'uuid':'{7d0e0a52-3f1b-4c58-9b1e-1c2d3e4f5a60}','x':120.5,'y':340.25}"));
        // Angles are the canvas's floats widened: 30.1 as the double nearest the float nearest it.
        QVERIFY(golden("08-transformation").contains("\"rotate\":30.100000381469727,\"scale\":1.25,"));
        QVERIFY(golden("12-lock-multiple").startsWith(quoted("{'action':12,'uuid':['{11111111-2222-4333-8444-555555555555}',")));
        QVERIFY(golden("16-image-added").contains("\"creationTs\":1700000000123,\"external-uuid\":"));
    }

    // Random commands of every action: written as Qt's writer writes them, and read back exactly.
    void randomCommandsRoundTrip()
    {
        CommandMaker maker(20240611);
        // The text is compared with Qt's before it is read back, so an error made alike in writing
        // and reading can't cancel itself out.
        for (int i = 0; i < 5000; ++i) {
            const RealTimeCommand command = maker.make();
            const QByteArray text = RealTimeCodec::encode(command);
            QCOMPARE(text, qtText(command));
            RealTimeCommand read;
            QByteArray reason;
            QCOMPARE(RealTimeCodec::decode(text, &read, &reason), Result::Decoded);
            // The message is the command's text, which is enough to repeat the failure without the
            // generator.
            QVERIFY2(read == command, text.constData());
        }
    }

    // Numbers of every size written as Qt's writer writes them: whole ones without a fraction,
    // the others in their shortest exact form, both zeros as 0.
    void numbersAsQtWritesThem()
    {
        QRandomGenerator random(7);
        // The fixed values sit where a number writer changes its method. 9223372036854775808 is 2
        // to the power 63, just too large for a signed 64-bit integer, and 9223372036854774784 is
        // the nearest double below it. 9007199254740993 can't be held by a double and is stored as
        // 9007199254740992. 5e-324 is the smallest positive double.
        QVector<double> values = { 0.0, -0.0, 1e15 - 1, 1e15, 1e16, 1e19, 1e20, 9223372036854775808.0, -9223372036854775808.0, 9223372036854774784.0, 1e21 / 3, 1e-5, 1.234e-5, 0.0001,
                                   5e-324, std::numeric_limits<double>::max(), -std::numeric_limits<double>::max(),
                                   9007199254740993.0, 123456789012.5 };
        for (int i = 0; i < 20000; ++i) {
            // Random bits read as a double reach every exponent evenly, which drawing from a range
            // would not. Patterns that are infinite or no number are left out, since those are
            // refused in writing.
            quint64 bits = random.generate64();
            double value = 0;
            std::memcpy(&value, &bits, sizeof value);
            if (std::isfinite(value))
                values.append(value);
            // Whole numbers of up to 17 digits, then values in the range of real positions, then
            // whole numbers at or just below one to three times a power of two, up to 2 to the
            // power 69, where a conversion through integers would overflow.
            values.append(std::round(random.bounded(1.0) * std::pow(10.0, random.bounded(18))));
            values.append(random.bounded(2.0e7) - 1e7);
            values.append(std::ldexp(1.0, random.bounded(70)) * (1 + random.bounded(3)) - random.bounded(3));
        }
        for (double value : values) {
            // The function needs its namespace here, because the variable being declared already
            // hides the name. Only the writing is compared: many of these values lie past 1e7,
            // which encoding lets through and decoding refuses as a position.
            const RealTimeCommand command = withPosition(RealTimeTest::command(RealTimeAction::Position, textId, 15), value, -value);
            QCOMPARE(RealTimeCodec::encode(command), qtText(command));
        }
    }

    // What each text reads as.
    void decodeTable_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<Result>("result");
        QTest::addColumn<QByteArray>("reason");

        const QByteArray id = textId.toUtf8();
        // The text before the first comma, {"action":3, is 11 characters long. Rows that use
        // mid(11) put another beginning in its place, and rows that use mid(1) drop only the brace
        // to put further keys in front.
        const auto position = [&](const char* x, const char* y) {
            return "{\"action\":3,\"type\":15,\"uuid\":\"" + id + "\",\"x\":" + x + ",\"y\":" + y + "}";
        };
        QTest::newRow("position") << position("10.7", "-3.9") << Result::Decoded << QByteArray();
        QTest::newRow("action 3.0 is 3") << ("{\"action\":3.0" + position("1", "2").mid(11)) << Result::Decoded << QByteArray();
        QTest::newRow("without action, not action 0")
            << ("{\"line-color\":1,\"line-width\":1,\"brush-color\":1" + position("1", "2").mid(11)) << Result::Malformed
            << QByteArray("action");
        QTest::newRow("action as text") << ("{\"action\":\"3\"" + position("1", "2").mid(11)) << Result::Malformed << QByteArray("action");
        QTest::newRow("action 3.5") << ("{\"action\":3.5" + position("1", "2").mid(11)) << Result::Malformed << QByteArray("action");
        QTest::newRow("action null") << ("{\"action\":null" + position("1", "2").mid(11)) << Result::Malformed << QByteArray("action");
        // With no other key present the result is still an unknown action, not a malformed one, so
        // the action is judged before the keys it would need.
        QTest::newRow("action 20") << quoted("{'action':20}") << Result::UnknownAction << QByteArray();
        QTest::newRow("action 21") << ("{\"action\":21" + position("1", "2").mid(11)) << Result::UnknownAction << QByteArray();
        QTest::newRow("action -1") << quoted("{'action':-1}") << Result::UnknownAction << QByteArray();
        // A whole number far too large for an int: it must be unknown, not wrap round to some
        // valid action.
        QTest::newRow("action 1e30") << quoted("{'action':1e30}") << Result::UnknownAction << QByteArray();
        QTest::newRow("array") << quoted("[{'action':3}]") << Result::NotAnObject << QByteArray();
        QTest::newRow("number") << QByteArray("3") << Result::NotAnObject << QByteArray();
        QTest::newRow("string") << QByteArray("\"{}\"") << Result::NotAnObject << QByteArray();
        QTest::newRow("empty") << QByteArray() << Result::NotAnObject << QByteArray();
        QTest::newRow("cut short") << position("1", "2").chopped(3) << Result::NotAnObject << QByteArray();
        QTest::newRow("text after the object") << position("1", "2") + "{}" << Result::NotAnObject << QByteArray();
        QTest::newRow("single quotes") << QByteArray("{'action':3}") << Result::NotAnObject << QByteArray();
        // The backslash is dropped and the key reads as x. Were it read otherwise, x would be
        // missing and the command malformed.
        QTest::newRow("unknown escape kept as Qt read it") << position("1", "2").replace("\"x\"", "\"\\x\"") << Result::Decoded
                                                           << QByteArray();
        QTest::newRow("bad unicode escape") << position("1", "2").replace("\"type\"", "\"\\u12\"") << Result::NotAnObject
                                            << QByteArray();
        QTest::newRow("escaped key") << position("1", "2").replace("\"action\"", "\"\\u0061ction\"") << Result::Decoded
                                     << QByteArray();
        QTest::newRow("unknown keys of any kind") << "{\"seq\":[1,{\"a\":null}],\"z\":true," + position("1", "2").mid(1) << Result::Decoded
                                                  << QByteArray();
        // The first x, 1e9, is past the limit and the second, 5, is not. The command decodes, so
        // the limit applies to the value that counts in the end.
        QTest::newRow("repeated key, the last counts") << position("1e9", "2").replace("\"y\"", "\"x\":5,\"y\"") << Result::Decoded
                                                       << QByteArray();
        QTest::newRow("naming its hub and board") << "{\"board\":\"b\",\"hub\":\"h\"," + position("1", "2").mid(1) << Result::Decoded
                                                   << QByteArray();
        QTest::newRow("hub as a number") << "{\"hub\":7," + position("1", "2").mid(1) << Result::Malformed << QByteArray("hub");
        QTest::newRow("board as an object") << "{\"board\":{}," + position("1", "2").mid(1) << Result::Malformed
                                            << QByteArray("board");
        QTest::newRow("hub longer than an id") << "{\"hub\":\"" + QByteArray(300, 'h') + "\"," + position("1", "2").mid(1)
                                               << Result::Malformed << QByteArray("hub");
        QTest::newRow("uuid array for one shape") << position("1", "2").replace("\"" + id + "\"", "[\"" + id + "\"]")
                                                  << Result::Malformed << QByteArray("uuid");
        // Both braces are taken away, which leaves 36 characters instead of the 38 that an id has.
        QTest::newRow("uuid unbraced") << position("1", "2").replace("{2b7c", "2b7c").replace("07}", "07") << Result::Malformed
                                       << QByteArray("uuid");
        QTest::newRow("uuid not hexadecimal") << position("1", "2").replace("2b7c", "2g7c") << Result::Malformed << QByteArray("uuid");
        QTest::newRow("uuid empty") << position("1", "2").replace(id, "") << Result::Malformed << QByteArray("uuid");
        QTest::newRow("uuid in capitals") << position("1", "2").replace("2b7c1f04", "2B7C1F04") << Result::Decoded << QByteArray();
        QTest::newRow("uuid escaped") << position("1", "2").replace("{2b7c", "\\u007b2b7c") << Result::Decoded << QByteArray();
        QTest::newRow("uuid with a character more") << position("1", "2").replace("07}", "07a}") << Result::Malformed
                                                    << QByteArray("uuid");
        QTest::newRow("selection as one string") << quoted("{'action':12,'uuid':'{11111111-2222-4333-8444-555555555555}'}")
                                                 << Result::Malformed << QByteArray("uuid");
        QTest::newRow("selection with a number") << quoted("{'action':12,'uuid':['{11111111-2222-4333-8444-555555555555}',1]}")
                                                 << Result::Malformed << QByteArray("uuid");
        QTest::newRow("empty selection") << quoted("{'action':14,'uuid':[]}") << Result::Decoded << QByteArray();
        QTest::newRow("x at the limit") << position("1e7", "-1e7") << Result::Decoded << QByteArray();
        QTest::newRow("x past the limit") << position("10000000.5", "0") << Result::Malformed << QByteArray("x");
        QTest::newRow("y past the limit") << position("0", "-10000001") << Result::Malformed << QByteArray("y");
        QTest::newRow("x as text") << position("\"1\"", "2") << Result::Malformed << QByteArray("x");
        QTest::newRow("type 18") << position("1", "2").replace("\"type\":15", "\"type\":18") << Result::Malformed << QByteArray("type");
        QTest::newRow("type -1") << position("1", "2").replace("\"type\":15", "\"type\":-1") << Result::Malformed << QByteArray("type");
        QTest::newRow("type 1.5") << position("1", "2").replace("\"type\":15", "\"type\":1.5") << Result::Malformed << QByteArray("type");
        // A step is the difference of two positions: from -1e7 to 1e7 it is 2e7, so its limit is
        // twice that of a position.
        QTest::newRow("drag step of twice the limit")
            << quoted("{'action':4,'type':11,'uuid':[],'x':2e7,'y':-2e7}") << Result::Decoded << QByteArray();
        QTest::newRow("drag step beyond") << quoted("{'action':4,'type':11,'uuid':[],'x':2.1e7,'y':0}") << Result::Malformed
                                          << QByteArray("x");

        // Capital letters mark the places to fill in; they occur nowhere else in these templates,
        // so replace() touches only them. Each row works on a copy because replace() changes the
        // array it is called on.
        const QByteArray size = "{\"action\":7,\"type\":15,\"uuid\":\"" + id + "\",\"width\":W,\"height\":48}";
        QTest::newRow("width 0") << QByteArray(size).replace("W", "0") << Result::Decoded << QByteArray();
        QTest::newRow("width 1e8") << QByteArray(size).replace("W", "1e8") << Result::Decoded << QByteArray();
        QTest::newRow("width negative") << QByteArray(size).replace("W", "-1") << Result::Malformed << QByteArray("width");
        QTest::newRow("width 1e300") << QByteArray(size).replace("W", "1e300") << Result::Malformed << QByteArray("width");

        const QByteArray pinch = "{\"action\":8,\"rotate\":R,\"scale\":S,\"type\":2,\"uuid\":\"" + id + "\"}";
        QTest::newRow("scale at its limits") << QByteArray(pinch).replace("R", "-1e6").replace("S", "0.001") << Result::Decoded
                                             << QByteArray();
        // The limits of the scale are 0.001, which is included, and somewhere below 1000.5; zero
        // is refused though a width of zero is not.
        QTest::newRow("scale 0") << QByteArray(pinch).replace("R", "0").replace("S", "0") << Result::Malformed << QByteArray("scale");
        QTest::newRow("scale 1000.5") << QByteArray(pinch).replace("R", "0").replace("S", "1000.5") << Result::Malformed
                                      << QByteArray("scale");
        QTest::newRow("rotation past 1e6") << QByteArray(pinch).replace("R", "1000000.5").replace("S", "1") << Result::Malformed
                                           << QByteArray("rotate");

        const QByteArray start = "{\"action\":0,\"brush-color\":B,\"line-color\":-1,\"line-width\":W,\"type\":1,\"uuid\":\"" + id
                                 + "\",\"x\":1,\"y\":2}";
        QTest::newRow("colour at the int limits") << QByteArray(start).replace("B", "-2147483648").replace("W", "2")
                                                  << Result::Decoded << QByteArray();
        // 4294967295 is the unsigned form of -1. It is refused rather than wrapped, so a colour
        // has just one way to be written.
        QTest::newRow("colour beyond 32 bits") << QByteArray(start).replace("B", "4294967295").replace("W", "2") << Result::Malformed
                                               << QByteArray("brush-color");
        QTest::newRow("colour with a fraction") << QByteArray(start).replace("B", "1.5").replace("W", "2") << Result::Malformed
                                                << QByteArray("brush-color");
        // A width that doesn't fit an int is malformed, while one that fits but is too large is
        // lowered, as lineWidthLoweredAsTheShapeReaderDoes shows with 123456.
        QTest::newRow("line width beyond int") << QByteArray(start).replace("B", "0").replace("W", "1e12") << Result::Malformed
                                               << QByteArray("line-width");

        const QByteArray image = "{\"action\":16,\"creationTs\":%T,\"external-uuid\":\"e1\",\"height\":1,\"url\":\"%U\",\"uuid\":\""
                                 + id + "\",\"width\":1,\"x\":0,\"y\":0}";
        // The scheme and the host decide: only http and https with a host are accepted, so a
        // command from a peer can't make a board open a local file or a built-in resource.
        const auto picture = [&](const char* t, const char* u) { return QByteArray(image).replace("%T", t).replace("%U", u); };
        QTest::newRow("picture over https") << picture("1700000000000", "https://a.test/p.png") << Result::Decoded << QByteArray();
        QTest::newRow("picture over http") << picture("0", "http://a.test/p.png") << Result::Decoded << QByteArray();
        QTest::newRow("picture from a local file") << picture("0", "file:///etc/passwd") << Result::Malformed << QByteArray("url");
        QTest::newRow("picture from a path") << picture("0", "/etc/passwd") << Result::Malformed << QByteArray("url");
        QTest::newRow("picture from qrc") << picture("0", "qrc:/main-hub.qml") << Result::Malformed << QByteArray("url");
        QTest::newRow("picture without host") << picture("0", "https:///p.png") << Result::Malformed << QByteArray("url");
        // One more than 8.64e15, and still exact as a double, so the row tests the limit itself
        // and not a rounding.
        QTest::newRow("creation date past the limit") << picture("8640000000000001", "https://a.test/p.png") << Result::Malformed
                                                      << QByteArray("creationTs");
        QTest::newRow("empty external id") << picture("0", "https://a.test/p.png").replace("\"e1\"", "\"\"") << Result::Malformed
                                           << QByteArray("external-uuid");
    }

    void decodeTable()
    {
        QFETCH(QByteArray, text);
        QFETCH(Result, result);
        QFETCH(QByteArray, reason);
        QByteArray why;
        // The reason starts out empty and is expected to stay so for every result but Malformed.
        QCOMPARE(decode(text, nullptr, &why), result);
        QCOMPARE(why, reason);
    }

    // Every key an action carries, missing or of another kind, makes the command malformed, with
    // that key named; so does the hub or board a command names, of another kind.
    void everyKeyIsNeeded_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QByteArray>("key");
        const QMap<QString, RealTimeCommand> commands = goldenCommands();
        for (auto it = commands.cbegin(); it != commands.cend(); ++it) {
            // Starting from the golden text gives a command valid in all its keys. With just one
            // of them changed per row, the key named in the reason can only be that one.
            const QJsonObject object = QJsonDocument::fromJson(golden(it.key())).object();
            for (const QString& key : object.keys()) {
                // The action decides which keys are needed, so its own faults are covered in the
                // decode table instead.
                if (key == QLatin1String("action"))
                    continue;
                // Who sent it and for which board may be left out (a hub that does not say).
                if (key != QLatin1String("hub") && key != QLatin1String("board")) {
                    QJsonObject missing = object;
                    missing.remove(key);
                    QTest::addRow("%s without %s", qPrintable(it.key()), qPrintable(key))
                        << QJsonDocument(missing).toJson(QJsonDocument::Compact) << key.toUtf8();
                }
                QJsonObject otherKind = object;
                const QJsonValue value = object.value(key);
                // A string becomes a number, a list becomes a single id, and a number becomes the
                // text "1". The last two hold content that would be valid in the right kind, so a
                // reader that converts between kinds is caught.
                otherKind.insert(key, value.isString() ? QJsonValue(1) : value.isArray() ? QJsonValue(textId) : QJsonValue("1"));
                QTest::addRow("%s with %s of another kind", qPrintable(it.key()), qPrintable(key))
                    << QJsonDocument(otherKind).toJson(QJsonDocument::Compact) << key.toUtf8();
                // Null is not the same as absent: this row is made for hub and board as well,
                // which may be left out but not be null.
                QJsonObject null = object;
                null.insert(key, QJsonValue::Null);
                QTest::addRow("%s with %s null", qPrintable(it.key()), qPrintable(key))
                    << QJsonDocument(null).toJson(QJsonDocument::Compact) << key.toUtf8();
            }
        }
    }

    void everyKeyIsNeeded()
    {
        QFETCH(QByteArray, text);
        QFETCH(QByteArray, key);
        QByteArray reason;
        QCOMPARE(decode(text, nullptr, &reason), Result::Malformed);
        QCOMPARE(reason, key);
    }

    void lineWidthLoweredAsTheShapeReaderDoes()
    {
        RealTimeCommand read;
        QCOMPARE(decode("{\"action\":0,\"brush-color\":0,\"line-color\":0,\"line-width\":123456,\"type\":1,\"uuid\":\""
                        + strokeId.toUtf8() + "\",\"x\":0,\"y\":0}", &read),
                 Result::Decoded);
        // The width is lowered to the limit and the command still accepted, so a live stroke gets
        // the same width as one read through ShapeJson.
        QCOMPARE(read.lineWidth, ShapeJson::maxLineWidth);
    }

    // Text no writer makes, or made to hurt: refused whole, never read as some command.
    void hostile_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<Result>("result");
        // Left open after the id, so that each row adds its own keys and the closing brace.
        const QByteArray head = "{\"action\":1,\"type\":1,\"uuid\":\"" + strokeId.toUtf8() + "\",";
        QTest::newRow("NaN") << head + "\"x\":NaN,\"y\":0}" << Result::NotAnObject;
        QTest::newRow("Infinity") << head + "\"x\":Infinity,\"y\":0}" << Result::NotAnObject;
        QTest::newRow("-inf") << head + "\"x\":-inf,\"y\":0}" << Result::NotAnObject;
        // 1e400 is too large for a double and 1e-400 too small to be told from zero. Both are
        // refused as text, whereas a finite number out of range, such as 1e308 below, is read and
        // then found malformed.
        QTest::newRow("1e400") << head + "\"x\":1e400,\"y\":0}" << Result::NotAnObject;
        QTest::newRow("1e-400") << head + "\"x\":1e-400,\"y\":0}" << Result::NotAnObject;
        QTest::newRow("huge size") << "{\"action\":7,\"height\":1e308,\"type\":15,\"uuid\":\"" + textId.toUtf8() + "\",\"width\":1e308}"
                                   << Result::Malformed;
        QTest::newRow("huge position") << head + "\"x\":1.7976931348623157e308,\"y\":1.7976931348623157e308}" << Result::Malformed;

        // The pairs and their commas come to 5,999,999 bytes. The key is not one the action
        // carries, but unknown keys are skipped only in texts short enough to be read at all.
        QByteArray points = head + "\"x\":0,\"y\":0,\"points\":[";
        for (int i = 0; i < 1000000; ++i)
            points += i ? ",[1,2]" : "[1,2]";
        QTest::newRow("1,000,000 points") << points + "]}" << Result::TooLong;

        QByteArray ids = "{\"action\":12,\"uuid\":[";
        // Each id takes 41 bytes with its quotes and comma, about 410,000 in all.
        for (int i = 0; i < 10000; ++i)
            ids += (i ? ",\"" : "\"") + strokeId.toUtf8() + "\"";
        QTest::newRow("10,000 ids") << ids + "]}" << Result::TooLong;

        // The three nesting rows fix the depth between 60, which is skipped as an unknown value,
        // and 100, which is refused. The deepest row would use up the stack of a reader that
        // recursed without a limit.
        QTest::newRow("nested 100 deep") << head + "\"x\":0,\"y\":0,\"z\":" + QByteArray(100, '[') + QByteArray(100, ']') + "}"
                                         << Result::NotAnObject;
        QTest::newRow("nested 100,000 deep") << head + "\"z\":" + QByteArray(100000, '[') + QByteArray(100000, ']') + "}"
                                             << Result::NotAnObject;
        QTest::newRow("nested 60 deep, left alone") << head + "\"x\":0,\"y\":0,\"z\":" + QByteArray(60, '[') + QByteArray(60, ']') + "}"
                                                    << Result::Decoded;
        // The padding alone is as long as a whole command may be, so the keys around it put the
        // text over the limit.
        QTest::newRow("just over the size limit")
            << head + "\"x\":0,\"y\":0,\"pad\":\"" + QByteArray(RealTimeCodec::maxCommandBytes, 'a') + "\"}" << Result::TooLong;
        // Everything but the letters takes 81 bytes, so this text is exactly at the limit, which
        // is therefore included.
        QTest::newRow("text to the size limit")
            << "{\"action\":10,\"text\":\"" + QByteArray(RealTimeCodec::maxCommandBytes - 81, 'a') + "\",\"type\":15,\"uuid\":\""
                   + textId.toUtf8() + "\"}"
            << Result::Decoded;
        // The fault lies in the value of an unknown key, here and in the next row: values that are
        // skipped must still be valid JSON and valid UTF-8.
        QTest::newRow("raw control character") << head + "\"x\":0,\"y\":0,\"z\":\"a\x01\"}" << Result::NotAnObject;
        QTest::newRow("invalid UTF-8") << head + "\"x\":0,\"y\":0,\"z\":\"\xff\xfe\"}" << Result::NotAnObject;
        QTest::newRow("NUL inside") << head + QByteArray("\"x\":0,\0\"y\":0}", 15) << Result::NotAnObject;
    }

    void hostile()
    {
        QFETCH(QByteArray, text);
        QFETCH(Result, result);
        QCOMPARE(decode(text), result);
    }

    // An oversized command costs nothing: it is refused by its length before it is converted or
    // read (a thousand reads of these would take minutes).
    void oversizedCommandsAreRefusedAtOnce()
    {
        // Each is 16,777,216 characters long. Reading the bytes even once per round would mean
        // going through nearly 17 GB, and the text would have to be converted to UTF-8 besides, so
        // the time limit of one second for 2,000 refusals leaves room only for a check of the
        // length.
        const QByteArray bytes(16 << 20, '[');
        const QString text(16 << 20, QLatin1Char('['));
        QElapsedTimer timer;
        timer.start();
        for (int i = 0; i < 1000; ++i) {
            QCOMPARE(decode(bytes), Result::TooLong);
            RealTimeCommand command;
            QCOMPARE(RealTimeCodec::decode(text, &command), Result::TooLong);
        }
        QVERIFY(timer.elapsed() < 1000);
    }

    // Nothing is written that the transport would refuse to carry, nor a number that is no number.
    void writingStaysWithinTheLimit_data()
    {
        QTest::addColumn<RealTimeCommand>("command");
        QTest::addColumn<bool>("written");
        const int limit = RealTimeCodec::maxCommandBytes;
        const auto text = [](const QString& content) {
            RealTimeCommand c = command(RealTimeAction::Text, textId, MoxelTypes::Text);
            c.text = content;
            return c;
        };
        // The text's key, the other keys and the quotes take 81 bytes.
        QTest::newRow("text that fits") << text(QString(limit - 81, QLatin1Char('a'))) << true;
        // One letter more than the row above, which gives limit + 1 bytes.
        QTest::newRow("text a byte too long") << text(QString(limit - 80, QLatin1Char('a'))) << false;
        // The characters are fewer than the limit, but at three bytes each they fill it, and the
        // other 81 bytes go over. The size is counted in bytes of UTF-8, not in characters.
        QTest::newRow("text of three-byte characters") << text(QString(limit / 3, QChar(0x4f60))) << false;
        QTest::newRow("text of escapes") << text(QString(limit / 5, QChar(0x01))) << false;
        QTest::newRow("text of a million characters") << text(QString(1000000, QLatin1Char('a'))) << false;
        RealTimeCommand many = RealTimeCommand::make(RealTimeAction::LockMultiple);
        for (int i = 0; i < 10000; ++i)
            many.ids.append(strokeId);
        QTest::newRow("10,000 ids") << many << false;
        // JSON has no form for these numbers, so the whole command is refused; writing null in
        // their place would only give a text that the decoder calls malformed.
        QTest::newRow("x not a number") << withPosition(command(RealTimeAction::Position, textId, 15), std::nan(""), 0) << false;
        QTest::newRow("y infinite") << withPosition(command(RealTimeAction::Position, textId, 15), 0, HUGE_VAL) << false;
        RealTimeCommand pinch = transformation(RealTimeAction::Transformation, 0, std::numeric_limits<float>::infinity());
        QTest::newRow("scale infinite") << pinch << false;
        // The first number past the known actions, 0 to 19: there is no set of keys to write for
        // it.
        QTest::newRow("action 20") << RealTimeCommand::make(RealTimeAction(20), textId) << false;
    }

    void writingStaysWithinTheLimit()
    {
        QFETCH(RealTimeCommand, command);
        QFETCH(bool, written);
        const QByteArray text = RealTimeCodec::encode(command);
        // Empty bytes are the only sign of a refusal, so a caller has to check for them before
        // sending.
        QCOMPARE(!text.isEmpty(), written);
        QVERIFY(text.size() <= RealTimeCodec::maxCommandBytes);
        // What is written must also be accepted by the reader, so the two size limits can't drift
        // apart unnoticed.
        if (written)
            QCOMPARE(decode(text), Result::Decoded);
    }
};

// A core application is enough, as nothing here opens a window. The moc include has to come after
// the class, because a class with Q_OBJECT that is declared in a source file needs its meta-object
// code in the same file.
TESSARY_TEST_MAIN(TestRealTimeCodec, QCoreApplication)
#include "tst_realtimecodec.moc"
