// Two hubs on one board, each a canvas manager in its own process: this test's and a second run of
// this program in its peer mode (TSY_TWOHUBS_PEER set). Both store through the cloud stand-in, hear
// the service's item events through the test XMPP server and the hub server stand-in, and share the
// board's room of the real-time server. The peer prints its board on stdout whenever it changes
// ("board <count> <service id of shape 1> <service id of shape 2>", "-" for a shape it does not
// show) and each item event it hears ("heard created|deleted <service id>").

#include "tests/canvas/CanvasManagerFixture.h"
#include "tests/common/OutputCapture.h"
#include "tests/common/SocketIOStandIn.h"
#include "tests/common/TestEnvironment.h"
#include "tests/xmpp/XmppTestSupport.h"
#include "xmpp/XMPPMessenger.h"

#include <QNetworkProxy>
#include <QProcess>
#include <QSocketNotifier>
#include <QTimer>

#include <cstdio>
#include <unistd.h>

using namespace managertest;
using namespace xmpptest;

namespace {

// Runs one program in two roles: main hands over to runPeer when the environment marks the process
// as the peer, and otherwise runs the test class. initTestCase starts the servers and opens its
// own board before it launches the peer, because the peer learns their addresses and the board
// from its environment. From then on the test reads the peer's stdout lines and ends it by closing
// its stdin. Item events reach the hubs when a test pushes them with announce. The test slots run
// in declaration order on one shared board, so the second starts with whatever the first left
// there.
const QString kHubOne = QStringLiteral("tsy-hub-one");
const QString kHubTwo = QStringLiteral("tsy-hub-two");
const QString kResource = QStringLiteral("board");

SocketIOClient::Settings roomSettings(const QUrl& url, const QString& serial)
{
    SocketIOClient::Settings settings;
    settings.connection.url = url;
    // NoProxy keeps an application-wide proxy from being applied to the connection to the test's
    // own room server.
    settings.connection.proxy = QNetworkProxy(QNetworkProxy::NoProxy);
    settings.connection.caCertificatesFile = CloudStandIn::caCertificateFile();
    settings.connection.connectTimeoutMs = 3000;
    settings.connection.reconnectDelayMs = 50;
    settings.serialNumber = serial;
    return settings;
}

// Flushed line by line: stdout is a pipe here, which stdio buffers in blocks, so without the flush
// the test would wait for lines still held in the peer.
void say(const QByteArray& line)
{
    std::fputs((line + '\n').constData(), stdout);
    std::fflush(stdout);
}

// The second hub: opens the board named by the environment and reports what it shows.
int runPeer()
{
    registerTypes();
    const QByteArray workspace = qgetenv("TSY_PEER_WORKSPACE");
    const QByteArray board = qgetenv("TSY_PEER_BOARD");
    Plovant::ClientSettings cloud;
    cloud.host = QString::fromUtf8(qgetenv("TSY_PEER_CLOUD"));
    cloud.certificateFile = CloudStandIn::clientCertificateFile();
    cloud.privateKeyFile = CloudStandIn::clientKeyFile();
    cloud.privateKeyPassphrase = CloudStandIn::clientKeyPassphrase();
    cloud.caCertificatesFile = CloudStandIn::caCertificateFile();
    cloud.userId = [] { return QStringLiteral("S-1-5-21-1-2-3-1002"); };
    // Locals are destroyed in reverse order, so the manager, declared after the persistence, room
    // and picture objects, goes before the objects whose addresses it is given.
    Plovant::PlovantAPI api(cloud);
    api.setApiToken(QString::fromUtf8(qgetenv("TSY_PEER_TOKEN")));
    PlovantPersintenceAPI persistence(&api);
    SocketIOClient room(roomSettings(QUrl(QString::fromUtf8(qgetenv("TSY_PEER_ROOM"))), QStringLiteral("TSY-TEST-0002")));
    PictureDownloader pictures(cloud, &ImageCache::instance());
    CanvasManager manager;
    manager.setRealTimeClient(&room);
    manager.setPersistence(&persistence);
    manager.setPictureDownloader(&pictures);

    XMPPMessenger messenger;
    QObject::connect(&messenger, &XMPPMessenger::itemCreated, &manager, &CanvasManager::onPersistenceItemCreated);
    QObject::connect(&messenger, &XMPPMessenger::itemUpdated, &manager, &CanvasManager::onPersistenceItemUpdated);
    QObject::connect(&messenger, &XMPPMessenger::itemDeleted, &manager, &CanvasManager::onPersistenceItemDeleted);
    // Said after the manager has taken the event (queued behind its own handling).
    QObject::connect(&messenger, &XMPPMessenger::itemCreated, &manager,
                     [](const QString&, const QString& itemId) { say("heard created " + itemId.toUtf8()); }, Qt::QueuedConnection);
    // One deletion event can name several items; a line for each lets the test look for an exact
    // line per record.
    QObject::connect(&messenger, &XMPPMessenger::itemDeleted, &manager,
                     [](const QString&, const QStringList& items) {
                         for (const QString& itemId : items)
                             say("heard deleted " + itemId.toUtf8());
                     }, Qt::QueuedConnection);

    HubWorkspaceModel workspaceModel;
    workspaceModel.setUuid(QString::fromUtf8(workspace));
    workspaceModel.setTittle(QStringLiteral("Workspace"));
    workspaceModel.setWidth(3840);
    workspaceModel.setHeight(2160);
    // The position given here and the active board number set below are both 1, so they name the
    // same board.
    HubBoardModel first;
    first.setUuid(QString::fromUtf8(board));
    first.setPosition(1);
    workspaceModel.addBoard(&first);
    workspaceModel.setActiveBoardNumber(1);

    QObject::connect(&manager, &CanvasManager::progressBarFinished, &manager, [] { say("ready"); });
    // The board is opened only after the XMPP login, so the peer is already listening for item
    // events when its load begins. Capturing by reference holds because the event loop runs inside
    // this function.
    QObject::connect(&messenger, &XMPPMessenger::connected, &manager, [&] { manager.changeToActiveBoard(&workspaceModel); });
    messenger.setCaCertificates(ProsodyServer::caCertificates());
    messenger.login(QStringLiteral("127.0.0.1"), quint16(qEnvironmentVariableIntValue("TSY_PEER_XMPP_PORT")), kHubTwo,
                    QLatin1String(ProsodyServer::domain), kResource, kPassword);

    // The board is polled every 20 ms and printed only when the line differs from the last one. A
    // state that comes and goes between two polls is never printed, so a test can wait for a
    // lasting state but not count on a passing one.
    QByteArray last;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, &manager, [&] {
        WhiteboardCanvas* canvas = manager.whiteboard();
        if (!canvas)
            return;
        QByteArray line = "board " + QByteArray::number(canvas->getShapesNumber());
        for (int n : { 1, 2 }) {
            IShape* shape = canvas->getShape(QUuid(shapeId(n)));
            // A shape on the board that has no service id yet also prints "-", while the count
            // includes it: shape 1 drawn but not stored gives "board 1 - -", and "board 1 <id> -"
            // once it has its id.
            line += ' ' + (shape && !shape->externalId().isEmpty() ? shape->externalId() : QByteArray("-"));
        }
        if (line != last)
            say(last = line);
    });
    watch.start(20);

