// The wire forms of the socket.io client (Engine.IO v4 and socket.io v5 text packets) and the
// reconnection waits.

#include "socketio/Backoff.h"
#include "socketio/Packet.h"
#include "tests/common/TestEnvironment.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QRandomGenerator>
#include <QTest>

using namespace socketio;

// Checks the packet codec and the reconnection waits as plain functions and objects, with no
// server, socket or thread. The codec has two layers: an engine frame is one type digit and its
// data, and the data of a message frame is the text of a socket.io packet, which has its own type,
// namespace, id and payload. Tables of wire texts go through the decoder and back through the
// encoder, or must be refused with a given reason. A test with random damage covers what the
// tables leave out, and the backoff tests use fixed seeds, so a failure can be repeated.
Q_DECLARE_METATYPE(socketio::PacketType)

namespace {

// Wraps the text in an array because QJsonDocument holds an array or an object at the top; the
// value is then taken out again. Text that does not parse ends up as an Undefined value.
QJsonValue json(const char* text)
{
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray("[") + text + "]");
    return document.array().first();
}

} // namespace

class TestSocketIoPacket : public QObject
{
    Q_OBJECT

private slots:
    void packetsRoundTrip_data()
    {
        QTest::addColumn<QString>("wire");
        QTest::addColumn<socketio::PacketType>("type");
        QTest::addColumn<QString>("nsp");
        QTest::addColumn<qint64>("id");
        QTest::addColumn<QJsonValue>("data");

        // Undefined stands for "no payload" and differs from a JSON null. An id of -1 likewise
        // means that the packet carries none.
        const QJsonValue none(QJsonValue::Undefined);
        // The main namespace "/" is left out on the wire, while others are written with a comma
        // after them.
        QTest::newRow("connect to the main namespace") << "0" << PacketType::Connect << "/" << qint64(-1) << none;
        QTest::newRow("connect to /hub") << "0/hub," << PacketType::Connect << "/hub" << qint64(-1) << none;
        QTest::newRow("connect with auth")
            << "0/hub,{\"token\":\"abc\"}" << PacketType::Connect << "/hub" << qint64(-1) << json("{\"token\":\"abc\"}");
        QTest::newRow("connect answer") << "0/hub,{\"sid\":\"x1\"}" << PacketType::Connect << "/hub" << qint64(-1)
                                        << json("{\"sid\":\"x1\"}");
        QTest::newRow("disconnect") << "1/hub," << PacketType::Disconnect << "/hub" << qint64(-1) << none;
        QTest::newRow("event with a text")
            << "2/hub,[\"realtime-command\",\"{\\\"action\\\":1}\"]" << PacketType::Event << "/hub" << qint64(-1)
            << json("[\"realtime-command\",\"{\\\"action\\\":1}\"]");
        // The keys stand in alphabetical order because QJsonObject keeps them sorted. With another
        // order the packet would decode correctly but not encode back to the same text.
        QTest::newRow("event with an object")
            << "2/hub,[\"connect-to-room\",{\"boardUuid\":\"b\",\"workspaceUuid\":\"w\"}]" << PacketType::Event << "/hub"
            << qint64(-1) << json("[\"connect-to-room\",{\"boardUuid\":\"b\",\"workspaceUuid\":\"w\"}]");
        QTest::newRow("event in the main namespace")
            << "2[\"hello\",1,null,true]" << PacketType::Event << "/" << qint64(-1) << json("[\"hello\",1,null,true]");
        // Reads as type 2, namespace /hub, id 12, then the payload: the digits between the comma
        // and the bracket are the id.
        QTest::newRow("event asking for an acknowledgement")
            << "2/hub,12[\"ask\"]" << PacketType::Event << "/hub" << qint64(12) << json("[\"ask\"]");
        QTest::newRow("acknowledgement") << "3/hub,7[\"done\"]" << PacketType::Ack << "/hub" << qint64(7)
                                         << json("[\"done\"]");
        QTest::newRow("connect error") << "4/hub,{\"message\":\"Not authorized\"}" << PacketType::ConnectError << "/hub"
                                       << qint64(-1) << json("{\"message\":\"Not authorized\"}");
        QTest::newRow("non-ASCII text, as UTF-8 on the wire")
            << QString::fromUtf8("2/hub,[\"t\",\"Grüße ✏️ 𝄞 שלום\"]") << PacketType::Event << "/hub" << qint64(-1)
            << QJsonValue(QJsonArray { "t", QString::fromUtf8("Grüße ✏️ 𝄞 שלום") });
    }

