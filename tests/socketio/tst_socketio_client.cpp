// The socket.io client against a real socket.io server on loopback (tests/peers/socketio):
// handshake, namespace, events both ways, TLS, proxies, heartbeat, reconnection, size limits
// and hostile packets.

#include "tests/socketio/SocketIOProbe.h"
#include "tests/common/OutputCapture.h"
#include "tests/common/SocketIOStandIn.h"
#include "tests/common/TestEnvironment.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QNetworkProxy>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QThread>

#include <memory>

using namespace socketiotest;

class TestSocketIoClient : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Several network threads log at once here.
        m_serialised = std::make_unique<SerialisedMessages>();
        // QSignalSpy keeps signal arguments as QVariant, which needs types known to the meta-type
        // system; serverVerdictsOnTheNamespace reads a QJsonValue back out of a spy this way.
        qRegisterMetaType<QJsonArray>();
        qRegisterMetaType<QJsonValue>();
        // When this fails, Qt Test skips the test functions, so none of them runs into time-outs
        // against a server that did not start.
        QVERIFY2(m_server.start(), qPrintable(m_server.errorText()));
    }

    // Qt Test calls this before each test function and again before each data row. The tests
    // compare absolute counts, such as exactly one "connect", so entries left over from the row
    // before would break them.
    void init()
    {
        m_server.control("POST", "/reset", QJsonObject());
    }

    void handshakeAndNamespace_data()
    {
        QTest::addColumn<QString>("listener");
        QTest::newRow("ws") << "plain";
        QTest::newRow("wss, server trusted through the given CA file") << "secure";
    }

    void handshakeAndNamespace()
    {
        QFETCH(QString, listener);
        const QUrl url = listener == QLatin1String("plain") ? m_server.plainUrl() : m_server.secureUrl();
        // optionsFor() also fills in the CA file that the wss row depends on;
        // untrustedServersAreRefused clears that same field to see the connection refused.
        Probe probe(optionsFor(url));
        QVERIFY(probe.waitOpened());
        QCOMPARE(probe.opened.first().first().toString(), kHub);
        QVERIFY(probe.client->isConnected());

        const QJsonArray received = m_server.received();
        // Counted after the namespace has opened, so the request for the connection and the one
        // for the namespace have both been recorded. A second entry of either kind would mean a
        // hidden retry.
        QCOMPARE(countKind(received, "engine"), 1);
        QCOMPARE(countKind(received, "connect"), 1);
        for (const QJsonValue& entry : received) {
            const QJsonObject object = entry.toObject();
            if (object.value("kind") == "engine") {
                QCOMPARE(object.value("transport").toString(), QString("websocket"));
                QCOMPARE(object.value("protocol").toInt(), 4);
                QVERIFY(object.value("url").toString().startsWith("/socket.io/?"));
            }
            if (object.value("kind") == "connect")
                QCOMPARE(object.value("nsp").toString(), kHub);
        }
        // Asking again for an open namespace changes nothing.
        probe.client->connectNamespace(kHub);
        // The echo serves as a fence: messages on one connection keep their order, so a second
        // connect sent by the line above would be in the server's record before the echo returns.
        QVERIFY(probe.client->emitEvent(kHub, "echo", { "after" }));
        QVERIFY(probe.waitFor("echo", 1));
        QCOMPARE(countKind(m_server.received(), "connect"), 1);
    }

    void credentialsInTheAddressAreNotLogged()
    {
        // Captured from info level upwards because the "Connected to" line checked below must be
        // among the messages.
        MessageCapture messages(QtInfoMsg);
        QUrl url = m_server.plainUrl();
        url.setUserInfo("hub:s3cret-word");
        Probe probe(optionsFor(url));
        QVERIFY(probe.waitOpened());
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Connection to \"http://127.0.0.1:\\d+\" lost"));
        // Losing the connection and coming back makes the client log the address in the warning
        // and in the line for a new connection, so more than the first connect is examined.
        m_server.drop();
        QVERIFY(probe.waitOpened(2));
        // Shows that the capture did see the client's lines; without it the next check would also
        // pass on an empty capture.
        QVERIFY(messages.contains("Connected to"));
        QVERIFY(!messages.contains("s3cret"));
    }

    // Asked for again while the server's answer is on its way: one connect.
    void namespaceAskedOncePerConnection()
    {
        // Holds back the server's answer long enough for both calls below to fall between the
        // opening of the connection and the opening of the namespace.
        m_server.setDelay(300);
        Probe probe(optionsFor(m_server.plainUrl()));
        QSignalSpy engineOpened(probe.client.get(), &Client::opened);
        // This signal reports the connection itself, before the namespace is answered. Waiting for
        // the namespace instead would miss the window under test.
        QVERIFY(engineOpened.wait(5000));
        probe.client->connectNamespace(kHub);
        probe.client->connectNamespace(kHub);
        QVERIFY(probe.waitOpened());
        m_server.setDelay(0);
        // As a fence again: once the echo is back, a second connect would already be recorded, and
        // a second opening of the namespace would have come in before it.
        QVERIFY(probe.client->emitEvent(kHub, "echo", { "once" }));
        QVERIFY(probe.waitFor("echo", 1));
        QCOMPARE(probe.opened.count(), 1);
        QCOMPARE(countKind(m_server.received(), "connect"), 1);
    }

    void untrustedServersAreRefused_data()
    {
        QTest::addColumn<QString>("listener");
        QTest::addColumn<bool>("withTestCa");
        // The two rows separate the causes: here the client has the test CA but the server's
        // certificate comes from another one, in the next row the server is the right one and the
        // client lacks the CA.
        QTest::newRow("certificate from a CA nobody trusts") << "untrusted" << true;
        QTest::newRow("test CA not given") << "secure" << false;
    }

    void untrustedServersAreRefused()
    {
        QFETCH(QString, listener);
        QFETCH(bool, withTestCa);
        ClientOptions options = optionsFor(listener == QLatin1String("untrusted") ? m_server.untrustedUrl()
                                                                                : m_server.secureUrl());
        if (!withTestCa)
            options.caCertificatesFile.clear();
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("\\[ WARN \\] socketio::Connection::_onSslErrors TLS error"));
        Probe probe(options);
        // A scheduled new attempt is the sign that the first one has failed; a refused TLS
        // handshake is treated like any other lost connection, not as a final error.
        QVERIFY(probe.reconnecting.wait(10000));
        QCOMPARE(probe.opened.count(), 0);
        QVERIFY(!probe.client->isConnected());
        // No request reached the server, so the refusal came during the TLS handshake, before the
        // address or anything else was sent over the connection.
        QCOMPARE(countKind(m_server.received(), "engine"), 0);
    }

    void argumentsTravelUnchanged_data()
    {
        QTest::addColumn<QJsonArray>("args");

        // Mixes right-to-left text, characters outside the 16-bit range, joined emoji, and an "e"
        // with a separate combining accent, which would compare unequal if something normalised
        // it. The appended characters include a NUL, where code working on C strings would cut the
        // text, and line separators that JSON allows unescaped.
        const QString awkward = QString::fromUtf8("Grüße, 日本語, עברית, 𝄞 🖊️👩🏽‍🏫, e\xcc\x81, \"quoted\" \\ / \t\n\r")
                                + QChar(0x2028) + QChar(0x2029) + QChar(0xFEFF) + QChar(0x0000) + QChar(0x001F)
                                + QChar(0xFFFF);
        QTest::newRow("one text") << QJsonArray { awkward };
        QTest::newRow("empty text") << QJsonArray { QString() };
        QTest::newRow("one object")
            << QJsonArray { QJsonObject { { "workspaceUuid", "{5c7f0e7a-63b8-4d5e-9a1e-2f9a7c0c1b11}" },
                                          { QString::fromUtf8("ключ ✓"), awkward },
                                          { "nested", QJsonObject { { "n", 1.5e300 }, { "list", QJsonArray { 1, "2", false } } } } } };
        QTest::newRow("text and object") << QJsonArray { "first", QJsonObject { { "a", QJsonValue::Null } } };
        // With an empty list the event on the wire carries its name alone, and the receiving side
        // has to hand out an empty list again.
        QTest::newRow("no argument") << QJsonArray();
    }

    // Sent to the server, which records them and sends them straight back.
    void argumentsTravelUnchanged()
    {
        QFETCH(QJsonArray, args);
        Probe probe(optionsFor(m_server.plainUrl()));
        QVERIFY(probe.waitOpened());
        QVERIFY(probe.client->emitEvent(kHub, "echo", args));
        QVERIFY(probe.waitFor("echo", 1));
        // Compared at both ends on purpose. A mistake made in writing and undone in reading would
        // still give the right echo, but would show in what the server recorded.
        QCOMPARE(probe.received("echo").first(), args);
        const QJsonArray recorded = m_server.events("echo");
        QCOMPARE(recorded.size(), 1);
        QCOMPARE(recorded.first().toObject().value("args").toArray(), args);
    }

    void eventsReachTheClientsThread()
    {
        Probe probe(optionsFor(m_server.plainUrl()));
        QVERIFY(probe.waitOpened());
        // The connection is served by a thread other than the one that made the client;
        // heartbeatGoesOnWhileTheCallerIsBusy depends on this.
        QVERIFY(probe.client->networkThread() != QThread::currentThread());
        QVERIFY(probe.client->networkThread()->isRunning());
        QList<QThread*> threads;
        connect(probe.client.get(), &Client::eventReceived, this, [&threads] { threads.append(QThread::currentThread()); });
        m_server.push("news", { "a" });
        m_server.push("news", { "b" });
        QVERIFY(probe.waitFor("news", 2));
        QCOMPARE(threads, (QList<QThread*> { QThread::currentThread(), QThread::currentThread() }));
        // Comparing whole lists also catches events that arrive twice or in the wrong order.
        QCOMPARE(probe.received("news"), (QList<QJsonArray> { { "a" }, { "b" } }));
    }

    void receivedEventsWaitInABoundedQueue_data()
    {
        QTest::addColumn<int>("maxEvents");
        QTest::addColumn<int>("maxBytes");
        QTest::addColumn<int>("minTaken");
        // A range, not one number, since the byte limit counts memory per message only roughly. In
        // the first row the 16 MiB allowed are far above the 200 KiB or so that 100 messages take,
        // so the count limit alone decides and both ends are 100.
        QTest::addColumn<int>("maxTaken");
        // Each message is about 2 KiB as held in memory (1,000 characters and the event's frame).
        QTest::newRow("count limit") << 100 << (16 << 20) << 100 << 100;
        // 100 KiB divided by about 2 KiB per message leaves room for 49 or 50. The count limit of
        // 10000 lies above the 1000 events sent and cannot take effect.
        QTest::newRow("byte limit") << 10000 << 100 * 1024 << 49 << 50;
        // One message of about 2 KiB exceeds the 1000 bytes, yet an empty queue still takes it;
        // otherwise a message larger than the limit could not get through at all.
        QTest::newRow("byte limit below one message: the first still passes") << 10000 << 1000 << 1 << 1;
    }

    // While this thread is busy, the events of a flood wait up to the limits and the rest are
    // dropped, the newest first, with a log line at once and then at most one a second; the
    // channel goes on once the queue has room.
    void receivedEventsWaitInABoundedQueue()
    {
        QFETCH(int, maxEvents);
        QFETCH(int, maxBytes);
        QFETCH(int, minTaken);
        QFETCH(int, maxTaken);
        constexpr int kEvents = 1000;
        ClientOptions options = optionsFor(m_server.plainUrl());
        options.maxQueuedEvents = maxEvents;
        options.maxQueuedEventBytes = maxBytes;
        Probe probe(options);
        QVERIFY(probe.waitOpened());

        MessageCapture messages(QtWarningMsg, MessageCapture::PassOn::No);
        // This thread busy meanwhile: the answer comes once the client has read every event.
        const QJsonValue flood = m_server.flood("news", { "%N%", QString(1000, QLatin1Char('x')) }, kEvents, QString(), 60000);
        QCOMPARE(flood.toObject().value("sent").toInt(), kEvents);
        // A single mark could be dropped while the queue is still full, so marks are pushed until
        // one arrives. As events keep their order, the flood's surviving events have all been
        // delivered by then.
        QVERIFY(m_server.pushUntil("mark", {}, QString(), [&] { return !probe.received("mark").isEmpty(); }));

        const QList<QJsonArray> taken = probe.received("news");
        QVERIFY2(taken.size() >= minTaken && taken.size() <= maxTaken, qPrintable(QString::number(taken.size())));
        // The numbers must run from 0 without a gap, which shows that the oldest events were kept
        // and the later ones dropped. With the count limit these are 0 to 99.
        for (int i = 0; i < taken.size(); ++i)
            QCOMPARE(taken.at(i).first().toString(), QString::number(i));

        // Every dropped event is counted (the first mark, sent while the queue was still full, may
        // be one of them), in one line at once and one after a second.
        const QRegularExpression dropped("(\\d+) received events dropped");
        // Adds up the numbers in the log lines. A line that does not match yields an empty
        // capture, which toInt() turns into 0, so other warnings do not disturb the sum.
        const auto droppedCounted = [&] {
            int sum = 0;
            for (const QString& line : messages.messages())
                sum += dropped.match(line).captured(1).toInt();
            return sum;
        };
        // For the count limit this waits for 1000 - 100 = 900. The wait is needed because the
        // second line, with the bulk of the count, comes about a second after the first. One lost
        // mark makes 901 the upper bound below.
        QTRY_VERIFY_WITH_TIMEOUT(droppedCounted() >= kEvents - taken.size(), 5000);
        QVERIFY2(droppedCounted() <= kEvents - taken.size() + 1, qPrintable(messages.messages().join('\n')));
        QCOMPARE(messages.messages().filter(dropped).size(), 2);

        m_server.push("news", { "after" });
        // One more than was taken from the flood: the queue has room again and the connection
        // survived the dropping.
        QVERIFY(probe.waitFor("news", taken.size() + 1));
        QCOMPARE(probe.received("news").last(), QJsonArray { "after" });
        QCOMPARE(probe.closed.count(), 0);
    }

    // The network thread answers the server's pings while this thread is busy.
    void heartbeatGoesOnWhileTheCallerIsBusy()
    {
        SocketIOStandIn quick;
        // The numbers are ping interval, ping timeout and largest payload. With 250 and 750 ms the
        // server gives up on a silent client after about a second.
        QVERIFY2(quick.start({ 250, 750, 1000000 }), qPrintable(quick.errorText()));
        Probe probe(optionsFor(quick.plainUrl()));
        QVERIFY(probe.waitOpened());
        QThread::msleep(2500); // busy: ten ping intervals, over twice the server's patience
        QVERIFY(probe.client->emitEvent(kHub, "echo", { "still here" }));
        QVERIFY(probe.waitFor("echo", 1));
        // Waiting for the echo ran this thread's event loop, so a loss during the sleep would have
        // been reported by now.
        QCOMPARE(probe.closed.count(), 0);
        QCOMPARE(countKind(quick.received(), "disconnect"), 0);
        // Still the first connection. A quick reconnection would also have returned the echo, but
        // it would show here as a second entry.
        QCOMPARE(countKind(quick.received(), "engine"), 1);
    }

    // A server that stops talking without closing is noticed after pingInterval + pingTimeout.
    void heartbeatLossIsDetected()
    {
        SocketIOStandIn quick;
        QVERIFY2(quick.start({ 200, 300, 1000000 }), qPrintable(quick.errorText()));
        // The relay between client and server can swallow the traffic and leave the connections
        // open, which looks like a dead network. Stopping the server would close the socket and be
        // noticed at once by other means.
        ClientOptions options = optionsFor(quick.relayUrl());
        // Kept short because the attempts made while the relay is silent end by this time-out, and
        // the test waits for at least two of them.
        options.connectTimeoutMs = 300;
        Probe probe(options);
        QVERIFY(probe.waitOpened());

        // 500 ms is the sum of the 200 ms interval and the 300 ms timeout that the server
        // announced.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("No ping from .* within 500 ms"));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Connection to .* lost: \\\"ping timeout\\\""));
        QElapsedTimer silence;
        silence.start();
        quick.setRelayBlackhole(true);
        QVERIFY(probe.closed.wait(5000));
        QCOMPARE(probe.closed.first().first().toString(), QString("ping timeout"));
        QVERIFY2(silence.elapsed() < 4000, qPrintable(QString::number(silence.elapsed())));
        QVERIFY(!probe.client->isNamespaceOpen(kHub));
        // An event for a closed namespace is refused with false and not kept for later. The last
        // check of this test confirms it: the first echo after the recovery is "back", not "lost".
        QCOMPARE(probe.client->emitEvent(kHub, "echo", { "lost" }), false);

        // Attempts into the black hole end by the connect time-out, and the first one after it
        // heals gets through.
        QTRY_VERIFY_WITH_TIMEOUT(probe.closed.count() >= 3, 10000);
        // The first loss was a ping timeout; the later ones are attempts that never got an answer.
        // The count of three means the original loss and at least two failed attempts.
        QCOMPARE(probe.closed.last().first().toString(), QString("connect timeout"));
        quick.setRelayBlackhole(false);
        QVERIFY(probe.waitOpened(2));
        QVERIFY(probe.client->emitEvent(kHub, "echo", { "back" }));
        QVERIFY(probe.waitFor("echo", 1));
        QCOMPARE(probe.received("echo").first(), QJsonArray { "back" });
    }

    void reconnectionBacksOff_data()
    {
        QTest::addColumn<bool>("kill");
        // A dropped connection finds the server still listening, so one wait is enough. With the
        // server killed, attempts keep failing and the growing waits become visible.
        QTest::newRow("connections dropped") << false;
        QTest::newRow("server killed and restarted") << true;
    }

    // Lost connections come back by themselves, after waits that double up to their cap, and
    // the namespace is asked for again.
    void reconnectionBacksOff()
    {
        QFETCH(bool, kill);
        SocketIOStandIn server;
        QVERIFY2(server.start(), qPrintable(server.errorText()));
        ClientOptions options = optionsFor(server.plainUrl());
        options.reconnectDelayMs = 40;
        options.reconnectDelayMaxMs = 160;
        options.reconnectJitter = 0.5;
        Probe probe(options);
        QVERIFY(probe.waitOpened());

        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Connection to .* lost"));
        if (!kill) {
            server.drop();
            QVERIFY(probe.waitOpened(2));
            // The first attempt after the drop succeeded, so a single wait was announced.
            QCOMPARE(probe.reconnecting.count(), 1);
        } else {
            server.kill();
            // Six failed attempts match the six nominal waits below; more may follow before the
            // server is back, and they are not examined.
            QTRY_VERIFY_WITH_TIMEOUT(probe.reconnecting.count() >= 6, 10000);
            QVERIFY2(server.restart(), qPrintable(server.errorText()));
            QVERIFY(probe.waitOpened(2));
            // Doubling from 40 gives 40, 80, 160, and the cap of 160 holds from there on.
            const QList<int> nominal { 40, 80, 160, 160, 160, 160 };
            for (int i = 0; i < nominal.size(); ++i) {
                const int attempt = probe.reconnecting.at(i).at(0).toInt();
                const int delay = probe.reconnecting.at(i).at(1).toInt();
                QCOMPARE(attempt, i + 1);
                // Half the nominal wait either way, cut at the cap: the first lies in 20 to 60 ms,
                // the second in 40 to 120, and the third in 80 to 160 although 160 * 3 / 2 would
                // be 240.
                QVERIFY2(delay >= nominal.at(i) / 2 && delay <= qMin(160, nominal.at(i) * 3 / 2),
                         qPrintable(QString("attempt %1 waited %2 ms").arg(attempt).arg(delay)));
            }
        }
        // After a mere drop the server's record still holds the first connect, which makes two.
        // The restarted server knows just the one made after its return.
        QCOMPARE(countKind(server.received(), "connect"), kill ? 1 : 2);
        QVERIFY(probe.client->emitEvent(kHub, "echo", { "again" }));
        QVERIFY(probe.waitFor("echo", 1));

        // The next loss starts again from the first wait.
        const int before = probe.reconnecting.count();
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Connection to .* lost"));
        server.drop();
        QVERIFY(probe.reconnecting.wait(5000));
        // Attempt number 1 shows that the successful reconnection has reset the count, and with it
        // the wait.
        QVERIFY(probe.reconnecting.at(before).at(0).toInt() == 1);
        QVERIFY(probe.waitOpened(3));
    }

    // Covers the two ways to stop: closing the whole client, which can be opened again, and giving
    // up one namespace while the connection stays.
    void closeEndsReconnection()
    {
        Probe probe(optionsFor(m_server.plainUrl()));
        QSignalSpy namespaceClosed(probe.client.get(), &Client::namespaceClosed);
        QVERIFY(probe.waitOpened());
        probe.client->close();
        QVERIFY(probe.closed.wait(5000));
        QCOMPARE(namespaceClosed.count(), 1);
        // Waited for, because the server learns of the close on its own time, possibly after the
        // client has already reported it.
        QVERIFY(m_server.waitFor([](const QJsonArray& r) { return countKind(r, "disconnect") == 1; }));
        QCOMPARE(probe.reconnecting.count(), 0);
        QVERIFY(!probe.client->emitEvent(kHub, "echo", { "x" }));

        // The namespace comes back without another connectNamespace(): close() ends the connection
        // but keeps the list of namespaces to ask for.
        probe.client->open();
        QVERIFY(probe.waitOpened(2));
        // A namespace given up is left on the server and not asked for again.
        probe.client->disconnectNamespace(kHub);
        QVERIFY(namespaceClosed.wait(5000));
        QVERIFY(m_server.waitFor([](const QJsonArray& r) { return countKind(r, "disconnect") == 2; }));
        // The server gives this reason when a client leaves by a disconnect packet; a broken
        // connection would be recorded with a different one.
        QCOMPARE(m_server.received().last().toObject().value("reason").toString(), QString("client namespace disconnect"));
        QVERIFY(!probe.client->isNamespaceOpen(kHub));
        QVERIFY(probe.client->isConnected());
    }

    void serverVerdictsOnTheNamespace()
    {
        Probe probe(optionsFor(m_server.plainUrl()));
        QSignalSpy refused(probe.client.get(), &Client::namespaceError);
        QSignalSpy namespaceClosed(probe.client.get(), &Client::namespaceClosed);
        QVERIFY(probe.waitOpened());

        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("The server closed the namespace \"/hub\""));
        // Packet type 1 is a disconnect, here for /hub. It ends the namespace and leaves the
        // connection beneath it alone.
        m_server.sendRaw("1/hub,");
        QVERIFY(namespaceClosed.wait(5000));
        QVERIFY(!probe.client->isNamespaceOpen(kHub));
        QVERIFY(probe.client->isConnected());

        // Refused while open: closed as well.
        probe.client->connectNamespace(kHub);
        QVERIFY(probe.waitOpened(2));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("The server refused the namespace \"/hub\""));
        // Type 4 is a connect error, normally the answer to a connect. Arriving for an open
        // namespace it must both report the refusal and close the namespace.
        m_server.sendRaw("4/hub,{\"message\":\"Not authorized\"}");
        QVERIFY(refused.wait(5000));
        // One from the disconnect packet above and one from the refusal.
        QCOMPARE(namespaceClosed.count(), 2);
        QVERIFY(!probe.client->isNamespaceOpen(kHub));
        QCOMPARE(refused.first().at(1).value<QJsonValue>().toObject().value("message").toString(), QString("Not authorized"));
    }

    void hostilePacketsAreDropped_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("warning");

        // The rows reuse the event name "news" where they can, so a packet let through by mistake
        // would add to the events counted at the end of the test.
        QTest::newRow("cut JSON") << "2/hub,[\"news\",\"abc" << "payload is not JSON";
        QTest::newRow("event without a name") << "2/hub,{\"news\":1}" << "event without a name";
        QTest::newRow("name a number") << "2/hub,[7]" << "event without a name";
        QTest::newRow("binary event") << "51-/hub,[\"news\",{\"_placeholder\":true,\"num\":0}]"
                                      << "binary packets are not supported";
        QTest::newRow("unknown type") << "8/hub," << "unknown packet type";
        QTest::newRow("namespace not asked for") << "2/admin,[\"news\",\"x\"]" << "namespace \"/admin\" that was not asked for";
        QTest::newRow("empty message") << "" << "empty packet";
    }

    // Each is dropped with a log line; the connection stays and the next event arrives.
    void hostilePacketsAreDropped()
    {
        QFETCH(QString, message);
        QFETCH(QString, warning);
        Probe probe(optionsFor(m_server.plainUrl()));
        QVERIFY(probe.waitOpened());
        // The pattern overload matches part of a line, whereas the plain text one wants the whole
        // message. Escaping keeps quotes and slashes of the expected text literal.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QRegularExpression::escape(warning)));
        m_server.sendRaw(message);
        m_server.push("news", { "fine" });
        QVERIFY(probe.waitFor("news", 1));
        // The good event was sent after the bad packet on the same connection. Exactly one "news"
        // means that the reader went on and that nothing of the bad packet was delivered.
        QCOMPARE(probe.received("news"), QList<QJsonArray> { { "fine" } });
        QCOMPARE(probe.closed.count(), 0);
    }

    void incomingSizeLimits_data()
    {
        QTest::addColumn<int>("length");
        QTest::addColumn<bool>("connectionKept");
        // 65536 - 64 = 65472 characters leave room for the event name, the namespace and the
        // brackets, which count towards the message's size too.
        QTest::newRow("just within") << 64 * 1024 - 64 << true;
        QTest::newRow("above the limit: dropped") << 100 * 1024 << true;
        // Two thresholds are at work: a message somewhat above the limit is read and thrown away,
        // one far above it costs the connection.
        QTest::newRow("far above: not even read") << 1024 * 1024 << false;
    }

    void incomingSizeLimits()
    {
        QFETCH(int, length);
        QFETCH(bool, connectionKept);
        ClientOptions options = optionsFor(m_server.plainUrl());
        options.maxIncomingMessageBytes = 64 * 1024;
        Probe probe(options);
        QVERIFY(probe.waitOpened());
        // True for 65472 and false for 102400 and 1048576, with the limit at 65536. Together with
        // connectionKept this picks which warning to expect.
        const bool delivered = length < options.maxIncomingMessageBytes;
        if (!delivered && connectionKept)
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Message of \\d+ bytes dropped: more than the limit of 65536"));
        if (!connectionKept)
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Connection to .* lost"));
        m_server.pushLarge("big", length);
        if (!connectionKept)
            QVERIFY(probe.waitOpened(2));
        m_server.push("small", { "after" });
        QVERIFY(probe.waitFor("small", 1));
        QCOMPARE(probe.received("big").size(), delivered ? 1 : 0);
        if (delivered)
            QCOMPARE(probe.received("big").first().first().toString().size(), length);
        // Tells dropping from reconnecting: the small event arrives in both cases, but a dropped
        // message must not have cost the connection.
        QCOMPARE(probe.closed.count(), connectionKept ? 0 : 1);
    }

    void outgoingSizeLimits_data()
    {
        QTest::addColumn<int>("clientLimit");
        QTest::addColumn<int>("serverLimit");
        QTest::addColumn<int>("length");
        QTest::addColumn<bool>("sent");
        QTest::addColumn<int>("reportedLimit");
        QTest::newRow("within both") << 64 * 1024 << 1000000 << 60 * 1024 << true << 0;
        // 70 * 1024 = 71680 characters exceed the client's 65536. In the next row 20000 are well
        // within the client's 1 MiB but above the 10000 the server announced, so the lower of the
        // two limits decides.
        QTest::newRow("above the client's limit") << 64 * 1024 << 1000000 << 70 * 1024 << false << 64 * 1024;
        QTest::newRow("above the server's limit") << 1024 * 1024 << 10000 << 20000 << false << 10000;
    }

    // Refused here, before a server that would close the connection for it.
    void outgoingSizeLimits()
    {
        QFETCH(int, clientLimit);
        QFETCH(int, serverLimit);
        QFETCH(int, length);
        QFETCH(bool, sent);
        QFETCH(int, reportedLimit);
        SocketIOStandIn server;
        // The third number reaches the client in the server's handshake as the largest payload it
        // accepts.
        QVERIFY2(server.start({ 25000, 20000, serverLimit }), qPrintable(server.errorText()));
        ClientOptions options = optionsFor(server.plainUrl());
        options.maxOutgoingMessageBytes = clientLimit;
        Probe probe(options);
        QVERIFY(probe.waitOpened());
        if (!sent)
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QString("Event \"big\" not sent: \\d+ bytes, more than the limit of %1").arg(reportedLimit)));
        // True even for an event that is too large: the refusal shows in the log line, so a caller
        // cannot learn of it from the return value.
        QVERIFY(probe.client->emitEvent(kHub, "big", { QString(length, QLatin1Char('x')) }));
        QVERIFY(probe.client->emitEvent(kHub, "echo", { "after" }));
        QVERIFY(probe.waitFor("echo", 1));
        // The echo sent afterwards has returned, so a "big" that went out would already be
        // recorded.
        QCOMPARE(server.events("big").size(), sent ? 1 : 0);
        QCOMPARE(probe.closed.count(), 0);
    }

    void proxies_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("connects");
        // This row gives the proxy in the client's options, the next one sets it for the whole
        // application and lets the client pick it up.
        QTest::newRow("given proxy, wss") << "given" << SocketIOStandIn::proxyPassword << true;
        QTest::newRow("application proxy, ws") << "application" << SocketIOStandIn::proxyPassword << true;
        QTest::newRow("wrong credentials") << "given" << "not-the-password" << false;
    }

    void proxies()
    {
        QFETCH(QString, how);
        QFETCH(QString, password);
        QFETCH(bool, connects);
        const QNetworkProxy proxy(QNetworkProxy::HttpProxy, "127.0.0.1", m_server.proxyPort(), SocketIOStandIn::proxyUser,
                                  password);
        ClientOptions options;
        QString expectedHost;
        quint16 expectedPort = 0;
        if (how == QLatin1String("given")) {
            options = optionsFor(m_server.secureUrl());
            options.proxy = proxy;
            expectedHost = "127.0.0.1";
            expectedPort = m_server.securePort();
        } else {
            // Loopback addresses never go through the application's proxy: a name only the
            // proxy knows.
            options = optionsFor(QUrl(QString("http://realtime.tessary.test:%1").arg(m_server.plainPort())));
            // DefaultProxy is Qt's way of saying "use whatever the application has set".
            options.proxy = QNetworkProxy(QNetworkProxy::DefaultProxy);
            QNetworkProxy::setApplicationProxy(proxy);
            expectedHost = "realtime.tessary.test";
            expectedPort = m_server.plainPort();
        }
        if (!connects)
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression("The proxy \"127.0.0.1\" refused the credentials of \"proxy-user\""));
        Probe probe(options);
        if (connects) {
            QVERIFY(probe.waitOpened());
        } else {
            // Wrong credentials count as a failed attempt, after which the client plans another.
            QVERIFY(probe.reconnecting.wait(10000));
            QCOMPARE(probe.opened.count(), 0);
        }
        // The application proxy is global to the process and would otherwise carry over into later
        // tests.
        QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::NoProxy));

        bool tunnelled = false;
        for (const QJsonValue& entry : m_server.received()) {
            const QJsonObject object = entry.toObject();
            // Refused requests are recorded as well, without the authorised mark, so the row with
            // wrong credentials ends with tunnelled still false.
            if (object.value("kind") == "proxy" && object.value("authorized").toBool()) {
                // For the application proxy this is the name, not an address: the client left
                // resolving it to the proxy.
                QCOMPARE(object.value("host").toString(), expectedHost);
                QCOMPARE(object.value("port").toInt(), int(expectedPort));
                tunnelled = true;
            }
        }
        QCOMPARE(tunnelled, connects);
        probe.client.reset();
    }

    void cleanupTestCase()
    {
        m_serialised.reset();
    }

private:
    // Kept for the whole run, from initTestCase to cleanupTestCase, because network threads may
    // log in between tests too.
    std::unique_ptr<SerialisedMessages> m_serialised;
    // Shared by most tests and started once, so a test must not kill it or depend on heartbeat
    // times of its own.
    SocketIOStandIn m_server;
};

TESSARY_TEST_MAIN(TestSocketIoClient, QCoreApplication)

#include "tst_socketio_client.moc"
