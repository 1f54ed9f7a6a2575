// The canvas manager in the board's room of the real-time server (tests/peers/socketio): it joins
// the room of the board it opens, leaves it on a switch and on closing, and tells the other hubs
// in the room the service's id of a shape drawn here.

#include "tests/canvas/CanvasManagerFixture.h"
#include "tests/common/OutputCapture.h"
#include "tests/common/SocketIOStandIn.h"
#include "tests/common/TestEnvironment.h"

#include <QNetworkProxy>

using namespace managertest;

class TestCanvasManagerRoom : public QObject
{
    Q_OBJECT

private:
    SocketIOStandIn m_server;
    ManagerFixture f;
    std::unique_ptr<SerialisedMessages> m_serialised;

    SocketIOClient::Settings settings() const
    {
        SocketIOClient::Settings settings;
        settings.connection.url = m_server.plainUrl();
        settings.connection.proxy = QNetworkProxy(QNetworkProxy::NoProxy);
        settings.connection.caCertificatesFile = CloudStandIn::caCertificateFile();
        settings.connection.connectTimeoutMs = 3000;
        settings.connection.reconnectDelayMs = 50;
        settings.serialNumber = QStringLiteral("TSY-TEST-0001");
        return settings;
    }

    QString room() const { return f.workspace + QLatin1Char('/') + f.board; }

    int roomSize(const QString& name) { return m_server.rooms().value(name).toArray().size(); }

private slots:
    void initTestCase()
    {
        // The client's network threads log at the same time as this one.
        m_serialised = std::make_unique<SerialisedMessages>();
        QVERIFY(f.start());
        QVERIFY2(m_server.start(), qPrintable(m_server.errorText()));
        f.realTimeSettings = settings();
    }

    void init()
    {
        f.reset();
        m_server.clearReceived();
    }

    void cleanup() { f.finish(); }

    void roomFollowsTheBoard()
    {
        QVERIFY(f.open());
        QVERIFY(m_server.waitFor([&](const QJsonArray&) { return roomSize(room()) == 1; }));
        const QJsonObject join = m_server.events("connect-to-room").first().toObject().value("args").toArray().first().toObject();
        QCOMPARE(join.value("workspaceUuid").toString(), f.workspace);
        QCOMPARE(join.value("boardUuid").toString(), f.board);

        // Another hub in the room hears the id the service gave to a shape drawn here.
        SocketIOClient peer(settings());
        QSignalSpy heard(&peer, &SocketIOClient::realTimeEventReceived);
        peer.setWorkspaceUuid(f.workspace);
        peer.setBoardUuid(f.board);
        peer.connectToRoom();
        QVERIFY(m_server.waitFor([&](const QJsonArray&) { return roomSize(room()) == 2; }));
        QSignalSpy created(f.persistence.get(), &PersistenceAPI::itemCreated);
        const QUuid id = f.draw(1);
        QVERIFY(created.wait(10000));
        const QByteArray externalId = f.whiteboard()->getShapeModel(id)->externalId();
        QTRY_VERIFY_WITH_TIMEOUT(!heard.isEmpty(), 10000);
        const QString command = heard.last().first().toString();
        QVERIFY2(command.contains(QString::fromUtf8(externalId)) && command.contains(id.toString()), qPrintable(command));

        // A switch leaves the room and joins it again; closing leaves it.
        f.manager->changeToActiveBoard(f.workspaceModel.get());
        QVERIFY(m_server.waitForEvents("leave-room", 1));
        QVERIFY(m_server.waitForEvents("connect-to-room", 2));
        QCOMPARE(m_server.events("leave-room").first().toObject().value("args").toArray(), QJsonArray { f.board });
        f.manager->closeCanvas(f.workspace);
        QVERIFY(m_server.waitForEvents("leave-room", 2));
        QVERIFY(m_server.waitFor([&](const QJsonArray&) { return roomSize(room()) == 1; }));
    }
};

TESSARY_TEST_MAIN(TestCanvasManagerRoom, QGuiApplication)
#include "tst_canvasmanagerroom.moc"