    // The test closes the peer's input when it is done with it.
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &manager, [&] {
        char buffer[256];
        // A read of 0 is the end of input and a negative one an error; both end the peer. Bytes
        // that do arrive are discarded.
        if (::read(STDIN_FILENO, buffer, sizeof buffer) <= 0) {
            // A closed pipe stays readable, so an enabled notifier would keep firing until the
            // loop has ended.
            input.setEnabled(false);
            manager.setPersistence(nullptr);
            QCoreApplication::quit();
        }
    });
    return QCoreApplication::exec();
}

} // namespace

class TestCanvasManagerTwoHubs : public QObject
{
    Q_OBJECT

private:
    SocketIOStandIn m_room;
    ProsodyServer m_xmpp;
    HubComponentStandIn m_component;
    std::unique_ptr<XMPPMessenger> m_messenger;
    std::unique_ptr<SerialisedMessages> m_serialised;
    ManagerFixture f;
    QProcess m_peer;
    // Grows for the whole run and is never cleared, so contains() also finds lines from an earlier
    // test. The lookups for heard events stay exact because each line carries the service id of
    // its record.
    QStringList m_peerLines;

    QString roomName() const { return f.workspace + QLatin1Char('/') + f.board; }
    // A room nobody has joined is missing from the object and reads as an empty array, giving 0.
    int roomSize() { return m_room.rooms().value(roomName()).toArray().size(); }
    // Searches from the newest line back, since "heard" lines are mixed in with the board lines.
    // Null until the peer has printed its first board.
    QString peerBoard() const
    {
        for (int i = m_peerLines.size() - 1; i >= 0; --i)
            if (m_peerLines.at(i).startsWith(QLatin1String("board ")))
                return m_peerLines.at(i);
        return QString();
    }

