// The real-time channel's client against the room server (tests/peers/socketio): rooms,
// commands relayed to the other members of a room only, the room joined again after the
// connection comes back, and commands held to their size limit.

#include "app/AppConfiguration.h"
#include "canvas/realtime/SocketIOClient.h"
#include "tests/canvas/SocketIOTestSupport.h"
#include "tests/common/CloudStandIn.h"
#include "tests/common/OutputCapture.h"
#include "tests/common/PeakMemory.h"
#include "tests/common/SocketIOStandIn.h"
#include "tests/common/TestEnvironment.h"

#include <QDir>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QRegularExpression>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <chrono>
#include <future>
#include <memory>

namespace {

// The braces are part of these ids. The same text goes to the client's setters, into the server's
// room names and into the expected event arguments, so all three have to use one spelling.
const QString kWorkspace = QStringLiteral("{0b9d3c52-8f0e-4c41-9a57-3d7c8f2e6a10}");
const QString kBoard = QStringLiteral("{6f1e2d3c-4b5a-4978-8695-a4b3c2d1e0f9}");
const QString kOtherBoard = QStringLiteral("{a1b2c3d4-e5f6-4a7b-8c9d-0e1f2a3b4c5d}");

// Gives the name under which the server files a room: workspace, slash, board. It is the key in
// the server's list of rooms and the target for pushed events, so both parts must match what
// join() stores in the client.
QString room(const QString& board)
{
    return kWorkspace + QLatin1Char('/') + board;
}

// Hubs share one serial number unless a test passes another, so a test that has to tell hubs apart
// at the server gives its own.
SocketIOClient::Settings settingsFor(const QUrl& url, const QString& serial = QStringLiteral("TSY-TEST-0001"))
{
    return SocketIOTest::clientSettings(url, serial);
}

// One hub's client and what it heard.
struct Hub
{
    // The spies attach while the hub is being built, so a connection or command signalled later,
    // when the event loop runs, is counted even if the test starts waiting for it late.
    explicit Hub(const SocketIOClient::Settings& settings)
        : client(new SocketIOClient(settings))
        , connected(client.get(), &SocketIOClient::connectionSuccessfully)
        , commands(client.get(), &SocketIOClient::realTimeEventReceived)
    {
    }

    // The count is the total since the hub was made, not the number of new connections: after one
    // reconnection a test asks for 2. The client must also be connected at the end, so a
    // connection that came and went again does not pass.
    bool waitConnected(int count = 1)
    {
        QElapsedTimer timer;
        timer.start();
        // QSignalSpy::wait sees only signals still to come, so the count is checked before each
        // wait. The slices of 100 ms run the event loop and let the total be checked again until
        // ten seconds have passed.
        while (connected.count() < count && timer.elapsed() < 10000)
            connected.wait(100);
        return connected.count() >= count && client->isConnected();
    }

    QStringList received() const
    {
        QStringList result;
        for (const QList<QVariant>& signal : commands)
            result.append(signal.first().toString());
        return result;
    }

    // Counts all commands since the hub was made and accepts more than were asked for. Tests
    // therefore compare the whole list of received() afterwards, which shows up a command too
    // many.
    bool waitFor(int count)
    {
        QElapsedTimer timer;
        timer.start();
        while (commands.count() < count && timer.elapsed() < 10000)
            commands.wait(100);
        return commands.count() >= count;
    }

    // connectToRoom takes no arguments and joins with what the client has stored, so both ids are
    // set first. The token is not touched here: a test that needs one calls setApiToken before
    // joining.
    void join(const QString& board)
    {
        client->setWorkspaceUuid(kWorkspace);
        client->setBoardUuid(board);
        client->connectToRoom();
    }

