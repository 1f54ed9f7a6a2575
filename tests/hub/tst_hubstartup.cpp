// The running program's hub controller, as start-up builds it (ProgramServices): QML signs the hub
// in through the context property, to the cloud stand-in and the test XMPP server, and the token
// reaches the release service too.

#include "app/AppConfiguration.h"
#include "app/shell/ProgramServices.h"
#include "app/shell/Startup.h"
#include "tests/common/TestEnvironment.h"
#include "tests/hub/HubPeers.h"
#include "tests/hub/SignalRecorder.h"

#include <QApplication>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QtTest>

#include <memory>

class TestHubStartup : public QObject
{
    Q_OBJECT

private:
    HubPeers m_peers;

private slots:
    void initTestCase()
    {
        QString error;
        QVERIFY2(m_peers.start(&error), qPrintable(error));
        Startup::registerQmlTypes();
    }

    void qmlSignsTheHubIn()
    {
        const TestHubAccount hub = m_peers.addHub(QStringLiteral("4001"), QStringLiteral("Lobby"));
        // The program's own settings file: the process-wide configuration reads it.
        m_peers.writeSettings(hub, TestEnvironment::instance().dataFolder());
        AppConfiguration& configuration = AppConfiguration::instance();
        QCOMPARE(configuration.hubId(), hub.id);

        QQmlEngine engine;
        auto services = std::make_unique<ProgramServices>(*qApp, configuration, engine.rootContext());
        auto* controller = qvariant_cast<QObject*>(engine.rootContext()->contextProperty(QStringLiteral("hubConnectionManager")));
        auto* hubService = qvariant_cast<QObject*>(engine.rootContext()->contextProperty(QStringLiteral("hubServiceManager")));
        QVERIFY(controller && hubService);
        SignalRecorder recorder(controller);

        QQmlComponent component(&engine);
        component.setData("import QtQml 2.15\nQtObject {\n"
                          "  property var connections: Connections {\n"
                          "    target: hubConnectionManager\n"
                          "    function onLoginOk(token) { hubConnectionManager.xmppConnect() }\n"
                          "  }\n"
                          "  Component.onCompleted: hubConnectionManager.login()\n"
                          "}\n",
                          QUrl());
        std::unique_ptr<QObject> screen(component.create());
        QVERIFY2(screen, qPrintable(component.errorString()));
        QVERIFY(recorder.wait("loginFullDone", 1, 20000));
        const QString token = recorder.lastArguments("loginOk").value(0).toString();
        QVERIFY(!token.isEmpty());
        QString held;
        QMetaObject::invokeMethod(hubService, "token", Q_RETURN_ARG(QString, held));
        QCOMPARE(held, token);

        QVERIFY(engine.rootContext()->contextProperty(QStringLiteral("WORKSPACES_LIST_MODEL")).isValid());
        screen.reset();
        services.reset();
    }
};

TESSARY_TEST_MAIN(TestHubStartup, QApplication)
#include "tst_hubstartup.moc"