    void packetsRoundTrip()
    {
        QFETCH(QString, wire);
        QFETCH(socketio::PacketType, type);
        QFETCH(QString, nsp);
        QFETCH(qint64, id);
        QFETCH(QJsonValue, data);

        QString error;
        const std::optional<Packet> packet = decodePacket(wire, &error);
        QVERIFY2(packet, qPrintable(error));
        QCOMPARE(packet->type, type);
        QCOMPARE(packet->nsp, nsp);
        QCOMPARE(packet->id, id);
        QCOMPARE(packet->data, data);
        // Compares the exact text, so the wire forms in the table must be compact, without spaces
        // between JSON tokens.
        QCOMPARE(encodePacket(*packet), wire);
    }

    void hostilePacketsAreRefused_data()
    {
        QTest::addColumn<QString>("wire");
        QTest::addColumn<QString>("reason");

        QTest::newRow("empty") << "" << "empty packet";
        QTest::newRow("unknown type") << "9/hub,[\"x\"]" << "unknown packet type";
        QTest::newRow("not a digit") << "x" << "unknown packet type";
        // Type 5 is a binary event, and "1-" announces one attachment. It is refused by its type,
        // whatever the payload looks like.
        QTest::newRow("binary event") << "51-/hub,[\"x\",{\"_placeholder\":true,\"num\":0}]"
                                      << "binary packets are not supported";
        QTest::newRow("binary acknowledgement") << "61-/hub,3[{\"_placeholder\":true,\"num\":0}]"
                                                << "binary packets are not supported";
        QTest::newRow("cut JSON") << "2/hub,[\"realtime-command\",\"abc" << "payload is not JSON";
        // Either array would be fine alone; the payload has to be one JSON value up to the end of
        // the text.
        QTest::newRow("two JSON values") << "2/hub,[\"a\"][\"b\"]" << "payload is not JSON";
        QTest::newRow("event as an object") << "2/hub,{\"event\":\"x\"}" << "event without a name";
        // The same form without payload is valid for a connect or disconnect, but an event needs
        // an array that begins with its name.
        QTest::newRow("event without arguments") << "2/hub," << "event without a name";
        QTest::newRow("empty event array") << "2/hub,[]" << "event without a name";
        QTest::newRow("event name a number") << "2/hub,[42,\"x\"]" << "event without a name";
        QTest::newRow("acknowledgement without an id") << "3/hub,[\"x\"]" << "acknowledgement without an id";
        QTest::newRow("connect with a list") << "0/hub,[1]" << "connect payload is not an object";
        // Twenty digits exceed the largest qint64, 9223372036854775807, so the id must be refused
        // and not wrap round to some other number.
        QTest::newRow("endless id") << "2/hub,12345678901234567890[\"x\"]" << "acknowledgement id too long";
        // 5000 levels are more than Qt's JSON parser accepts; it reports an error where unlimited
        // recursion could exhaust the stack.
        QTest::newRow("deep nesting") << "2/hub,[\"x\"," + QString(5000, QLatin1Char('[')) + QString(5000, QLatin1Char(']')) + "]"
                                      << "payload is not JSON";
    }

    void hostilePacketsAreRefused()
    {
        QFETCH(QString, wire);
        QFETCH(QString, reason);

        QString error;
        QVERIFY(!decodePacket(wire, &error));
        // Only the beginning is compared, which leaves the decoder free to add details after the
        // reason.
        QVERIFY2(error.startsWith(reason), qPrintable(error));
    }

    void enginePackets_data()
    {
        QTest::addColumn<QString>("frame");
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("data");

        QTest::newRow("open") << "0{\"sid\":\"a\"}" << int(EngineType::Open) << "{\"sid\":\"a\"}";
        QTest::newRow("close") << "1" << int(EngineType::Close) << "";
        QTest::newRow("ping") << "2" << int(EngineType::Ping) << "";
        QTest::newRow("probe ping") << "2probe" << int(EngineType::Ping) << "probe";
        QTest::newRow("pong") << "3" << int(EngineType::Pong) << "";
        // The first digit, 4, marks an engine message. The rest, "2/hub,[\"x\"]", is what
        // decodePacket() would be given.
        QTest::newRow("message") << "42/hub,[\"x\"]" << int(EngineType::Message) << "2/hub,[\"x\"]";
        QTest::newRow("noop") << "6" << int(EngineType::Noop) << "";
        // A type of -1 marks a frame that must be refused; the data column is not looked at then.
        QTest::newRow("empty frame") << "" << -1 << "";
        // One past the highest type in this table, 6 for noop.
        QTest::newRow("unknown type") << "7" << -1 << "";
        QTest::newRow("text") << "hello" << -1 << "";
    }