    // What the service tells every hub of the workspace once it has stored or removed an item.
    bool announce(const QString& element)
    {
        // Hub one is served first, and a failed push there skips hub two, so true means that both
        // pushes succeeded.
        return m_component.push(fullJid(kHubOne, kResource), element) && m_component.push(fullJid(kHubTwo, kResource), element);
    }
    QString created(const QByteArray& serviceId, const QJsonObject& content) const
    {
        // The content is JSON inside an XML attribute: escaping keeps its quotes from ending the
        // attribute. The three-argument arg() replaces all markers in one pass, so a "%2" within
        // the content would be left alone.
        return QStringLiteral("<item-created item-id=\"%1\" creation-ts=\"5\" workspace-id=\"%2\" item-content=\"%3\"/>")
            .arg(QString::fromUtf8(serviceId), f.workspace,
                 CanvasItem::contentText(f.workspace, f.board, content).toHtmlEscaped());
    }
    QString deleted(const QByteArray& serviceId) const
    {
        return "<items-deleted workspace-id=\"" + f.workspace + "\"><items><item-id>" + QString::fromUtf8(serviceId)
            + "</item-id></items></items-deleted>";
    }

private slots:
    void initTestCase()
    {
        registerTypes();
        m_serialised = std::make_unique<SerialisedMessages>();
        QVERIFY(f.start());
        QVERIFY2(m_room.start(), qPrintable(m_room.errorText()));
        QVERIFY(m_xmpp.addAccount(kHubOne, kPassword));
        QVERIFY(m_xmpp.addAccount(kHubTwo, kPassword));
        QVERIFY2(m_xmpp.start(), qPrintable(m_xmpp.errorText()));
        QVERIFY2(m_component.start(m_xmpp, QLatin1String(xmpp::kHubNamespace)), qPrintable(m_component.errorText()));

        // plainUrl is read once the room server runs, and the settings are in place before the
        // reset. The connections below come after it, as they bind to the manager the fixture
        // holds then.
        f.realTimeSettings = roomSettings(m_room.plainUrl(), QStringLiteral("TSY-TEST-0001"));
        f.reset();
        m_messenger = std::make_unique<XMPPMessenger>();
        connect(m_messenger.get(), &XMPPMessenger::itemCreated, f.manager.get(), &CanvasManager::onPersistenceItemCreated);
        connect(m_messenger.get(), &XMPPMessenger::itemUpdated, f.manager.get(), &CanvasManager::onPersistenceItemUpdated);
        connect(m_messenger.get(), &XMPPMessenger::itemDeleted, f.manager.get(), &CanvasManager::onPersistenceItemDeleted);
        m_messenger->setCaCertificates(ProsodyServer::caCertificates());
        // The spy exists before login is called, so the signal cannot be missed.
        QSignalSpy connected(m_messenger.get(), &XMPPMessenger::connected);
        QVERIFY(m_messenger->login(QStringLiteral("127.0.0.1"), m_xmpp.clientPort(), kHubOne, QLatin1String(ProsodyServer::domain),
                                   kResource, kPassword));
        QVERIFY(connected.wait(10000));
        QVERIFY(f.open());

        // Starts from this process's environment so that the peer keeps what the program needs to
        // run, such as library paths. main only checks that TSY_TWOHUBS_PEER is set, not its
        // value.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("TSY_TWOHUBS_PEER", "1");
        environment.insert("TSY_PEER_CLOUD", f.standIn().baseUrl());
        environment.insert("TSY_PEER_TOKEN", f.rest.token());
        environment.insert("TSY_PEER_WORKSPACE", f.workspace);
        environment.insert("TSY_PEER_BOARD", f.board);
        environment.insert("TSY_PEER_ROOM", m_room.plainUrl().toString());
        environment.insert("TSY_PEER_XMPP_PORT", QString::number(m_xmpp.clientPort()));
        m_peer.setProcessEnvironment(environment);
        // The peer's stderr goes straight to this test's own, which leaves its stdout to the
        // reported lines.
        m_peer.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        connect(&m_peer, &QProcess::readyReadStandardOutput, this, [this] {
            // One signal can bring several lines or part of one; an unfinished line stays buffered
            // until its newline arrives. Trimming removes that newline, so lines can be compared
            // whole.
            while (m_peer.canReadLine())
                m_peerLines.append(QString::fromUtf8(m_peer.readLine()).trimmed());
        });
        m_peer.start(QCoreApplication::applicationFilePath(), QStringList());
        QVERIFY(m_peer.waitForStarted(10000));
        QTRY_VERIFY_WITH_TIMEOUT(m_peerLines.contains(QStringLiteral("ready")), 20000);
        // Both hubs must be in the room and the peer's board empty before any test draws;
        // otherwise a later "board" line could not be put down to the test's own shape.
        QVERIFY(m_room.waitFor([&](const QJsonArray&) { return roomSize() == 2; }));
        QTRY_COMPARE_WITH_TIMEOUT(peerBoard(), QStringLiteral("board 0 - -"), 10000);
        // Drops the requests made while the boards opened, so the counts in the first test cover
        // only its own shape.
        f.standIn().clearRequests();
    }

