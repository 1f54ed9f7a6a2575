#include "tests/common/OutputCapture.h"
#include "tests/common/TestEnvironment.h"
#include "tests/xmpp/XmppTestSupport.h"
#include "xmpp/XMPPClient.h"
#include "xmpp/iq/CallToHubIq.h"

#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QXmppClient.h>
#include <QJsonArray>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>
#include <QXmlStreamWriter>

#include <memory>

using xmpp::XMPPClient;
using namespace xmpptest;

namespace {

// Account names as the server keeps them: it lower-cases the node of every address.
const QString kHubA = QStringLiteral("tsy-hub-a");
const QString kHubB = QStringLiteral("tsy-hub-b");

// The time-outs the tests wait for, shorter than the program's own.
constexpr int kLoginTimeoutMs = 1500;
constexpr int kRequestTimeoutMs = 1000;

// A hub-to-hub stanza nested the given number of levels deep ("iq" the first): a chain of
// elements inside a call's element, or directly inside the "iq", where no manager takes it.
class NestedIq : public xmpp::iq::HubSignalingIq
{
public:
    NestedIq(int levels, bool inCall)
        : HubSignalingIq(QXmppIq::Set, QDateTime::currentDateTimeUtc())
        , m_chain(inCall ? levels - 3 : levels - 1)
        , m_inCall(inCall)
    {
    }

    void toXmlElementFromChild(QXmlStreamWriter* writer) const override
    {
        if (m_inCall) {
            writeWrapperStart(writer);
            writer->writeStartElement(QStringLiteral("call-to-hub"));
            writer->writeAttribute(QStringLiteral("hub-name"), QStringLiteral("Deep"));
        }
        for (int i = 0; i < m_chain; ++i)
            writer->writeStartElement(QStringLiteral("x"));
        for (int i = 0; i < m_chain; ++i)
            writer->writeEndElement();
        if (m_inCall) {
            writer->writeEndElement();
            writer->writeEndElement();
        }
    }

private:
    int m_chain;
    bool m_inCall;
};

// Addresses a hub-to-hub stanza from one client to another.
void address(xmpp::iq::HubSignalingIq& stanza, XMPPClient& from, XMPPClient& to)
{
    stanza.setFrom(from.jid());
    stanza.setTo(to.jid());
    stanza.setFromHubId(QStringLiteral("hub-b"));
    stanza.setToHubId(QStringLiteral("hub-a"));
}

} // namespace

// The client connection against the test XMPP server and the hub server stand-in: sign-in,
// encryption and certificates, losing the server, keep-alive, the hub-server requests with their
// answers, errors and time-outs, events, and who may send them.
class TestXmppClient : public QObject
{
    Q_OBJECT

private:
    ProsodyServer m_server;
    HubComponentStandIn m_component;

    std::unique_ptr<XMPPClient> connectedClient(const QString& user = kHubA, const QString& resource = QStringLiteral("main"))
    {
        auto client = std::make_unique<XMPPClient>();
        if (!logIn(*client, m_server, user, resource))
            return nullptr;
        return client;
    }

private slots:
    void initTestCase()
    {
        registerTypes();
        QVERIFY(m_server.addAccount(kHubA, kPassword));
        QVERIFY(m_server.addAccount(kHubB, kPassword));
        QVERIFY2(m_server.start(), qPrintable(m_server.errorText()));
        QVERIFY2(m_component.start(m_server, QLatin1String(xmpp::kHubNamespace)), qPrintable(m_component.errorText()));
    }

    void init()
    {
        m_component.clearScript();
        m_component.clearReceived();
        m_component.clearSent();
    }