    void enginePackets()
    {
        QFETCH(QString, frame);
        QFETCH(int, type);
        QFETCH(QString, data);

        const std::optional<EnginePacket> packet = decodeEnginePacket(frame);
        QCOMPARE(bool(packet), type >= 0);
        // Refused frames have nothing further to compare, and reading through the empty optional
        // would be undefined behaviour.
        if (!packet)
            return;
        QCOMPARE(int(packet->type), type);
        QCOMPARE(packet->data, data);
        QCOMPARE(encodeEnginePacket(packet->type, packet->data), frame);
    }

    void handshakes_data()
    {
        QTest::addColumn<QString>("data");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<int>("interval");
        QTest::addColumn<int>("timeout");
        QTest::addColumn<qint64>("maxPayload");

        QTest::newRow("as the server sends it")
            << "{\"sid\":\"lv_VI97HAXpY6yYWAAAC\",\"upgrades\":[],\"pingInterval\":25000,\"pingTimeout\":20000,"
               "\"maxPayload\":1000000}"
            << true << 25000 << 20000 << qint64(1000000);
        // maxPayload is optional: missing or of the wrong type, it reads as 0 and the handshake
        // stays valid. The session id and both ping times are required.
        QTest::newRow("no maxPayload") << "{\"sid\":\"s\",\"pingInterval\":300,\"pingTimeout\":200}" << true << 300 << 200
                                       << qint64(0);
        QTest::newRow("maxPayload of another type")
            << "{\"sid\":\"s\",\"pingInterval\":300,\"pingTimeout\":200,\"maxPayload\":\"big\"}" << true << 300 << 200
            << qint64(0);
        QTest::newRow("no session id") << "{\"pingInterval\":300,\"pingTimeout\":200}" << false << 0 << 0 << qint64(0);
        QTest::newRow("empty session id") << "{\"sid\":\"\",\"pingInterval\":300,\"pingTimeout\":200}" << false << 0 << 0
                                          << qint64(0);
        QTest::newRow("no ping interval") << "{\"sid\":\"s\",\"pingTimeout\":200}" << false << 0 << 0 << qint64(0);
        QTest::newRow("zero timeout") << "{\"sid\":\"s\",\"pingInterval\":300,\"pingTimeout\":0}" << false << 0 << 0
                                      << qint64(0);
        // 1e12 ms would not fit into the int that holds the interval, so it has to be refused
        // before the conversion.
        QTest::newRow("interval beyond a day") << "{\"sid\":\"s\",\"pingInterval\":1e12,\"pingTimeout\":200}" << false
                                               << 0 << 0 << qint64(0);
        // Numbers given as text are not converted, even where the text would be a valid number.
        QTest::newRow("interval as text") << "{\"sid\":\"s\",\"pingInterval\":\"300\",\"pingTimeout\":200}" << false << 0
                                          << 0 << qint64(0);
        QTest::newRow("not JSON") << "{\"sid\"" << false << 0 << 0 << qint64(0);
        QTest::newRow("an array") << "[]" << false << 0 << 0 << qint64(0);
    }

    void handshakes()
    {
        QFETCH(QString, data);
        QFETCH(bool, valid);
        QFETCH(int, interval);
        QFETCH(int, timeout);
        QFETCH(qint64, maxPayload);

        QString error;
        const std::optional<Handshake> handshake = decodeHandshake(data, &error);
        QCOMPARE(bool(handshake), valid);
        // For invalid rows the number columns are not compared; what counts is that a reason was
        // given.
        if (!valid) {
            QVERIFY(!error.isEmpty());
            return;
        }
        QCOMPARE(handshake->pingIntervalMs, interval);
        QCOMPARE(handshake->pingTimeoutMs, timeout);
        QCOMPARE(handshake->maxPayload, maxPayload);
    }

