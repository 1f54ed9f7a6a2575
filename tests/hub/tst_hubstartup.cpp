// The running program's hub controller, as start-up builds it (ProgramServices): QML signs the hub
// in through the context property, to the cloud stand-in and the test XMPP server, and the token
// reaches the release service too; the board open in the canvas manager hears other hubs' changes
// through the program's own messenger and controller, and closes when the service connection is
// lost.

#include "app/AppConfiguration.h"
#include "app/shell/ProgramServices.h"
#include "app/shell/Startup.h"
#include "canvas/CanvasManager.h"
#include "canvas/models/CanvasItem.h"
#include "canvas/models/HubBoardModel.h"
#include "canvas/models/HubWorkspaceModel.h"
#include "network/rest/PlovantAPI.h"
#include "network/rest/responses/CreateWorkspaceResponse.h"
#include "tests/common/CloudClientSettings.h"
#include "tests/common/TestEnvironment.h"
#include "tests/hub/HubPeers.h"
#include "tests/hub/SignalRecorder.h"
#include "whiteboard/WhiteboardCanvas.h"
#include "whiteboard/shapes/ShapeModel.h"

#include <QApplication>
#include <QJsonObject>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {

// Fixed, so the id written into the pushed item content is the one looked up on the whiteboard
// afterwards.
const QUuid kShape(QStringLiteral("{00000000-0000-4000-8000-000000000031}"));

// Item content as JSON, with only x left to the caller: rectangle(40) has to turn up on the board
// as a shape whose position().x() is 40.0.
QJsonObject rectangle(double x)
{
    return QJsonObject { { "uuid", kShape.toString() },
                         { "type", 2 },
                         { "position", QJsonObject { { "x", x }, { "y", 6 } } },
                         { "size", QJsonObject { { "width", 70 }, { "height", 80 } } } };
}

} // namespace

// Qt Test runs the slots in declaration order, and they share one set of services: the board test
// needs the XMPP connection that the sign-in test leaves open, so it fails when run alone. It also
// ends by cutting that connection, so a test that needs the hub online belongs before it.
class TestHubStartup : public QObject
{
    Q_OBJECT

private:
    HubPeers m_peers;
    TestHubAccount m_hub;
    // Declared before m_services, which is built on this engine's root context: members are
    // destroyed in reverse order, so the services go first even without cleanupTestCase().
    std::unique_ptr<QQmlEngine> m_engine;
    std::unique_ptr<ProgramServices> m_services;

    // Gives null both when no property has that name and when the object is not a T, so a single
    // QVERIFY on the result covers either case.
    template<typename T>
    T* published(const char* name) const
    {
        return qobject_cast<T*>(qvariant_cast<QObject*>(m_engine->rootContext()->contextProperty(QLatin1String(name))));
    }

private slots:
    void initTestCase()
    {
        QString error;
        QVERIFY2(m_peers.start(&error), qPrintable(error));
        Startup::registerQmlTypes();
        m_hub = m_peers.addHub(QStringLiteral("4001"), QStringLiteral("Lobby"));
        // The program's own settings file: the process-wide configuration reads it.
        m_peers.writeSettings(m_hub, TestEnvironment::instance().dataFolder());
        // Stops the run here if the configuration did not take up the settings just written;
        // ProgramServices below is built from the same instance.
        QCOMPARE(AppConfiguration::instance().hubId(), m_hub.id);
        m_engine = std::make_unique<QQmlEngine>();
        m_services = std::make_unique<ProgramServices>(*qApp, AppConfiguration::instance(), m_engine->rootContext());
    }

    void cleanupTestCase()
    {
        // The services go before the engine whose root context they were given.
        m_services.reset();
        m_engine.reset();
    }

    void qmlSignsTheHubIn()
    {
        auto* controller = published<QObject>("hubConnectionManager");
        auto* hubService = published<QObject>("hubServiceManager");
        QVERIFY(controller && hubService);
        // Has to exist before the component is created: login() is called from
        // Component.onCompleted, within create().
        SignalRecorder recorder(controller);

        QQmlComponent component(m_engine.get());
        // The QML drives both steps: completion starts the login, and the loginOk handler then
        // asks for the XMPP connection. The C++ side only waits for the outcome.
        component.setData("import QtQml 2.15\nQtObject {\n"
                          "  property var connections: Connections {\n"
                          "    target: hubConnectionManager\n"
                          "    function onLoginOk(token) { hubConnectionManager.xmppConnect() }\n"
                          "  }\n"
                          "  Component.onCompleted: hubConnectionManager.login()\n"
                          "}\n",
                          QUrl());
        // Held until the test ends, because the Connections object that answers loginOk lives in
        // this object.
        std::unique_ptr<QObject> screen(component.create());
        QVERIFY2(screen, qPrintable(component.errorString()));
        QVERIFY(recorder.wait("loginFullDone", 1, 20000));
        const QString token = recorder.lastArguments("loginOk").value(0).toString();
        QVERIFY(!token.isEmpty());
        // Stays empty if the call by name fails, and the comparison then fails too, as the token
        // is known not to be empty.
        QString held;
        QMetaObject::invokeMethod(hubService, "token", Q_RETURN_ARG(QString, held));
        QCOMPARE(held, token);

        for (const char* name : { "WORKSPACES_LIST_CONTROL", "WORKSPACES_LIST_MODEL", "RECENTS_LIST_CONTROL", "CANVAS_MANAGER" })
            QVERIFY2(published<QObject>(name), name);
    }