    // Declared before the spies, because members are built in this order and the spies need the
    // client. They are destroyed in reverse, so the spies go first.
    std::unique_ptr<SocketIOClient> client;
    QSignalSpy connected;
    QSignalSpy commands;
};

// A room the server does not list gives an undefined value, then an empty array, so a missing room
// reads as one without members.
QStringList roomMembers(SocketIOStandIn& server, const QString& name)
{
    QStringList members;
    for (const QJsonValue& member : server.rooms().value(name).toArray())
        members.append(member.toString());
    return members;
}

// Asks the server for its rooms at each check and ignores the events handed to the predicate. The
// size has to match exactly; size 0 is also met by a room that is no longer listed.
bool waitForRoomSize(SocketIOStandIn& server, const QString& name, int size)
{
    return server.waitFor([&](const QJsonArray&) { return roomMembers(server, name).size() == size; });
}

// Counts connections at the transport level, which the server logs before any room is joined. This
// tells a client that has not contacted the server from one that has merely not joined.
int engineConnections(SocketIOStandIn& server)
{
    int count = 0;
    for (const QJsonValue& entry : server.received())
        count += entry.toObject().value("kind").toString() == QLatin1String("engine") ? 1 : 0;
    return count;
}

} // namespace

// The tests share one server, and exact event counts are part of many checks. init() therefore
// clears the server before each test, and a test that changes how the server behaves sets that
// back itself. Hubs are local to their test, so their clients end with it.
class TestSocketIOClient : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Several network threads log at once here.
        m_serialised = std::make_unique<SerialisedMessages>();
        // If the server does not start, the failure is reported here and Qt Test runs none of the
        // test functions.
        QVERIFY2(m_server.start(), qPrintable(m_server.errorText()));
    }

    // Qt Test calls this before each test function and again before each data row, so no row sees
    // the events of the one before.
    void init()
    {
        m_server.control("POST", "/reset", QJsonObject());
    }

    void withoutUrlNothingIsSent()
    {
        // Has to come before the client is made, since the constructor logs the warning. An
        // expected message that does not arrive fails the test, so this line is a check as well.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("\\[ WARN \\] SocketIOClient::SocketIOClient No url for SocketIO server specified$"));
        SocketIOClient::Settings settings = settingsFor(QUrl());
        Hub hub(settings);
        hub.client->setApiToken("token");
        hub.join(kBoard);
        hub.client->sendRealtimeCommand("{\"action\":1}");
        hub.client->leaveRoom();
        QVERIFY(!hub.client->isConnected());
        QCOMPARE(hub.connected.count(), 0);
    }

    // Commands go to the other members of the sender's room, and to nobody else.
    void roomsAndRelay()
    {
        // A and B meet in one room over different transports, plain and secure. C has the same
        // serial number as A but another room, so what is relayed must depend on the room alone.
        Hub a(settingsFor(m_server.plainUrl()));
        Hub b(settingsFor(m_server.secureUrl(), "TSY-TEST-0002"));
        Hub c(settingsFor(m_server.plainUrl()));
        QVERIFY(a.waitConnected() && b.waitConnected() && c.waitConnected());
        a.client->setApiToken("token-a");
        a.join(kBoard);
        b.join(kBoard);
        c.join(kOtherBoard);
        QVERIFY(waitForRoomSize(m_server, room(kBoard), 2));
        QVERIFY(waitForRoomSize(m_server, room(kOtherBoard), 1));

        // The three joins come over separate connections and may be logged in any order, so A's is
        // found by its token, which no other hub has. The whole object is compared, so a further
        // key would fail too.
        const QJsonArray joins = m_server.events("connect-to-room");
        QCOMPARE(joins.size(), 3);
        QJsonObject first;
        for (const QJsonValue& join : joins)
            if (join.toObject().value("args").toArray().first().toObject().value("apiToken") == "token-a")
                first = join.toObject().value("args").toArray().first().toObject();
        QCOMPARE(first, (QJsonObject { { "workspaceUuid", kWorkspace }, { "apiToken", "token-a" },
                                       { "hubSerialNumber", "TSY-TEST-0001" }, { "boardUuid", kBoard } }));

        const QString command = "{\"action\":1,\"type\":1,\"uuid\":\"{7d0e0a52-3f1b-4c58-9b1e-1c2d3e4f5a6b}\",\"x\":10.5,\"y\":-3}";
        a.client->sendRealtimeCommand(command);
        QVERIFY(b.waitFor(1));
        QCOMPARE(b.received(), QStringList { command });

        // B leaves (with the stored board uuid) and joins C's room: A's next command reaches
        // nobody, and C's, relayed after it, reaches B first.
        b.client->leaveRoom();
        QVERIFY(waitForRoomSize(m_server, room(kBoard), 1));
        // Leaving names only the board, whereas joining also sends the workspace, the token and
        // the serial number.
        QCOMPARE(m_server.events("leave-room").first().toObject().value("args").toArray(), QJsonArray { kBoard });
        b.join(kOtherBoard);
        QVERIFY(waitForRoomSize(m_server, room(kOtherBoard), 2));
        a.client->sendRealtimeCommand("to nobody");
        // Two, because the first command is in the log as well. Without this wait C's command
        // could overtake A's on its separate connection, and its arrival at B would prove nothing
        // about A's.
        QVERIFY(m_server.waitForEvents("realtime-command", 2));
        c.client->sendRealtimeCommand("to B");
        QVERIFY(b.waitFor(2));
        QCOMPARE(b.received(), (QStringList { command, "to B" }));
        // Neither sender hears its own command back.
        QCOMPARE(a.received(), QStringList());
        QCOMPARE(c.received(), QStringList());
    }

    void joinConfirmation_data()
    {
        QTest::addColumn<bool>("confirmed"); // the server acknowledges the join
        QTest::newRow("join confirmed by the server") << true;
        QTest::newRow("a server that confirms nothing") << false;
    }

    // The room counts as joined from the server's confirmation of the join (or, from a server that
    // confirms nothing, once the wait for it has passed) until it is left: what hasJoinedRoom tells
    // the board's owner, which decides whether a command that names no board counts. Every
    // command received is handed on, in a room or not.
    void joinConfirmation()
    {
        QFETCH(bool, confirmed);
        m_server.control("POST", "/config", QJsonObject { { "confirmJoins", confirmed } });
        SocketIOClient::Settings settings = settingsFor(m_server.plainUrl());
        // Shortens the wait for a confirmation, yet leaves enough time to see the state before it
        // has passed in the row without confirmation.
        settings.joinConfirmTimeoutMs = 1500;
        Hub hub(settings);
        QSignalSpy joined(hub.client.get(), &SocketIOClient::roomJoined);
        QVERIFY(hub.waitConnected());
        MessageCapture log(QtInfoMsg);
        const QString command = "{\"action\":13,\"uuid\":\"{7d0e0a52-3f1b-4c58-9b1e-1c2d3e4f5a6b}\"}";
        // The count is taken before the push, and compared before waiting, because the command may
        // already have been signalled by the time push returns. No room is named, which lets the
        // same helper work before the join.
        const auto pushedAndHeard = [&](const QString& text) {
            const int before = hub.commands.count();
            m_server.push("realtime-command", QJsonArray { text });
            return hub.commands.count() > before || hub.commands.wait(5000);
        };

        QVERIFY(!hub.client->hasJoinedRoom());
        QVERIFY(pushedAndHeard(command));
        hub.join(kBoard);
        QVERIFY(waitForRoomSize(m_server, room(kBoard), 1));
        // The server already lists the member here, so a joined state would have to come from the
        // client's own assumption. This check must run within the 1500 ms set above.
        if (!confirmed) {
            // In the room at the server, but not confirmed: not joined until the wait passes.
            QVERIFY(!hub.client->hasJoinedRoom());
            QCOMPARE(joined.count(), 0);
        }
        QVERIFY(joined.count() > 0 || joined.wait(5000));
        QCOMPARE(joined.first(), QVariantList({ kWorkspace, kBoard }));
        // The log line has to appear in the row without confirmation and must be absent in the
        // other.
        QCOMPARE(log.contains("did not confirm"), !confirmed);
        QVERIFY(hub.client->hasJoinedRoom());
        QVERIFY(pushedAndHeard(command));
        QCOMPARE(hub.received().last(), command);

        hub.client->leaveRoom();
        // Checked before the event loop runs again: the call itself ends the joined state, not an
        // answer from the server. The wait after it covers the server's side.
        QVERIFY(!hub.client->hasJoinedRoom());
        QVERIFY(waitForRoomSize(m_server, room(kBoard), 0));
        // The server outlives this row, so the setting is put back for the tests that follow.
        m_server.control("POST", "/config", QJsonObject { { "confirmJoins", true } });
    }

    void leaveRoomSendsTheStoredBoard()
    {
        Hub hub(settingsFor(m_server.plainUrl()));
        QVERIFY(hub.waitConnected());
        // Leaving is sent although no room was joined and no board is stored. The server then gets
        // an empty text as the argument, not an event without one.
        hub.client->leaveRoom(); // no board yet
        hub.client->setWorkspaceUuid(kWorkspace);
        hub.client->setBoardUuid(kBoard);
        hub.client->leaveRoom();
        hub.client->connectToRoom(); // before any sign-in: an empty token
        // The join was sent last on the same connection, so once it is logged both leaves are
        // there and can be counted.
        QVERIFY(m_server.waitForEvents("connect-to-room", 1));
        const QJsonArray leaves = m_server.events("leave-room");
        QCOMPARE(leaves.size(), 2);
        QCOMPARE(leaves.at(0).toObject().value("args").toArray(), QJsonArray { QString() });
        QCOMPARE(leaves.at(1).toObject().value("args").toArray(), QJsonArray { kBoard });
        QCOMPARE(m_server.events("connect-to-room").first().toObject().value("args").toArray().first().toObject().value("apiToken"),
                 QJsonValue(QString()));
    }

    void textsArriveUnchanged_data()
    {
        QTest::addColumn<QString>("command");
        // Covers characters beyond the 16-bit range, joined emoji and an "e" followed by a
        // separate combining accent. That pair has to stay two characters: normalising the text on
        // the way would fail the comparison.
        QTest::newRow("text shape in many scripts")
            << QString::fromUtf8("{\"action\":10,\"text\":\"Grüße 日本語 עברית العربية 𝄞 🖊️👩🏽‍🏫 e\xcc\x81\",\"type\":15}");
        // Adds the Unicode line and paragraph separators, a byte order mark and a null character,
        // which could be escaped, stripped or taken for the end of the text.
        QTest::newRow("escapes and separators")
            << QString("{\"text\":\"\\\"q\\\" \\\\ \\n\\t\"}") + QChar(0x2028) + QChar(0x2029) + QChar(0xFEFF) + QChar(0x0000);
        // An empty command still counts as one: the receiver's list holds a single empty text
        // rather than nothing.
        QTest::newRow("empty") << QString();
        QTest::newRow("not JSON at all: passed on as it is") << "{\"action\":";
    }

    void textsArriveUnchanged()
    {
        QFETCH(QString, command);
        Hub a(settingsFor(m_server.plainUrl()));
        Hub b(settingsFor(m_server.plainUrl()));
        QVERIFY(a.waitConnected() && b.waitConnected());
        a.join(kBoard);
        b.join(kBoard);
        QVERIFY(waitForRoomSize(m_server, room(kBoard), 2));
        a.client->sendRealtimeCommand(command);
        QVERIFY(b.waitFor(1));
        QCOMPARE(b.received(), QStringList { command });
    }

    void reconnectionJoinsTheRoomAgain_data()
    {
        QTest::addColumn<bool>("kill");
        QTest::newRow("connections dropped") << false;
        QTest::newRow("server killed and restarted") << true;
    }

    // No board switch: the rooms come back with the connection, with the latest token.
    void reconnectionJoinsTheRoomAgain()
    {
        QFETCH(bool, kill);
        // Uses a server of its own, so that killing it or dropping its connections leaves the
        // shared one alone.
        SocketIOStandIn server;
        QVERIFY2(server.start(), qPrintable(server.errorText()));
        Hub a(settingsFor(server.plainUrl()));
        Hub b(settingsFor(server.plainUrl()));
        QVERIFY(a.waitConnected() && b.waitConnected());
        a.join(kBoard);
        b.join(kBoard);
        QVERIFY(waitForRoomSize(server, room(kBoard), 2));
        // Set after both joins, so a join carrying this token can only be one made on
        // reconnection, whichever older joins the log still holds.
        a.client->setApiToken("renewed");

        // Each call covers one message, and both hubs report the loss. They are registered before
        // the outage starts.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Connection to .* lost"));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Connection to .* lost"));
        if (kill) {
            server.kill();
            QVERIFY2(server.restart(), qPrintable(server.errorText()));
        } else {
            server.drop();
        }
        QVERIFY(a.waitConnected(2) && b.waitConnected(2));
        QVERIFY(waitForRoomSize(server, room(kBoard), 2));
        const QJsonArray joins = server.events("connect-to-room");
        bool renewed = false;
        for (const QJsonValue& join : joins)
            renewed |= join.toObject().value("args").toArray().first().toObject().value("apiToken") == "renewed";
        QVERIFY(renewed);

        a.client->sendRealtimeCommand("after the outage");
        QVERIFY(b.waitFor(1));
        QCOMPARE(b.received(), QStringList { "after the outage" });
    }

    // A join asked for before the namespace is open is made once it opens; a room left while
    // the connection is down is not joined again.
    void joinWaitsForTheConnection()
    {
        m_server.setDelay(300);
        // This message proves that the join was asked for before the connection was open, which is
        // the case under test.
        QTest::ignoreMessage(QtInfoMsg, QRegularExpression("Not connected yet: the room of board .* is joined on connection"));
        Hub hub(settingsFor(m_server.plainUrl()));
        hub.join(kBoard);
        QVERIFY(hub.waitConnected());
        QVERIFY(waitForRoomSize(m_server, room(kBoard), 1));
        // Exactly one join: it is not sent once for the call and again for the connection.
        QCOMPARE(m_server.events("connect-to-room").size(), 1);
        m_server.setDelay(0);

        m_server.kill();
        // Runs the event loop until the client has noticed the loss, because leaving while it
        // still believes itself connected would test a different case.
        QTRY_VERIFY(!hub.client->isConnected());
        hub.client->leaveRoom();
        QVERIFY2(m_server.restart(), qPrintable(m_server.errorText()));
        QVERIFY(hub.waitConnected(2));
        // Serves as a marker. A rejoin is sent when the connection opens, ahead of this event, so
        // once the echo is logged a missing join is final. The restarted server begins with an
        // empty log, hence 0 although a join was made earlier.
        hub.client->sendEvent("echo", "marker");
        QVERIFY(m_server.waitForEvents("echo", 1));
        QCOMPARE(m_server.events("connect-to-room").size(), 0);
        QCOMPARE(m_server.rooms(), QJsonObject());
    }

    void commandSizeLimit_data()
    {
        QTest::addColumn<int>("length");
        QTest::addColumn<bool>("passes");
        // The limit itself is still allowed; one byte more is not.
        QTest::newRow("at the limit") << SocketIOClient::maxCommandBytes << true;
        QTest::newRow("above the limit") << SocketIOClient::maxCommandBytes + 1 << false;
    }

    // Held both ways: neither sent nor passed on.
    void commandSizeLimit()
    {
        // A length in bytes, made up of length / 3 three-byte characters and length % 3 one-byte
        // ones. A length of 100 would give 33 and 1: 34 characters in 100 bytes.
        QFETCH(int, length);
        QFETCH(bool, passes);
        Hub a(settingsFor(m_server.plainUrl()));
        Hub b(settingsFor(m_server.plainUrl()));
        QVERIFY(a.waitConnected() && b.waitConnected());
        a.join(kBoard);
        b.join(kBoard);
        QVERIFY(waitForRoomSize(m_server, room(kBoard), 2));

        // Three-byte characters: the limit counts UTF-8 bytes, not characters.
        const QString big = QString(length / 3, QChar(0x270F)) + QString(length % 3, QLatin1Char('x'));
        // Expected only in the failing row, since a message that is announced but never logged
        // fails the test.
        if (!passes)
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QString("Event \"realtime-command\" not sent: %1 bytes").arg(length)));
        a.client->sendRealtimeCommand(big);
        // Sent after the large command on the same connection. When it arrives, the large one has
        // either come before it or will not come, so the count can be checked without a further
        // wait.
        a.client->sendRealtimeCommand("small");
        QVERIFY(b.waitFor(passes ? 2 : 1));
        QCOMPARE(b.received().last(), QString("small"));
        QCOMPARE(b.received().size(), passes ? 2 : 1);
        if (passes)
            QCOMPARE(b.received().first(), big);

        if (!passes)
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QString("realtime-command of %1 bytes dropped").arg(length)));
        // Now the receiving side. A is the hub to check: it never hears its own commands, so its
        // list is still empty at this point.
        m_server.pushLarge("realtime-command", length, room(kBoard));
        m_server.push("realtime-command", { "after" }, room(kBoard));
        QVERIFY(a.waitFor(passes ? 2 : 1));
        QCOMPARE(a.received().last(), QString("after"));
        QCOMPARE(a.received().size(), passes ? 2 : 1);
    }

    void malformedCommandsAreDropped_data()
    {
        QTest::addColumn<QJsonArray>("args");
        QTest::newRow("no argument") << QJsonArray();
        // Its content would make a command, but the argument has to be text, so an object is
        // dropped like the others.
        QTest::newRow("an object") << QJsonArray { QJsonObject { { "action", 1 } } };
        QTest::newRow("a number") << QJsonArray { 1 };
        QTest::newRow("null") << QJsonArray { QJsonValue::Null };
    }

    void malformedCommandsAreDropped()
    {
        QFETCH(QJsonArray, args);
        Hub hub(settingsFor(m_server.plainUrl()));
        QVERIFY(hub.waitConnected());
        hub.join(kBoard);
        QVERIFY(waitForRoomSize(m_server, room(kBoard), 1));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("realtime-command without a text argument dropped"));
        m_server.push("realtime-command", args, room(kBoard));
        // Two things must leave no trace before "fine" arrives: the malformed command and an event
        // of another name. The comparison of the complete list covers both.
        m_server.push("other-event", { "ignored" }, room(kBoard));
        m_server.push("realtime-command", { "fine" }, room(kBoard));
        QVERIFY(hub.waitFor(1));
        QCOMPARE(hub.received(), QStringList { "fine" });
    }

    // Received commands are signalled on the GUI thread, not on the network thread.
    void commandsArriveOnTheGuiThread()
    {
        Hub a(settingsFor(m_server.plainUrl()));
        Hub b(settingsFor(m_server.plainUrl()));
        QVERIFY(a.waitConnected() && b.waitConnected());
        a.join(kBoard);
        b.join(kBoard);
        QVERIFY(waitForRoomSize(m_server, room(kBoard), 2));
        QList<QThread*> threads;
        // A direct connection runs the function in the thread that emits the signal, so the thread
        // recorded is the emitter's. A queued one would run in the receiver's thread and hide a
        // signal from the network thread.
        connect(b.client.get(), &SocketIOClient::realTimeEventReceived, this,
                [&threads] { threads.append(QThread::currentThread()); }, Qt::DirectConnection);
        for (int i = 0; i < 20; ++i)
            a.client->sendRealtimeCommand(QString::number(i));
        QVERIFY(b.waitFor(20));
        QCOMPARE(threads.size(), 20);
        QVERIFY(threads.count(qApp->thread()) == 20);
        QStringList expected;
        for (int i = 0; i < 20; ++i)
            expected.append(QString::number(i));
        QCOMPARE(b.received(), expected);
    }

    void floodFromTheServer_data()
    {
        QTest::addColumn<bool>("guiBusy");
        QTest::newRow("GUI thread busy while it comes") << true;
        QTest::newRow("GUI thread running its event loop") << false;
    }

    // A server sending commands faster than the GUI thread takes them can neither make the hub
    // hold them all nor stall the GUI thread once it is free: what reaches it comes in order, what
    // finds no room is dropped with a few log lines, and the channel works on.
    void floodFromTheServer()
    {
        QFETCH(bool, guiBusy);
        constexpr int kEvents = 200000;
        // A plain client instead of a Hub, whose spy would keep a copy of every command and so add
        // to the memory measured below.
        SocketIOClient client(settingsFor(m_server.plainUrl()));
        QSignalSpy connected(&client, &SocketIOClient::connectionSuccessfully);
        QVERIFY(connected.wait(10000));
        client.setWorkspaceUuid(kWorkspace);
        client.setBoardUuid(kBoard);
        client.connectToRoom();
        QVERIFY(waitForRoomSize(m_server, room(kBoard), 1));

        // Pen points as the codec writes them, read as the live-command listener reads them.
        const QString point = "{\"action\":1,\"seq\":%N%,\"type\":1,\"uuid\":\"{7d0e0a52-3f1b-4c58-9b1e-1c2d3e4f5a60}\","
                              "\"x\":1234.5625,\"y\":-87.25}";
        int count = 0;
        // Starts at -1 so that the first command expected is number 0.
        int lastSeq = -1;
        bool ordered = true;
        QStringList others;
        connect(&client, &SocketIOClient::realTimeEventReceived, this, [&](const QString& command) {
            const QJsonObject object = QJsonDocument::fromJson(command.toUtf8()).object();
            // The marks "end" and "after" are not JSON objects and have no number, so they are
            // kept apart from the count and the order check.
            if (!object.contains("seq")) {
                others.append(command);
                return;
            }
            // With the GUI thread busy, 0, 1, 2 passes and 0, 1, 5 fails. With it running, 0, 1, 5
            // passes, while a repeated or smaller number fails.
            const int seq = object.value("seq").toInt();
            // Dropped commands leave gaps; with the GUI thread busy, only the newest are dropped.
            if (guiBusy ? seq != lastSeq + 1 : seq <= lastSeq)
                ordered = false;
            lastSeq = seq;
            ++count;
        });

        // The GUI thread's longest wait for its turn once it is free again.
        QElapsedTimer clock;
        // The timer fires every millisecond when the event loop is free, and each timeout restarts
        // the clock. The longest gap between two timeouts is therefore the longest time the loop
        // was held up by other work.
        qint64 longestStall = 0;
        QTimer tick;
        tick.setTimerType(Qt::PreciseTimer);
        connect(&tick, &QTimer::timeout, this, [&] {
            longestStall = qMax(longestStall, clock.restart());
        });

        MessageCapture messages(QtWarningMsg, MessageCapture::PassOn::No);
        // The peak never falls, so it is read before the flood and the later difference is what
        // the flood added.
        const qint64 peakBefore = PeakMemory::peakResidentBytes();
        QJsonValue flood;
        // Here the GUI thread itself makes the flood request and is held by it. Clock and timer
        // start only afterwards, so the time spent blocked on purpose is not measured as a stall.
        if (guiBusy) {
            flood = m_server.flood("realtime-command", { point }, kEvents, room(kBoard), 60000);
            clock.start();
            tick.start(1);
        } else {
            // The request runs on another thread, leaving this one free to take commands. The
            // future from std::async waits in its destructor, so the locals captured by reference
            // stay valid even if the check below returns early.
            std::future<QJsonValue> running = std::async(std::launch::async, [&] {
                return m_server.flood("realtime-command", { point }, kEvents, room(kBoard), 60000);
            });
            QVERIFY(PeerProcess::waitUntil([&] { return running.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }, 120000));
            flood = running.get();
        }
        // Without this, a flood cut short would pass as commands dropped. The closing mark is then
        // pushed until it is heard, since a mark that finds no room may be dropped as well.
        QCOMPARE(flood.toObject().value("sent").toInt(), kEvents);
        // Behind everything the client has read.
        QVERIFY(m_server.pushUntil("realtime-command", { "end" }, room(kBoard), [&] { return others.contains("end"); }));
        tick.stop();

        QVERIFY2(ordered, "commands out of order");
        // Checked only in the busy row, where drops are certain; with the event loop running, how
        // many are dropped depends on the machine's speed.
        if (guiBusy) {
            QVERIFY2(count < kEvents, qPrintable(QString("all %1 commands were held for the busy GUI thread, which then stalled for %2 ms").arg(count).arg(longestStall)));
            QVERIFY2(longestStall < 100, qPrintable(QString("the GUI thread stalled for %1 ms").arg(longestStall)));
            // Shifting by 20 turns bytes into whole MiB, rounding down. All 200000 commands, at
            // roughly 107 characters of two bytes each, would take about 40 MiB, above the limit
            // of 32.
            const qint64 growth = (PeakMemory::peakResidentBytes() - peakBefore) >> 20;
            QVERIFY2(growth < 32, qPrintable(QString("peak memory grew by %1 MiB").arg(growth)));
            const QStringList drops = messages.messages().filter("received events dropped");
            QVERIFY2(!drops.isEmpty(), qPrintable(messages.messages().join('\n')));
            // Allows about one log line a second, plus two for the parts of a second at either
            // end: a flood of 3400 ms counts as 3 seconds and may log 5 lines.
            const int seconds = flood.toObject().value("ms").toInt() / 1000;
            QVERIFY2(drops.size() <= seconds + 2, qPrintable(drops.join('\n')));
        }
        m_server.push("realtime-command", { "after" }, room(kBoard));
        QVERIFY(QTest::qWaitFor([&] { return others.contains("after"); }, 10000));
    }

    // A client made to connect with its first room, as the program makes its own at start, reaches
    // the server only once a room is asked for, and then joins it.
    void connectsWithItsFirstRoom()
    {
        SocketIOClient::Settings settings = settingsFor(m_server.plainUrl());
        settings.connectWithFirstRoom = true;
        Hub late(settings);
        Hub early(settingsFor(m_server.plainUrl(), "TSY-TEST-0002"));
        QVERIFY(early.waitConnected());
        early.join(kBoard);
        QVERIFY(m_server.waitForEvents("connect-to-room", 1));
        // The other hub connected and joined in the meantime, which gave this client time to
        // connect had it meant to. The one connection logged is the other hub's.
        QCOMPARE(engineConnections(m_server), 1);
        QVERIFY(!late.client->isConnected());

        late.join(kBoard);
        QVERIFY(late.waitConnected());
        QVERIFY(m_server.waitForEvents("connect-to-room", 2));
        QCOMPARE(engineConnections(m_server), 2);
        // The late hub's join is the second and so the last; its serial number confirms whose it
        // is.
        QCOMPARE(m_server.events("connect-to-room").last().toObject().value("args").toArray().first().toObject().value("hubSerialNumber"),
                 QJsonValue("TSY-TEST-0001"));
        QVERIFY(waitForRoomSize(m_server, room(kBoard), 2));
    }

    // The program's client reads its server and the hub's serial number from the settings.
    void settingsFromTheConfiguration()
    {
        const QString folder = TestEnvironment::instance().dataFolder();
        QDir().mkpath(folder);
        {
            // The block ends the life of this object, and its destructor writes the file, so the
            // values are on disk before the configuration is asked for them.
            QSettings file(folder + "/TessaryWorkspaceSettings.ini", QSettings::IniFormat);
            file.setValue("realtime/url", m_server.secureUrl().toString() + "/hub");
            file.setValue("app/serial", "TSY-SERIAL-FROM-FILE");
            // The url is a secure one, so the client needs this certificate authority to accept
            // the server.
            file.setValue("rest/caCertificates", CloudStandIn::caCertificateFile());
        }
        auto owned = std::make_unique<SocketIOClient>(SocketIOClient::Settings::fromConfiguration(AppConfiguration::instance()));
        SocketIOClient* client = owned.get();
        QCOMPARE(AppConfiguration::instance().realtimeUrl(), m_server.secureUrl().toString() + "/hub");
        QSignalSpy connected(client, &SocketIOClient::connectionSuccessfully);
        QVERIFY(connected.wait(10000));
        client->setWorkspaceUuid(kWorkspace);
        client->setBoardUuid(kBoard);
        client->connectToRoom();
        QVERIFY(m_server.waitForEvents("connect-to-room", 1));
        // The serial number appears nowhere but in the file, so finding it in the join shows that
        // it came through the configuration.
        QCOMPARE(m_server.events("connect-to-room").first().toObject().value("args").toArray().first().toObject().value("hubSerialNumber"),
                 QJsonValue("TSY-SERIAL-FROM-FILE"));
        client->leaveRoom();
    }

    void cleanupTestCase()
    {
        // Released here, after the last test, when the clients that logged from their own threads
        // are gone with their tests.
        m_serialised.reset();
    }

private:
    std::unique_ptr<SerialisedMessages> m_serialised;
    SocketIOStandIn m_server;
};

TESSARY_TEST_MAIN(TestSocketIOClient, QCoreApplication)

#include "tst_socketioclient.moc"
