// The room server (tests/peers/socketio) under careless and hostile clients, as scripts/run starts
// it for a person: it keeps no record of what it receives (a test's server keeps one, bounded),
// and a socket joins a bounded number of rooms of a bounded name. Its memory is read from /proc,
// not from what it says of itself.

#include "tests/common/ProcessWatch.h"
#include "tests/common/SocketIOStandIn.h"
#include "tests/common/TestEnvironment.h"
#include "tests/socketio/SocketIOProbe.h"

#include <QJsonDocument>
#include <QTest>

using namespace socketiotest;

namespace {

// Sends an echo and waits for it: the server has handled everything the probe sent before.
bool handledSoFar(Probe& probe)
{
    const int echoes = probe.received("echo").size();
    return probe.client->emitEvent(kHub, "echo", { "mark" }) && probe.waitFor("echo", echoes + 1, 60000);
}

// How many rooms the server has.
int roomCount(SocketIOStandIn& server)
{
    return server.rooms().size();
}

} // namespace

class TestRoomServerBounds : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { qRegisterMetaType<QJsonArray>(); }

    // 250 messages of 900 kB from one client in no room: the server's resident set stays about
    // as it was, with its record (a test's server: each message kept by its length) or without
    // (a person's). Kept whole, they held 215 MB.
    void messagesNotKeptWhole_data()
    {
        QTest::addColumn<bool>("record");
        QTest::newRow("a person's room server") << false;
        QTest::newRow("a test's room server, with its record") << true;
    }

    void messagesNotKeptWhole()
    {
        QFETCH(bool, record);
        SocketIOStandIn server;
        server.setRecord(record);
        SocketIOStandIn::Options options;
        options.maxBufferBytes = 2 * 1000 * 1000;
        QVERIFY2(server.start(options), qPrintable(server.errorText()));
        ClientOptions clientOptions = optionsFor(server.plainUrl());
        clientOptions.maxOutgoingMessageBytes = 2 * 1000 * 1000;
        Probe probe(clientOptions);
        QVERIFY(probe.waitOpened());
        const QJsonArray message { QJsonObject { { "stroke", QString(900 * 1000, QLatin1Char('p')) } } };
        // A few first: the server's buffers and heap grow to their working size.
        for (int n = 0; n < 10; ++n)
            QVERIFY(probe.client->emitEvent(kHub, "realtime-command", message));
        QVERIFY(handledSoFar(probe));
        const ProcessWatch watch(server.processId());
        const qint64 before = watch.residentKib();
        const int count = 250;
        for (int n = 0; n < count; ++n) {
            QVERIFY(probe.client->emitEvent(kHub, "realtime-command", message));
            if (n % 25 == 24)
                QVERIFY(handledSoFar(probe));
        }
        QVERIFY(handledSoFar(probe));
        const double grownMib = double(watch.residentKib() - before) / 1024;
        qInfo("%d messages of 900 kB: the room server's resident set grew by %.1f MiB", count, grownMib);
        QVERIFY2(grownMib < 64, qPrintable(QString("the room server grew by %1 MiB").arg(grownMib, 0, 'f', 1)));
        if (!record)
            return;
        // The record tells each message by its length.
        const QJsonArray recorded = server.events("realtime-command");
        QCOMPARE(recorded.size(), count + 10);
        const QJsonObject kept = recorded.last().toObject().value("args").toArray().first().toObject();
        QVERIFY2(kept.value("truncatedLength").toInt() > 900 * 1000, QJsonDocument(kept).toJson().left(200).constData());
    }

    // A socket joins at most 16 rooms, of names of at most 256 characters: 3,000 joins leave it in
    // the first 16, and a name past the bound is no room. The rooms it has work as before.
    void roomsOfOneSocketBounded()
    {
        SocketIOStandIn server;
        QVERIFY2(server.start(), qPrintable(server.errorText()));
        Probe joiner(optionsFor(server.plainUrl()));
        Probe member(optionsFor(server.plainUrl()));
        QVERIFY(joiner.waitOpened());
        QVERIFY(member.waitOpened());
        const auto join = [](Probe& probe, const QString& board) {
            return probe.client->emitEvent(kHub, "connect-to-room",
                                           { QJsonObject { { "workspaceUuid", "w" }, { "boardUuid", board } } });
        };
        QVERIFY(join(joiner, QString(300, QLatin1Char('n'))));
        for (int n = 0; n < 3000; ++n)
            QVERIFY(join(joiner, QStringLiteral("b%1").arg(n)));
        QVERIFY(handledSoFar(joiner));
        QCOMPARE(roomCount(server), 16);
        QVERIFY(server.rooms().contains("w/b15"));

        QVERIFY(join(member, "b3"));
        QVERIFY(handledSoFar(member));
        QVERIFY(joiner.client->emitEvent(kHub, "realtime-command", { "to the members" }));
        QVERIFY(member.waitFor("realtime-command", 1));
        QCOMPARE(member.received("realtime-command").first(), QJsonArray { "to the members" });
        const QJsonArray recorded = server.events("realtime-command");
        QCOMPARE(recorded.size(), 1);
        QCOMPARE(recorded.first().toObject().value("rooms").toArray().size(), 16);
    }
};

TESSARY_TEST_MAIN(TestRoomServerBounds, QCoreApplication)
#include "tst_roomserverbounds.moc"