    void loginSucceedsOverTls()
    {
        XMPPClient client;
        QVERIFY(logIn(client, m_server, kHubA, QStringLiteral("desk")));
        QVERIFY(client.isConnected());
        QCOMPARE(client.jid(), fullJid(kHubA, QStringLiteral("desk")));
        QCOMPARE(client.hubComponentAddress(), QStringLiteral("hub.xmpp.tessary.test"));

        QSignalSpy disconnected(&client, &XMPPClient::disconnected);
        QVERIFY(client.logout());
        QVERIFY(disconnected.wait(10000));
        QVERIFY(!client.isConnected());
        // A new attempt works on the same client.
        QVERIFY(logIn(client, m_server, kHubA, QStringLiteral("desk")));

        // Also when a receiver of the end starts it at once, inside the library's notification.
        bool loginStarted = false;
        QObject context;
        connect(&client, &XMPPClient::disconnected, &context, [&] {
            loginStarted = client.login(QStringLiteral("127.0.0.1"), m_server.clientPort(), kHubA,
                                        QLatin1String(ProsodyServer::domain), QStringLiteral("again"), kPassword);
        });
        QSignalSpy connected(&client, &XMPPClient::connected);
        QVERIFY(client.logout());
        QVERIFY(connected.wait(10000));
        QVERIFY(loginStarted);
        QCOMPARE(client.jid(), fullJid(kHubA, QStringLiteral("again")));
    }

