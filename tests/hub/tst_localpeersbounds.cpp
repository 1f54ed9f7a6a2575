// The hub server's stand-in and the cloud stand-in's way to it, as scripts/run starts them for a
// person: the hub server keeps no stanzas (a test's keeps them, bounded), and a hub server that
// stops answering holds neither the service's answers nor its events for good: its requests are
// given up after their time, the events waiting for it are bounded (the oldest dropped), an
// answer that names who is where is given without it, and once it answers again the newest
// events reach the hubs. Memory is read from /proc; the hub server is stopped with SIGSTOP.

#include "tests/common/ProcessWatch.h"
#include "tests/common/StandInRequests.h"
#include "tests/common/TestEnvironment.h"
#include "tests/hub/HubPeers.h"
#include "tests/xmpp/XmppTestSupport.h"
#include "xmpp/XMPPMessenger.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QSignalSpy>
#include <QTest>

#include <csignal>
#include <memory>

using namespace xmpptest;

namespace {

const QList<QPair<QByteArray, QByteArray>> jsonType { { "Content-Type", "application/json" } };

// A hub of the peers with its token, signed in to the XMPP server, in a workspace of its own,
// and the ids of the items whose creation it heard.
struct Hub
{
    TestHubAccount account;
    QString token;
    QString workspace;
    QString board;
    std::unique_ptr<XMPPMessenger> messenger;
    QStringList created;
};

} // namespace

class TestLocalPeersBounds : public QObject
{
    Q_OBJECT

private:
    QNetworkAccessManager m_network;

    StandInReply rest(HubPeers& peers, const Hub& hub, const QByteArray& verb, const QString& path, const QByteArray& body = QByteArray())
    {
        return standInRequest(m_network, verb, peers.cloud().baseUrl() + path, hub.token, body, jsonType, true, 30000);
    }

    // The peers started, and a hub in a new workspace of its own that hears its events.
    bool startWithHub(HubPeers& peers, Hub& hub)
    {
        QString error;
        if (!peers.start(&error)) {
            qWarning("%s", qPrintable(error));
            return false;
        }
        hub.account = peers.addHub(QStringLiteral("720001"), QStringLiteral("Bounded"));
        hub.token = peers.cloud().issueToken(hub.account.serial);
        hub.messenger = std::make_unique<XMPPMessenger>();
        if (!peers.signInMessenger(*hub.messenger, hub.account, hub.account.id))
            return false;
        hub.messenger->setHubId(hub.account.id);
        hub.messenger->setHubName(hub.account.name);
        connect(hub.messenger.get(), &XMPPMessenger::itemCreated, this,
                [&hub](const QString&, const QString& id) { hub.created.append(id); });
        const StandInReply created = rest(peers, hub, "POST", "/sec/hub/workspaces", R"({"title":"Bounds","description":"","width":1920,"height":1080})");
        hub.workspace = created.json().value("uuid").toString();
        hub.board = created.json().value("boards").toArray().first()["uuid"].toString();
        QSignalSpy open(hub.messenger.get(), &XMPPMessenger::workspaceOpen);
        return !hub.workspace.isEmpty() && hub.messenger->openWorkspace(hub.workspace) && open.wait(10000);
    }

    // Creates an item of the content on the hub's board: its id, empty when it was not stored.
    QString createItem(HubPeers& peers, const Hub& hub, const QString& content)
    {
        const StandInReply created = rest(peers, hub, "POST", "/sec/hub/workspaces/" + hub.workspace + "/boards/" + hub.board + "/items",
                                          QJsonDocument(QJsonObject { { "content", content } }).toJson());
        return created.status == 201 ? created.json().value("uuid").toString() : QString();
    }

private slots:
    void initTestCase() { registerTypes(); }

    // The events of 150 items of 400 kB reach the hub through the hub server, which keeps none of
    // them (a person's) or each by its start and length (a test's): its resident set stays about as
    // it was. Kept whole, they held some 60 MB.
    void hubServerKeepsNoStanzasWhole_data()
    {
        QTest::addColumn<bool>("record");
        QTest::newRow("a person's hub server") << false;
        QTest::newRow("a test's hub server, with its record") << true;
    }