    void cleanupTestCase()
    {
        if (m_peer.state() != QProcess::NotRunning) {
            // The peer reads the end of its input and quits by itself; it is killed only if that
            // takes more than 10 seconds, and the last wait then collects it.
            m_peer.closeWriteChannel();
            if (!m_peer.waitForFinished(10000))
                m_peer.kill();
            m_peer.waitForFinished(5000);
        }
        // Cut before the fixture finishes, so that an event arriving late no longer reaches its
        // manager. The messenger is null when initTestCase failed before creating it.
        if (m_messenger)
            disconnect(m_messenger.get(), nullptr, f.manager.get(), nullptr);
        f.finish();
        m_messenger.reset();
    }

    void drawnShapeIsStoredOnceAndShownOnTheOtherHub()
    {
        QSignalSpy stored(f.persistence.get(), &PersistenceAPI::itemCreated);
        const QUuid id = f.draw(1);
        QVERIFY(stored.wait(10000));
        const auto items = f.stored();
        QCOMPARE(items.keys(), QList<QByteArray>({ shapeId(1) }));
        const QByteArray serviceId = items.value(shapeId(1)).first;
        // The id comes from the service's answer to the store request, as nothing has been
        // announced at this point.
        QCOMPARE(f.whiteboard()->getShapeModel(id)->externalId(), serviceId);

        QVERIFY(announce(created(serviceId, items.value(shapeId(1)).second)));
        QTRY_VERIFY_WITH_TIMEOUT(m_peerLines.contains("heard created " + QString::fromUtf8(serviceId)), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(peerBoard(), "board 1 " + QString::fromUtf8(serviceId) + " -", 10000);
        QCOMPARE(f.whiteboard()->getShapesNumber(), 1);
        // Neither hub stores the shape again, whatever it heard.
        QCOMPARE(f.itemRequests("POST"), 1);
        QCOMPARE(f.itemRequests("PUT") + f.itemRequests("DELETE"), 0);
    }

    void deletedBeforeItsConfirmationLeavesNothing()
    {
        f.standIn().clearRequests();
        // The answer to the POST is held back 300 ms, so the deletion below comes while the shape
        // has no service id. The DELETE can name the record only once that answer is in.
        f.standIn().script(QJsonObject { { "method", "POST" }, { "pathPrefix", f.boardPath() + "/items" }, { "delayMs", 300 }, { "action", "pass" } });
        QSignalSpy stored(f.persistence.get(), &PersistenceAPI::itemCreated);
        const QUuid id = f.draw(2);
        f.whiteboard()->deleteItemByUuid(id, true);
        QVERIFY(stored.wait(10000));
        QTRY_COMPARE_WITH_TIMEOUT(f.itemRequests("DELETE"), 1, 10000);
        const QByteArray serviceId = stored.first().at(1).toByteArray();
        QVERIFY(!serviceId.isEmpty());
        QVERIFY(!f.stored().contains(shapeId(2)));

        // The service's events for the creation and the removal reach both hubs in their order.
        QSignalSpy removals(m_messenger.get(), &XMPPMessenger::itemDeleted);
        QVERIFY(announce(created(serviceId, rectangleJson(2))));
        QVERIFY(announce(deleted(serviceId)));
        // Hub one gets the creation before the removal, so once the removal is heard the creation
        // has arrived too, and the checks below would show a shape that it brought back.
        QVERIFY(removals.wait(10000));
        QTRY_VERIFY_WITH_TIMEOUT(m_peerLines.contains("heard deleted " + QString::fromUtf8(serviceId)), 10000);

        // The other hub shows what the service holds.
        const auto items = f.stored();
        // Built from the service's records rather than fixed text, because shape 1 may remain from
        // the test before: with it stored and shape 2 gone, the line is "board 1 <id of shape 1>
        // -".
        QStringList expected { QStringLiteral("board"), QString::number(items.size()) };
        for (int n : { 1, 2 })
            expected << (items.contains(shapeId(n)) ? QString::fromUtf8(items.value(shapeId(n)).first) : QStringLiteral("-"));
        QTRY_COMPARE_WITH_TIMEOUT(peerBoard(), expected.join(QLatin1Char(' ')), 10000);
        QVERIFY(!f.whiteboard()->getShape(id));
        QVERIFY(!f.manager->sharedModel()->contains(id));
        // Counted since the clearing at the top of this test: the announced creation caused no
        // second store and the announced removal no second DELETE.
        QCOMPARE(f.itemRequests("POST"), 1);
        QCOMPARE(f.itemRequests("DELETE"), 1);
        QCOMPARE(f.manager->pendingDeletionCount(), 0);
    }
};

// The application object is made before the roles part, since both need it: runPeer runs its event
// loop, and the tests wait on signals.
int main(int argc, char* argv[])
{
    TestEnvironment::instance();
    QGuiApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    if (qEnvironmentVariableIsSet("TSY_TWOHUBS_PEER"))
        return runPeer();
    TestCanvasManagerTwoHubs test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_canvasmanagertwohubs.moc"