    void loginFails_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("trustTestCa");
        QTest::newRow("bad password") << QStringLiteral("not-the-password") << true;
        QTest::newRow("server certificate from an unknown CA") << kPassword << false;
    }

    void loginFails()
    {
        QFETCH(QString, password);
        QFETCH(bool, trustTestCa);
        XMPPClient client;
        if (trustTestCa)
            client.setCaCertificates(ProsodyServer::caCertificates());
        QSignalSpy failed(&client, &XMPPClient::loginFail);
        QSignalSpy connected(&client, &XMPPClient::connected);
        QVERIFY(client.login(QStringLiteral("127.0.0.1"), m_server.clientPort(), kHubA, QLatin1String(ProsodyServer::domain),
                             QStringLiteral("r"), password));
        QVERIFY(failed.wait(12000));
        QCOMPARE(failed.count(), 1);
        QCOMPARE(connected.count(), 0);
        QVERIFY(!client.isConnected());
    }

    void loginFailsOnWrongCertificateName()
    {
        ProsodyServer other;
        QVERIFY(other.addAccount(kHubA, kPassword));
        QVERIFY2(other.start(ProsodyServer::Certificate::WrongName), qPrintable(other.errorText()));
        XMPPClient client;
        MessageCapture messages;
        QVERIFY(!logIn(client, other, kHubA, QStringLiteral("r")));
        QVERIFY(messages.contains(QStringLiteral("TLS errors")));
    }

    void loginArgumentsAreChecked()
    {
        XMPPClient client;
        QVERIFY(!client.login(QStringLiteral("127.0.0.1"), 0, kHubA, QStringLiteral("a.test"), QStringLiteral("r"), kPassword));
        QVERIFY(!client.login(QStringLiteral("127.0.0.1"), 5222, kHubA, QStringLiteral("a.test"), QString(), kPassword));
        QVERIFY(client.hubComponentAddress().isEmpty());
        QVERIFY(!client.logout());
        QVERIFY(client.jid().isEmpty());
        QVERIFY(!client.openWorkspace(QStringLiteral("w")));
        // A request that did not go out leaves nothing behind to time out later.
        QCOMPARE(client.pendingRequestCount(), 0);
    }

    // A server that accepts the connection and never speaks: the attempt ends at the login
    // time-out (15 s unless set), the connection is closed, and an earlier attempt's timer never
    // ends a later one.
    void silentServerEndsTheAttempt()
    {
        QTcpServer silent;
        QVERIFY(silent.listen(QHostAddress::LocalHost));
        XMPPClient client;
        QCOMPARE(client.loginTimeout(), 15000);
        client.setLoginTimeout(kLoginTimeoutMs);
        QSignalSpy failed(&client, &XMPPClient::loginFail);
        QElapsedTimer elapsed;
        elapsed.start();
        QVERIFY(client.login(QStringLiteral("127.0.0.1"), silent.serverPort(), kHubA, QStringLiteral("first.test"),
                             QStringLiteral("r"), kPassword));
        QTRY_VERIFY_WITH_TIMEOUT(silent.hasPendingConnections(), 5000);
        std::unique_ptr<QTcpSocket> accepted(silent.nextPendingConnection());
        // A second login while the first runs is refused and names nobody.
        QVERIFY(!client.login(QStringLiteral("127.0.0.1"), silent.serverPort(), kHubA, QStringLiteral("second.test"),
                              QStringLiteral("r"), kPassword));
        QCOMPARE(client.hubComponentAddress(), QStringLiteral("hub.first.test"));

        QVERIFY(failed.wait(20000));
        QVERIFY2(elapsed.elapsed() >= kLoginTimeoutMs - kLoginTimeoutMs / 30, qPrintable(QString::number(elapsed.elapsed())));
        // The attempt is over on the wire too.
        QTRY_COMPARE_WITH_TIMEOUT(accepted->state(), QAbstractSocket::UnconnectedState, 5000);

        // A real server now, with the program's time-out: the earlier timer must not end this
        // attempt.
        client.setLoginTimeout(XMPPClient::kLoginTimeoutMs);
        QVERIFY(logIn(client, m_server, kHubA, QStringLiteral("after-silence")));
        QCOMPARE(client.hubComponentAddress(), QStringLiteral("hub.xmpp.tessary.test"));
    }

    // The server goes away while connected: disconnected, and pending requests end at once.
    void serverStoppedWhileUp()
    {
        ProsodyServer other;
        QVERIFY(other.addAccount(kHubA, kPassword));
        QVERIFY2(other.start(), qPrintable(other.errorText()));
        XMPPClient client;
        QVERIFY(logIn(client, other, kHubA, QStringLiteral("r")));
        QSignalSpy error(&client, &XMPPClient::openWorkspaceError);
        QSignalSpy gone(&client, &XMPPClient::disconnected);
        QSignalSpy failed(&client, &XMPPClient::error);
        QVERIFY(client.openWorkspace(QStringLiteral("w-1")));
        QElapsedTimer elapsed;
        elapsed.start();
        other.stop();
        QTRY_VERIFY_WITH_TIMEOUT(gone.count() + failed.count() >= 1, 8000);
        QCOMPARE(error.count(), 1);
        QCOMPARE(error.first().first().toInt(), 404);
        QVERIFY(elapsed.elapsed() < 9000);
        QCOMPARE(client.pendingRequestCount(), 0);
    }

    void keepAliveLoss_data()
    {
        QTest::addColumn<int>("interval");
        QTest::addColumn<int>("timeout");
        QTest::newRow("time-out shorter than the interval") << 2 << 1;
        QTest::newRow("time-out longer than the interval") << 1 << 2;
    }

    // The keep-alive set once the connection is up applies to it: while the server answers, the
    // connection stays up through several pings; once the server freezes (the connection stays
    // open, nothing answers) the loss is reported within interval and time-out, as an error, with
    // the connection already closed, so that a receiver of the report can log in again at once.
    void keepAliveLoss()
    {
        QFETCH(int, interval);
        QFETCH(int, timeout);
        ProsodyServer other;
        QVERIFY(other.addAccount(kHubA, kPassword));
        QVERIFY2(other.start(), qPrintable(other.errorText()));
        XMPPClient client;
        QVERIFY(logIn(client, other, kHubA, QStringLiteral("r")));
        QSignalSpy failed(&client, &XMPPClient::error);
        QSignalSpy gone(&client, &XMPPClient::disconnected);
        client.setKeepAliveInterval(interval);
        client.setKeepAliveTimeout(timeout);

        // Pings answered: nothing is reported.
        QVERIFY(!failed.wait(3 * (interval + timeout) * 1000));
        QCOMPARE(gone.count(), 0);
        QVERIFY(client.isConnected());

        QSignalSpy requestError(&client, &XMPPClient::openWorkspaceError);
        QVERIFY(client.openWorkspace(QStringLiteral("w-1")));
        struct
        {
            bool connected = true;
            int requestErrors = 0;
            bool refusesRequests = false;
            bool loginStarted = false;
        } atReport;
        QObject context;
        connect(&client, &XMPPClient::error, &context, [&] {
            atReport.connected = client.isConnected();
            atReport.requestErrors = requestError.count();
            atReport.refusesRequests = !client.openWorkspace(QStringLiteral("w-2"));
            QVERIFY(other.resume());
            atReport.loginStarted = client.login(QStringLiteral("127.0.0.1"), other.clientPort(), kHubA,
                                                 QLatin1String(ProsodyServer::domain), QStringLiteral("again"), kPassword);
        });
        QSignalSpy connected(&client, &XMPPClient::connected);
        QVERIFY(other.pause());
        QElapsedTimer elapsed;
        elapsed.start();
        // Timers run late on a loaded machine: some slack above the bound.
        QVERIFY(failed.wait((interval + timeout) * 1000 + 3000));
        const qint64 reportedAfter = elapsed.elapsed();
        QVERIFY2(reportedAfter >= timeout * 1000 - 100 && reportedAfter <= (interval + timeout) * 1000 + 1500,
                 qPrintable(QString::number(reportedAfter)));
        QVERIFY(!atReport.connected);
        QVERIFY(atReport.refusesRequests);
        // The request that was waiting ended with the connection, before the report.
        QCOMPARE(atReport.requestErrors, 1);
        QCOMPARE(requestError.first().first().toInt(), 404);

        QVERIFY(atReport.loginStarted);
        QVERIFY(connected.wait(10000));
        QCOMPARE(client.jid(), fullJid(kHubA, QStringLiteral("again")));
        // The library's own report of the closing added nothing.
        QCOMPARE(failed.count(), 1);
        QCOMPARE(gone.count(), 0);
    }

    void requestsAreAnswered()
    {
        auto client = connectedClient();
        QVERIFY(client);
        m_component.addHub(QStringLiteral("hub-b"), fullJid(kHubB, QStringLiteral("main")), QStringLiteral("Board room"));
        m_component.script({ { "element", "open-workspace" }, { "status", "ongoing" },
                             { "hubInfo", QJsonObject { { "id", "hub-c" }, { "name", "Lab" } } } });
        m_component.script({ { "element", "open-board" },
                             { "presence", QJsonArray { QJsonObject { { "id", "hub-c" }, { "name", "Lab" } },
                                                        QJsonObject { { "id", "hub-d" }, { "name", "Hall" } } } } });

        QSignalSpy hubJid(client.get(), &XMPPClient::getHubJidIqReceived);
        QSignalSpy open(client.get(), &XMPPClient::openWorkspaceIqReceived);
        QSignalSpy join(client.get(), &XMPPClient::joinWorkspaceIqReceived);
        QSignalSpy leave(client.get(), &XMPPClient::leaveWorkspaceIqReceived);
        QSignalSpy board(client.get(), &XMPPClient::openBoardIqReceived);
        QSignalSpy closeBoard(client.get(), &XMPPClient::closeBoardIqReceived);
        QSignalSpy file(client.get(), &XMPPClient::openFileIqResponseReceived);
        QSignalSpy closeFile(client.get(), &XMPPClient::closeFileIqResponseReceived);
        QVERIFY(client->getHubJid(QStringLiteral("hub-b")));
        QVERIFY(client->openWorkspace(QStringLiteral("w-1")));
        QVERIFY(client->joinWorkspace(QStringLiteral("w-2")));
        QVERIFY(client->leaveWorkspace(QStringLiteral("w-3")));
        QVERIFY(client->openBoard(QStringLiteral("w-1"), QStringLiteral("b-1")));
        QVERIFY(client->closeBoard(QStringLiteral("w-1"), QStringLiteral("b-2")));
        QVERIFY(client->openFile(QStringLiteral("w-1"), QStringLiteral("f-1")));
        QVERIFY(client->closeFile(QStringLiteral("w-1"), QStringLiteral("f-2")));
        QTRY_COMPARE_WITH_TIMEOUT(hubJid.count() + open.count() + join.count() + leave.count() + board.count()
                                      + closeBoard.count() + file.count() + closeFile.count(),
                                  8, 8000);

        const auto jid = hubJid.first().first().value<xmpp::iq::GetHubJidIq>();
        QCOMPARE(jid.status(), QStringLiteral("connected"));
        QCOMPARE(jid.hubJid(), fullJid(kHubB, QStringLiteral("main")));
        QCOMPARE(jid.hubInfo().id, QStringLiteral("hub-b"));
        QCOMPARE(jid.hubInfo().name, QStringLiteral("Board room"));
        const auto workspace = open.first().first().value<xmpp::iq::OpenWorkspaceIq>();
        QCOMPARE(workspace.status(), QStringLiteral("ongoing"));
        QCOMPARE(workspace.hubInfo().name, QStringLiteral("Lab"));
        QCOMPARE(join.first().first().value<xmpp::iq::JoinWorkspaceIq>().status(), QStringLiteral("joined"));
        QCOMPARE(leave.first().first().value<xmpp::iq::LeaveWorkspaceIq>().workspaceId(), QStringLiteral("w-3"));
        const auto opened = board.first().first().value<xmpp::iq::OpenBoardIq>();
        QCOMPARE(opened.boardId(), QStringLiteral("b-1"));
        QCOMPARE(opened.presence().size(), 2);
        QCOMPARE(opened.presence().at(1).id, QStringLiteral("hub-d"));
        QCOMPARE(closeBoard.first().first().value<xmpp::iq::CloseBoardIq>().boardId(), QStringLiteral("b-2"));
        QCOMPARE(file.first().first().value<xmpp::iq::OpenFileIq>().fileUuid(), QStringLiteral("f-1"));
        QCOMPARE(closeFile.first().first().value<xmpp::iq::CloseFileIq>().fileUuid(), QStringLiteral("f-2"));
        QCOMPARE(client->pendingRequestCount(), 0);

        // What went on the wire: the requests are addressed to the hub server from our full JID.
        const QString all = m_component.received().join(QLatin1Char('\n'));
        QVERIFY(all.contains(QStringLiteral("<open-workspace workspace-id=\"w-1\"/>")));
        QVERIFY(all.contains(QStringLiteral("<get-hub-jid hub-id=\"hub-b\"/>")));
        QVERIFY(all.contains(QStringLiteral("from=\"") + fullJid(kHubA, QStringLiteral("main")) + QLatin1Char('"')));
    }

    void errorAnswersAreErrors_data()
    {
        QTest::addColumn<bool>("withElement");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("condition");
        QTest::addColumn<int>("expected");
        QTest::newRow("error with its code") << false << 403 << QStringLiteral("forbidden") << 403;
        QTest::newRow("error repeating the request") << true << 409 << QStringLiteral("conflict") << 409;
        QTest::newRow("error without a code") << false << -1 << QStringLiteral("not-allowed") << 405;
    }

    void errorAnswersAreErrors()
    {
        QFETCH(bool, withElement);
        QFETCH(int, code);
        QFETCH(QString, condition);
        QFETCH(int, expected);
        auto client = connectedClient();
        QVERIFY(client);
        QJsonObject error { { "condition", condition }, { "withElement", withElement } };
        if (code > 0)
            error.insert(QStringLiteral("code"), code);
        m_component.script({ { "element", "close-board" }, { "error", error } });
        QSignalSpy answered(client.get(), &XMPPClient::closeBoardIqReceived);
        QSignalSpy failed(client.get(), &XMPPClient::closeBoardError);
        QVERIFY(client->closeBoard(QStringLiteral("w"), QStringLiteral("b")));
        QVERIFY(failed.wait(5000));
        QCOMPARE(failed.first().first().toInt(), expected);
        QCOMPARE(answered.count(), 0);
        QCOMPARE(client->pendingRequestCount(), 0);
    }

    void hubJidErrorsAndWrongAnswers()
    {
        auto client = connectedClient();
        QVERIFY(client);
        // Unknown hub: the stand-in answers item-not-found; an answer about another hub counts
        // as no answer about this one.
        m_component.script({ { "element", "get-hub-jid" }, { "times", 1 }, { "status", "connected" },
                             { "hubJid", fullJid(kHubB, QStringLiteral("x")) },
                             { "hubInfo", QJsonObject { { "id", "hub-other" }, { "name", "Other" } } } });
        QSignalSpy answered(client.get(), &XMPPClient::getHubJidIqReceived);
        QSignalSpy missing(client.get(), &XMPPClient::getHubIdNotExist);
        QVERIFY(client->getHubJid(QStringLiteral("hub-asked")));
        QVERIFY(client->getHubJid(QStringLiteral("hub-nobody-knows")));
        QTRY_COMPARE_WITH_TIMEOUT(missing.count(), 2, 5000);
        QCOMPARE(answered.count(), 0);
    }

    // Silence, a late answer, an answer with an unknown id and one from somebody else: each
    // request ends once, with 404 at its time-out (10 s unless set), and nothing follows.
    void requestTimeouts()
    {
        auto client = connectedClient();
        QVERIFY(client);
        QCOMPARE(client->requestTimeout(), 10000);
        client->setRequestTimeout(kRequestTimeoutMs);
        m_component.script({ { "element", "open-workspace" }, { "silent", true } });
        m_component.script({ { "element", "join-workspace" }, { "delayMs", kRequestTimeoutMs + 600 } });
        m_component.script({ { "element", "open-board" }, { "wrongId", true } });
        m_component.script({ { "element", "close-board" }, { "from", QStringLiteral("impostor@hub.xmpp.tessary.test") } });
        m_component.script({ { "element", "open-file" }, { "wrongId", true }, { "error", QJsonObject { { "code", 403 } } } });
        QSignalSpy openError(client.get(), &XMPPClient::openWorkspaceError);
        QSignalSpy joinError(client.get(), &XMPPClient::joinWorkspaceError);
        QSignalSpy joined(client.get(), &XMPPClient::joinWorkspaceIqReceived);
        QSignalSpy boardError(client.get(), &XMPPClient::openBoardError);
        QSignalSpy board(client.get(), &XMPPClient::openBoardIqReceived);
        QSignalSpy closeError(client.get(), &XMPPClient::closeBoardError);
        QSignalSpy closed(client.get(), &XMPPClient::closeBoardIqReceived);
        QSignalSpy fileError(client.get(), &XMPPClient::openFileError);
        // Two requests of one kind in parallel: two ids, each ends on its own.
        QVERIFY(client->openWorkspace(QStringLiteral("w-1")));
        QVERIFY(client->openWorkspace(QStringLiteral("w-2")));
        QVERIFY(client->joinWorkspace(QStringLiteral("w-3")));
        QVERIFY(client->openBoard(QStringLiteral("w"), QStringLiteral("b")));
        QVERIFY(client->closeBoard(QStringLiteral("w"), QStringLiteral("b")));
        QVERIFY(client->openFile(QStringLiteral("w"), QStringLiteral("f")));
        QElapsedTimer elapsed;
        elapsed.start();
        QTRY_COMPARE_WITH_TIMEOUT(openError.count() + joinError.count() + boardError.count() + closeError.count()
                                      + fileError.count(),
                                  6, 15000);
        QVERIFY(elapsed.elapsed() >= kRequestTimeoutMs - kRequestTimeoutMs / 10);
        // The late answer arrives after the time-out and is dropped: once an event the hub server
        // sent after it is in, so is the answer (one stream, in order).
        QTRY_VERIFY_WITH_TIMEOUT(m_component.sent().join(QString()).contains(QStringLiteral("join-workspace")), 5000);
        QSignalSpy after(client.get(), &XMPPClient::workspaceJoinedIqReceived);
        QVERIFY(m_component.push(client->jid(), QStringLiteral("<workspace-joined workspace-id=\"after\"/>")));
        QVERIFY(after.wait(5000));
        for (QSignalSpy* spy : { &openError, &joinError, &boardError, &closeError, &fileError })
            for (const QList<QVariant>& arguments : qAsConst(*spy))
                QCOMPARE(arguments.first().toInt(), 404);
        QCOMPARE(openError.count(), 2);
        QCOMPARE(joinError.count(), 1);
        QCOMPARE(joined.count(), 0);
        QCOMPARE(board.count(), 0);
        QCOMPARE(closed.count(), 0);
        QCOMPARE(client->pendingRequestCount(), 0);
    }

    // Events reach their signal once and are acknowledged; events from anybody but the hub
    // server, or of a type an event never has, are refused and go nowhere.
    void eventsAndWhoMaySendThem()
    {
        auto client = connectedClient(kHubA, QStringLiteral("events"));
        QVERIFY(client);
        const QString me = fullJid(kHubA, QStringLiteral("events"));
        QSignalSpy joined(client.get(), &XMPPClient::workspaceJoinedIqReceived);
        const QString event = QStringLiteral("<workspace-joined workspace-id=\"w-9\"><hub-info name=\"Lab\" id=\"hub-c\"/></workspace-joined>");
        QVERIFY(m_component.push(me, event, 1, { { "id", "event-ok" } }));
        QVERIFY(m_component.push(me, event, 1, { { "id", "event-forged" }, { "from", "impostor@hub.xmpp.tessary.test" } }));
        QVERIFY(m_component.push(me, event, 1, { { "id", "event-result" }, { "type", "result" } }));
        // An event after them: once it is in, so are they (one stream, in order).
        QVERIFY(m_component.push(me, QStringLiteral("<workspace-joined workspace-id=\"after\"/>"), 1, { { "id", "event-after" } }));
        QTRY_VERIFY_WITH_TIMEOUT(!joined.isEmpty()
                                     && joined.last().first().value<xmpp::iq::WorkspaceJoinedIq>().workspaceId()
                                         == QLatin1String("after"),
                                 5000);
        QTRY_VERIFY_WITH_TIMEOUT(m_component.received().join(QString()).contains(QStringLiteral("event-forged")), 5000);
        QCOMPARE(joined.count(), 2);
        const auto received = joined.first().first().value<xmpp::iq::WorkspaceJoinedIq>();
        QCOMPARE(received.workspaceId(), QStringLiteral("w-9"));
        QCOMPARE(received.hubInfo().id, QStringLiteral("hub-c"));

        const QStringList answers = m_component.received();
        auto answerTo = [&answers](const QString& id) {
            for (const QString& stanza : answers)
                if (stanza.contains(QStringLiteral("id=\"") + id + QLatin1Char('"')))
                    return stanza;
            return QString();
        };
        QVERIFY2(answerTo(QStringLiteral("event-ok")).contains(QStringLiteral("type=\"result\"")), qPrintable(answers.join('\n')));
        QVERIFY(answerTo(QStringLiteral("event-forged")).contains(QStringLiteral("type=\"error\"")));
        QVERIFY(answerTo(QStringLiteral("event-result")).isEmpty());
    }

    void forgedEventFromAnotherAccountIsDropped()
    {
        auto client = connectedClient(kHubA, QStringLiteral("target"));
        QVERIFY(client);
        auto intruder = connectedClient(kHubB, QStringLiteral("intruder"));
        QVERIFY(intruder);
        QSignalSpy joined(client.get(), &XMPPClient::workspaceJoinedIqReceived);
        QSignalSpy refusal(intruder.get(), &XMPPClient::deliveryFailed);
        xmpp::iq::WorkspaceJoinedIq forged;
        forged.setFrom(intruder->jid());
        forged.setTo(fullJid(kHubA, QStringLiteral("target")));
        forged.setWorkspaceId(QStringLiteral("w-1"));
        QVERIFY(intruder->sendPacket(forged));
        // A hub-to-hub stanza after it shows the forged one was handled first (same sender, in order).
        QSignalSpy call(client.get(), &XMPPClient::callToHubIqReceived);
        xmpp::iq::CallToHubIq marker;
        marker.setFrom(intruder->jid());
        marker.setTo(fullJid(kHubA, QStringLiteral("target")));
        marker.setFromHubId(QStringLiteral("hub-b"));
        marker.setToHubId(QStringLiteral("hub-a"));
        marker.setHubName(QStringLiteral("B"));
        QVERIFY(intruder->sendPacket(marker));
        QVERIFY(call.wait(5000));
        QCOMPARE(joined.count(), 0);
    }

    // Another account of the server sends a stanza nested as deep as it likes. One nested deeper
    // than the limit is dropped before the library reads it (it would overflow the stack); the
    // connection goes on with the stanzas after it.
    void deeplyNestedStanzaFromAnotherAccount_data()
    {
        QTest::addColumn<int>("levels");
        QTest::addColumn<bool>("inCall");
        QTest::addColumn<bool>("read");
        QTest::newRow("100 levels in a call") << 100 << true << true;
        QTest::newRow("100 levels in an unknown iq") << 100 << false << true;
        QTest::newRow("20,000 levels in a call") << 20000 << true << false;
        QTest::newRow("20,000 levels in an unknown iq") << 20000 << false << false;
    }

    void deeplyNestedStanzaFromAnotherAccount()
    {
        QFETCH(int, levels);
        QFETCH(bool, inCall);
        QFETCH(bool, read);
        auto client = connectedClient(kHubA, QStringLiteral("deep"));
        auto sender = connectedClient(kHubB, QStringLiteral("deep"));
        QVERIFY(client && sender);
        QSignalSpy calls(client.get(), &XMPPClient::callToHubIqReceived);
        QSignalSpy refused(sender.get(), &XMPPClient::deliveryFailed);
        MessageCapture messages;
        NestedIq deep(levels, inCall);
        address(deep, *sender, *client);
        QVERIFY(sender->sendPacket(deep));
        xmpp::iq::CallToHubIq marker;
        address(marker, *sender, *client);
        marker.setHubName(QStringLiteral("Marker"));
        QVERIFY(sender->sendPacket(marker));

        // Stanzas of one sender arrive in order: once the marker is in, the deep one was handled.
        auto hubName = [&calls](int i) { return calls.at(i).first().value<xmpp::iq::CallToHubIq>().hubName(); };
        QTRY_VERIFY_WITH_TIMEOUT(!calls.isEmpty() && hubName(calls.count() - 1) == QLatin1String("Marker"), 10000);
        QCOMPARE(calls.count(), read && inCall ? 2 : 1);
        if (read && inCall)
            QCOMPARE(hubName(0), QStringLiteral("Deep"));
        if (read && !inCall) // the library answers a stanza nobody takes with an error
            QTRY_VERIFY_WITH_TIMEOUT(!refused.isEmpty() && refused.first().at(1).toString() == deep.id(), 5000);
        QCOMPARE(messages.contains(QStringLiteral("nested deeper than")), !read);
        QVERIFY(client->isConnected());
    }

    void bouncedHubToHubMessageIsADeliveryFailure()
    {
        auto client = connectedClient(kHubA, QStringLiteral("bounce"));
        QVERIFY(client);
        QSignalSpy failed(client.get(), &XMPPClient::deliveryFailed);
        xmpp::iq::CallToHubIq call;
        call.setFrom(client->jid());
        call.setTo(fullJid(kHubB, QStringLiteral("nobody-here")));
        call.setFromHubId(QStringLiteral("hub-a"));
        call.setToHubId(QStringLiteral("hub-b"));
        call.setHubName(QStringLiteral("A"));
        QVERIFY(client->sendPacket(call));
        QVERIFY(failed.wait(5000));
        QCOMPARE(failed.first().at(0).toString(), fullJid(kHubB, QStringLiteral("nobody-here")));
        QCOMPARE(failed.first().at(1).toString(), call.id());
    }
};

TESSARY_TEST_MAIN(TestXmppClient, QCoreApplication)
#include "tst_xmppclient.moc"