    // Random damage to real packets: never a crash, and whatever is accepted writes back to a
    // form that reads the same.
    void damagedPacketsNeverBreakTheReader()
    {
        // One seed for each text packet type, with two for events, one of them with an id, so that
        // the damage falls on different parts of the format.
        const QStringList seeds {
            "0/hub,{\"sid\":\"x1\"}",
            "2/hub,[\"realtime-command\",\"{\\\"action\\\":4,\\\"uuid\\\":[\\\"{a}\\\"]}\"]",
            "2/hub,12[\"connect-to-room\",{\"boardUuid\":\"b\",\"n\":[1,2.5e3,-0,true,null]}]",
            "4/hub,{\"message\":\"Not authorized\"}",
            "3/hub,7[\"done\"]",
            "1/hub,",
        };
        // Made of digits, JSON punctuation and the letters of null, true, false and exponents, so
        // an edit often gives text that is nearly valid. The two non-ASCII characters test the
        // path through UTF-8.
        const QString alphabet = QString::fromUtf8("0123456789/,[]{}\"\\:-.eE ntrufalsx\u00e9\u270f");
        // The fixed seed gives the same sequence of damage in every run.
        QRandomGenerator random(20240611);
        int accepted = 0;
        for (int round = 0; round < 200000; ++round) {
            QString text = seeds.at(int(random.bounded(seeds.size())));
            const int edits = 1 + int(random.bounded(4));
            for (int e = 0; e < edits; ++e) {
                // One past the last character is possible: inserting there appends, while removing
                // and replacing check for it and leave the text alone.
                const int at = int(random.bounded(text.size() + 1));
                const QChar c = alphabet.at(int(random.bounded(alphabet.size())));
                switch (random.bounded(3)) {
                case 0: text.insert(at, c); break;
                case 1: if (at < text.size()) text.remove(at, 1); break;
                default: if (at < text.size()) text[at] = c; break;
                }
            }
            QString error;
            const std::optional<Packet> first = decodePacket(text, &error);
            if (!first) {
                // Refusals are welcome here, but each must come with a reason.
                QVERIFY(!error.isEmpty());
                continue;
            }
            ++accepted;
            // May differ from the damaged text, which can hold spaces that are not written back.
            // The checks therefore compare the first written form with the second, not with the
            // input.
            const QString written = encodePacket(*first);
            const std::optional<Packet> second = decodePacket(written, &error);
            QVERIFY2(second, qPrintable(text + " -> " + written + ": " + error));
            // Equal text covers the payload as well, which is why data is not compared separately
            // below.
            QCOMPARE(encodePacket(*second), written);
            QCOMPARE(second->type, first->type);
            QCOMPARE(second->nsp, first->nsp);
            QCOMPARE(second->id, first->id);
        }
        // Guards against a test that passes for nothing: a decoder refusing everything would skip
        // the checks in the loop.
        QVERIFY2(accepted > 1000, "the damage should leave many packets readable");
    }

    // Doubling from the first delay to the cap, each wait within ±jitter of its nominal value
    // and never above the cap; a success starts again from the first delay.
    void backoffGrowsToItsCapWithJitter()
    {
        // Many seeds, because a wait outside its range might not turn up with a single one.
        for (quint32 seed = 1; seed <= 50; ++seed) {
            Backoff backoff(100, 1000, 0.5, seed);
            // Doubling would give 1600 at the fifth attempt; the cap makes it 1000 from there on.
            const QList<int> nominal { 100, 200, 400, 800, 1000, 1000, 1000 };
            for (int attempt = 1; attempt <= nominal.size(); ++attempt) {
                const int delay = backoff.next();
                QCOMPARE(backoff.attempts(), attempt);
                QCOMPARE(backoff.nominalDelay(attempt), nominal.at(attempt - 1));
                QVERIFY2(delay >= nominal.at(attempt - 1) / 2, qPrintable(QString::number(delay)));
                // The fourth wait, nominally 800, may lie between 400 and 1000: the jitter alone
                // would allow 1200, but the cap is applied after it.
                QVERIFY2(delay <= qMin(1000, nominal.at(attempt - 1) * 3 / 2), qPrintable(QString::number(delay)));
            }
            backoff.reset();
            // 100 plus half of it. Without the reset the next wait would be at least 500.
            QVERIFY(backoff.next() <= 150);
        }
    }

    void backoffWaitsAreSpread()
    {
        QSet<int> firstWaits;
        for (quint32 seed = 1; seed <= 20; ++seed)
            firstWaits.insert(Backoff(1000, 5000, 0.5, seed).next());
        // With waits between 500 and 1500 ms a few seeds may meet by chance, so 15 different
        // values out of 20 are enough.
        QVERIFY2(firstWaits.size() >= 15, "hubs cut off together would come back together");
        // With no jitter the waits are exactly the nominal ones, whatever the seed.
        Backoff still(1000, 5000, 0.0, 7);
        QCOMPARE(still.next(), 1000);
        QCOMPARE(still.next(), 2000);
    }

    void backoffSurvivesEndlessOutages()
    {
        Backoff backoff(1000, 5000, 0.5, 3);
        // Unchecked doubling from 1000 would overflow an int at the 22nd step, so a long outage
        // could produce a negative or tiny wait.
        for (int i = 0; i < 100000; ++i)
            QVERIFY(backoff.next() <= 5000);
        // The largest possible attempt number must give the cap too, with no overflow on the way
        // there.
        QCOMPARE(backoff.nominalDelay(std::numeric_limits<int>::max()), 5000);
    }
};

TESSARY_TEST_MAIN(TestSocketIoPacket, QCoreApplication)

#include "tst_socketio_packet.moc"