    // Another hub's item events reach the open board through the program's messenger and hub
    // controller; the loss of the XMPP connection closes the board.
    void openBoardHearsTheHubServer()
    {
        auto* controller = published<HubConnectionManager>("hubConnectionManager");
        auto* canvas = published<CanvasManager>("CANVAS_MANAGER");
        QVERIFY(controller && canvas);
        // Relies on the sign-in done by the previous test.
        QVERIFY(controller->isConnectedToXMPPServers());

        // A client apart from the program's own, with its own token, used only to create the
        // workspace that the canvas manager then opens.
        Plovant::PlovantAPI api(cloudClientSettings(m_peers.cloud()));
        api.setApiToken(m_peers.cloud().issueToken(m_hub.serial));
        QSignalSpy created(api.createWorkspace(QStringLiteral("Lobby plans"), QString(), 1920, 1080),
                           &Plovant::CreateWorkspaceResponse::workspaceCreated);
        QVERIFY(created.wait(10000));
        const auto record = created.constFirst().value(0).value<Plovant::HubWorkspaceInfo>();
        const QString workspaceId = record.uuid();
        // Guards constFirst() below, which must not be called on an empty list.
        QVERIFY(!record.boards().isEmpty());
        const QString boardId = record.boards().constFirst().uuid();

        HubWorkspaceModel workspace;
        workspace.setUuid(workspaceId);
        workspace.setTittle(QStringLiteral("Lobby plans"));
        workspace.setWidth(1920);
        workspace.setHeight(1080);
        HubBoardModel board;
        board.setUuid(boardId);
        board.setPosition(1);
        workspace.addBoard(&board);
        // Matches the position given to the board above, so the board just added is the one to
        // open.
        workspace.setActiveBoardNumber(1);
        QSignalSpy loaded(canvas, &CanvasManager::progressBarFinished);
        canvas->changeToActiveBoard(&workspace);
        QVERIFY(canvas->whiteboard());
        // The load may finish inside changeToActiveBoard(); wait() only notices a later emission
        // and would then run out its 20 seconds, so the count is looked at first.
        QVERIFY(loaded.count() > 0 || loaded.wait(20000));

        // The content is JSON inside an XML attribute: unescaped, its first double quote would end
        // the attribute. Both values go through one arg() call, so a percent sign in the content
        // is not taken for a place marker.
        const QString content = CanvasItem::contentText(workspaceId, boardId, rectangle(40));
        QVERIFY(m_peers.hubServer().push(m_hub.jid(), QStringLiteral("<item-created item-id=\"svc-31\" creation-ts=\"5\" "
                                                                     "workspace-id=\"%1\" item-content=\"%2\"/>")
                                                          .arg(workspaceId, content.toHtmlEscaped())));
        QTRY_VERIFY_WITH_TIMEOUT(canvas->whiteboard()->getShapeModel(kShape), 10000);
        QCOMPARE(canvas->whiteboard()->getShapeModel(kShape)->position().x(), 40.0);

        // The test undoes nothing itself, so redo becoming enabled shows that the pushed status
        // reached the board.
        QVERIFY(m_peers.hubServer().push(m_hub.jid(), QStringLiteral("<undo-redo-status workspace-id=\"%1\" undo-enabled=\"true\" "
                                                                     "redo-enabled=\"true\"/>")
                                                          .arg(workspaceId)));
        QTRY_VERIFY_WITH_TIMEOUT(canvas->whiteboard()->redoEnabled(), 10000);

        QSignalSpy lost(controller, &HubConnectionManager::servicesConnectionError);
        QVERIFY(m_peers.xmpp().kill());
        QVERIFY(lost.wait(20000));
        // Polled separately from the signal, since the board may close a little after the
        // connection error is reported.
        QTRY_VERIFY_WITH_TIMEOUT(!canvas->whiteboard(), 5000);
    }
};

// A QApplication is needed because initTestCase() hands qApp to ProgramServices.
TESSARY_TEST_MAIN(TestHubStartup, QApplication)
#include "tst_hubstartup.moc"