    void hubServerKeepsNoStanzasWhole()
    {
        QFETCH(bool, record);
        HubPeers peers;
        peers.hubServer().setRecord(record);
        Hub hub;
        QVERIFY(startWithHub(peers, hub));
        const auto createSome = [&](int count) {
            for (int n = 0; n < count; ++n) {
                const QString id = createItem(peers, hub, QString(400 * 1000, QChar('a' + n % 26)));
                if (id.isEmpty() || !PeerProcess::waitUntil([&] { return hub.created.contains(id); }, 20000))
                    return false;
            }
            return true;
        };
        // A few first: the hub server's buffers and heap grow to their working size.
        QVERIFY(createSome(5));
        const ProcessWatch hubServer(peers.hubServer().processId());
        const qint64 before = hubServer.residentKib();
        QVERIFY(createSome(150));
        const double grownMib = double(hubServer.residentKib() - before) / 1024;
        qInfo("150 events of 400 kB: the hub server's resident set grew by %.1f MiB", grownMib);
        QVERIFY2(grownMib < 24, qPrintable(QString("the hub server grew by %1 MiB").arg(grownMib, 0, 'f', 1)));
        if (record) {
            const QStringList sent = peers.hubServer().sent();
            QVERIFY(sent.size() >= 155);
            QVERIFY2(sent.last().size() < 8192 && sent.last().contains("characters]"), qPrintable(sent.last().left(300)));
        }
    }

    // The hub server stops answering (SIGSTOP): the service's answers go on, those that name who
    // is where without it once their time is up, and the events it holds are bounded, the oldest
    // dropped. Once it answers again, the newest events reach the hub. Each bound and time is
    // lowered through "/config". Before, a board's answer waited for good, and so did every event.
    void stalledHubServer()
    {
        HubPeers peers;
        Hub hub;
        QVERIFY(startWithHub(peers, hub));
        peers.cloud().control("POST", "/config", QJsonObject { { "hubServerTimeoutMs", 1000 }, { "presenceTimeoutMs", 500 }, { "eventsWaiting", 10 } });
        const QString first = createItem(peers, hub, QStringLiteral("before the stall"));
        QVERIFY(PeerProcess::waitUntil([&] { return hub.created.contains(first); }, 20000));

        const qint64 pid = peers.hubServer().processId();
        QVERIFY(::kill(pid_t(pid), SIGSTOP) == 0);
        struct Resume
        {
            qint64 pid;
            ~Resume() { ::kill(pid_t(pid), SIGCONT); }
        } resume { pid };
        const QString boardPath = "/sec/hub/workspaces/" + hub.workspace + "/boards/" + hub.board;
        const StandInReply board = rest(peers, hub, "GET", boardPath);
        QCOMPARE(board.status, 200);
        QCOMPARE(board.json().value("items").toArray().size(), 1);
        QCOMPARE(rest(peers, hub, "GET", "/sec/hub/workspaces").status, 200);
        QStringList stalled;
        for (int n = 0; n < 50; ++n) {
            stalled << createItem(peers, hub, QStringLiteral("during the stall %1").arg(n));
            QVERIFY(!stalled.last().isEmpty());
        }
        const QJsonObject waiting = peers.cloud().control("GET", "/counts")["eventsWaiting"].toObject();
        qInfo("waiting for the hub server: %d events, %d dropped", waiting["events"].toInt(), waiting["dropped"].toInt());
        QVERIFY(waiting["events"].toInt() <= 10);
        QVERIFY(waiting["dropped"].toInt() >= 80);

        QVERIFY(::kill(pid_t(pid), SIGCONT) == 0);
        QVERIFY2(PeerProcess::waitUntil([&] { return hub.created.contains(stalled.last()); }, 30000),
                 qPrintable(QString("the hub heard %1 creations").arg(hub.created.size())));
        const QString after = createItem(peers, hub, QStringLiteral("after the stall"));
        QVERIFY(PeerProcess::waitUntil([&] { return hub.created.contains(after); }, 20000));
    }
};

TESSARY_TEST_MAIN(TestLocalPeersBounds, QCoreApplication)
#include "tst_localpeersbounds.moc"
