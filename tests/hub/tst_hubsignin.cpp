// The hub's sign-in and its service connections, with the controller as start-up builds it
// against the test peers: the order of the two sign-ins, where the API token goes (also after a
// refresh), the sign-in's failures, what a lost connection resets, a hub that signs in again
// while a send fails hearing its answers after, and the XMPP connection through the application's
// proxy with credentials.

#include "network/NetworkAccessManager.h"
#include "network/proxy/ProxyControl.h"
#include "tests/common/PeerProcess.h"
#include "tests/common/ProxyServer.h"
#include "tests/common/TcpRelay.h"
#include "tests/common/TestEnvironment.h"
#include "tests/hub/SignalRecorder.h"
#include "tests/hub/TestHub.h"

#include <QJsonObject>
#include <QNetworkProxy>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <utility>

namespace {

const QStringList kSignInSignals { "loginOk", "loginFullDone", "loginError", "servicesConnectionError" };
const QString kProxyUser = QStringLiteral("hub");
const QString kProxyPassword = QStringLiteral("s3cret");

// The four statuses of a controller, in the order call, workspace, invitation, file invitation.
QList<int> statuses(const HubConnectionManager& controller)
{
    return { controller.callStatus(), controller.workspaceStatus(), controller.workspaceInviteStatus(),
             controller.workspaceInviteToFileStatus() };
}

// Whatever was queued has run: a report that comes later would have had to come from outside.
void drainQueued()
{
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

} // namespace

class TestHubSignIn : public QObject
{
    Q_OBJECT

private:
    HubPeers m_peers;
    TestHubAccount m_hub;
    TestHubAccount m_other;
    ProxyServer m_proxy { ProxyServer::Kind::Http };
    QString m_proxyMissing;

    // The token the REST client sent with a request it made now, as the stand-in records it
    // (CloudStandIn::recordedSecret).
    QByteArray tokenOfNextRequest(TestHub& hub)
    {
        m_peers.cloud().clearRequests();
        hub.api->listWorkspaces();
        if (!m_peers.cloud().waitForRequests(1))
            return QByteArray("no request");
        return m_peers.cloud().requests().constFirst().header("X-Api-Token");
    }

private slots:
    void initTestCase()
    {
        QString error;
        QVERIFY2(m_peers.start(&error), qPrintable(error));
        m_hub = m_peers.addHub(QStringLiteral("1001"), QStringLiteral("Alpha"));
        m_other = m_peers.addHub(QStringLiteral("1002"), QStringLiteral("Beta"));
        if (ProxyServer::available(ProxyServer::Kind::Http, &m_proxyMissing)) {
            m_proxy.requireCredentials(kProxyUser, kProxyPassword);
            m_proxy.addHost(QLatin1String(ProsodyServer::domain));
            QVERIFY2(m_proxy.start(), qPrintable(m_proxy.errorText()));
        }
    }

    void init()
    {
        m_peers.cloud().clearScript();
    }

    // login, then xmppConnect on loginOk, then loginFullDone; the token goes to the REST client
    // and every other holder; a second xmppConnect on a live connection answers at once.
    void signInSequence()
    {
        TestHub hub(m_peers, m_hub);
        SignalRecorder recorder(hub.controller.get());
        QStringList held;
        hub.controller->addApiTokenHolder([&held](const QString& token) { held.append(token); });
        QObject::connect(hub.controller.get(), &HubConnectionManager::loginOk, hub.controller.get(),
                         &HubConnectionManager::xmppConnect);
        hub.controller->login();
        QVERIFY(recorder.wait("loginFullDone", 1, 15000));
        QCOMPARE(recorder.names(kSignInSignals), QStringList({ "loginOk", "loginFullDone" }));
        const QString token = recorder.emissions().constFirst().arguments.value(0).toString();
        QVERIFY(!token.isEmpty());
        QCOMPARE(held, QStringList { token });
        QCOMPARE(tokenOfNextRequest(hub), CloudStandIn::recordedSecret(token.toUtf8()));
        QVERIFY(hub.controller->isConnectedToXMPPServers());

        recorder.clear();
        hub.controller->xmppConnect();
        QCOMPARE(recorder.names(kSignInSignals), QStringList { "loginFullDone" });
    }

    // A refreshed token replaces the old one everywhere, not in the controller alone: the old one
    // stops working at the service.
    void refreshedTokenReachesEveryHolder()
    {
        TestHub hub(m_peers, m_hub);
        QStringList held;
        hub.controller->addApiTokenHolder([&held](const QString& token) { held.append(token); });
        QVERIFY(hub.signIn());
        QSignalSpy refreshed(hub.controller.get(), &HubConnectionManager::refreshLoginOk);
        hub.controller->refreshLogin();
        QVERIFY(refreshed.wait(10000));
        const QString token = refreshed.constFirst().value(0).toString();
        QCOMPARE(held.size(), 2);
        QVERIFY(held.first() != token);
        QCOMPARE(held.last(), token);
        QCOMPARE(tokenOfNextRequest(hub), CloudStandIn::recordedSecret(token.toUtf8()));
    }

    void loginFailures_data()
    {
        QTest::addColumn<QVariantMap>("settings");
        QTest::addColumn<QJsonObject>("rule");
        QTest::addColumn<bool>("abort");
        QTest::addColumn<int>("code");
        QTest::newRow("wrong password") << QVariantMap { { "app/password", "wrong" } } << QJsonObject() << false << 401;
        QTest::newRow("service error")
            << QVariantMap() << QJsonObject { { "method", "POST" }, { "path", "/login" }, { "status", 500 } } << false << 500;
        QTest::newRow("aborted") << QVariantMap()
                                 << QJsonObject { { "method", "POST" }, { "path", "/login" }, { "action", "stall" } } << true << 0;
    }

    // A failed REST sign-in only says so; the XMPP side and the statuses are not touched.
    void loginFailures()
    {
        QFETCH(QVariantMap, settings);
        QFETCH(QJsonObject, rule);
        QFETCH(bool, abort);
        QFETCH(int, code);
        if (!rule.isEmpty())
            m_peers.cloud().script(rule);
        TestHub hub(m_peers, m_hub, nullptr, settings);
        SignalRecorder recorder(hub.controller.get());
        hub.controller->login();
        if (abort) {
            QVERIFY(m_peers.cloud().waitForRequests(1));
            hub.controller->abortLogin();
        }
        QVERIFY(recorder.wait("loginError"));
        QCOMPARE(recorder.names(kSignInSignals), QStringList { "loginError" });
        QCOMPARE(recorder.lastArguments("loginError").value(0).toInt(), code);
        QCOMPARE(statuses(*hub.controller), QList<int>({ -1, -1, -1, -1 }));
    }

    // The program asks for the sign-in before its interface is built, and the interface asks
    // again: the second joins the one under way (one request, one answer); once answered or
    // failed, the next login asks the service again.
    void loginJoinsTheOneUnderWay()
    {
        m_peers.cloud().clearRequests();
        TestHub hub(m_peers, m_hub);
        // The sign-ins the service has received, counted behind a marker request.
        const auto loginRequests = [this] {
            if (!m_peers.cloud().waitForMarker())
                return -1;
            int count = 0;
            for (const RecordedRequest& request : m_peers.cloud().requests())
                count += request.method == "POST" && request.path.split('?').constFirst().endsWith("/login");
            return count;
        };
        SignalRecorder recorder(hub.controller.get());
        hub.controller->login();
        hub.controller->login();
        QVERIFY(recorder.wait("loginOk", 1, 15000));
        drainQueued();
        QCOMPARE(recorder.names(kSignInSignals), QStringList { "loginOk" });
        QCOMPARE(loginRequests(), 1);

        hub.controller->login();
        QVERIFY(recorder.wait("loginOk", 2, 15000));
        QCOMPARE(loginRequests(), 2);

        m_peers.cloud().script(QJsonObject { { "method", "POST" }, { "path", "/login" }, { "status", 500 } });
        hub.controller->login();
        hub.controller->login();
        QVERIFY(recorder.wait("loginError", 1, 15000));
        drainQueued();
        QCOMPARE(recorder.count("loginError"), 1);
        QCOMPARE(loginRequests(), 3);
        m_peers.cloud().clearScript();
        hub.controller->login();
        QVERIFY(recorder.wait("loginOk", 3, 15000));
        QCOMPARE(loginRequests(), 4);
    }

    void lostConnectionResetsEveryFlow_data()
    {
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<QVariantMap>("settings");
        QTest::newRow("sends fail") << true << QVariantMap();
        QTest::newRow("XMPP login fails") << false << QVariantMap { { "xmpp/port", PeerProcess::freePort() } };
    }

    // However the connection is lost, it is reported once, all four status machines go back to
    // idle and the call bridge is hung up.
    void lostConnectionResetsEveryFlow()
    {
        QFETCH(bool, signedIn);
        QFETCH(QVariantMap, settings);
        TestHub hub(m_peers, m_hub, nullptr, settings);
        if (signedIn)
            QVERIFY(hub.signIn());
        HubConnectionManager& controller = *hub.controller;
        controller.setCallStatus(HubConnectionManager::CALL_STATUS_CONNECTED);
        controller.setWorkspaceStatus(HubConnectionManager::WORKSPACE_STATUS_OPEN);
        controller.setWorkspaceInviteStatus(HubConnectionManager::WORKSPACE_STATUS_INVITE_RINGING);
        controller.setWorkspaceInviteToFileStatus(HubConnectionManager::WORKSPACE_STATUS_INVITE_FILE_INVITED);
        QCOMPARE(statuses(controller), QList<int>({ 4, 5, 2, 1 }));
        hub.bridge->clearOperations();
        SignalRecorder recorder(&controller);

        if (signedIn) {
            // The connection is gone under the controller; two sends fail one after the other.
            hub.messenger->logout();
            controller.closeWorkspace(QStringLiteral("w-1"));
            controller.openWorkspace(QStringLiteral("w-2"));
        } else {
            controller.xmppConnect();
        }
        QVERIFY(recorder.wait("servicesConnectionError", 1, 20000));
        drainQueued();
        QCOMPARE(recorder.count("servicesConnectionError"), 1);
        QCOMPARE(statuses(controller), QList<int>({ -1, -1, -1, -1 }));
        QVERIFY(hub.bridge->count(QStringLiteral("hangUp")) >= 1);
    }

    // The XMPP connection is cut. While the hub signs in again, its connection still being made, a
    // look-up of another hub is sent (a person presses join at that moment): it fails and counts
    // as a second loss, and the hub signs in once more, as the screens do. Signed in, its look-ups
    // of that hub are answered.
    void lookUpAnsweredAfterALossWhileReconnecting()
    {
        TestHub other(m_peers, m_other);
        QVERIFY(other.signIn());
        TcpRelay relay;
        QVERIFY(relay.start(m_peers.xmpp().clientPort()));
        TestHub hub(m_peers, m_hub, nullptr, { { "xmpp/port", relay.port() } });
        QVERIFY(hub.signIn());
        HubConnectionManager& controller = *hub.controller;
        SignalRecorder recorder(&controller);
        bool joinWhileConnecting = true;
        QObject context;
        QObject::connect(&controller, &HubConnectionManager::servicesConnectionError, &context,
                         [&controller] { QTimer::singleShot(300, &controller, [&controller] { controller.login(); }); });
        QObject::connect(&controller, &HubConnectionManager::loginOk, &context, [&] {
            controller.xmppConnect();
            if (std::exchange(joinWhileConnecting, false))
                controller.joinToHub(m_other.id);
        });
        QVERIFY(relay.cut() > 0);
        // Both sign-ins over, the second one's too.
        QTRY_VERIFY_WITH_TIMEOUT(recorder.count("loginOk") == 2 && recorder.names(kSignInSignals).constLast() == "loginFullDone",
                                 20000);
        drainQueued();
        QCOMPARE(recorder.count("servicesConnectionError"), 2);
        QVERIFY(controller.isConnectedToXMPPServers());
        recorder.clear();
        controller.joinToHub(m_other.id);
        QVERIFY2(recorder.wait("joinHubIdConnected", 1, 12000), qPrintable(recorder.names().join(", ")));
    }

    void throughTheProxy_data()
    {
        QTest::addColumn<bool>("trusted");
        QTest::newRow("the configured proxy") << true;
        QTest::newRow("a proxy the hub is not configured with") << false;
    }

    // The XMPP connection goes through the application's proxy, by name; the proxy's challenge is
    // answered with the hub's proxy credentials only when it is the proxy the hub is configured with.
    void throughTheProxy()
    {
        if (!m_proxyMissing.isEmpty())
            QSKIP(qPrintable(m_proxyMissing));
        QFETCH(bool, trusted);
        const QVariantMap settings { { "proxy/type", "HTTP" },           { "proxy/ip", "127.0.0.1" },
                                     { "proxy/port", QString::number(m_proxy.port()) }, { "proxy/user", kProxyUser },
                                     { "proxy/password", kProxyPassword }, { "xmpp/host", QLatin1String(ProsodyServer::domain) } };
        TestHub hub(m_peers, m_hub, nullptr, settings);
        ProxyControl proxy(*hub.settings);
        proxy.applySettings(false);
        const auto restore = qScopeGuard([] {
            QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::NoProxy));
            NetworkAccessManager::setProxyTrust(nullptr);
        });
        if (!trusted)
            NetworkAccessManager::setProxyTrust([](const QNetworkProxy&) { return false; });
        SignalRecorder recorder(hub.controller.get());
        QObject::connect(hub.controller.get(), &HubConnectionManager::loginOk, hub.controller.get(),
                         &HubConnectionManager::xmppConnect);
        hub.controller->login();
        QVERIFY(PeerProcess::waitUntil([&] { return recorder.count("loginFullDone") + recorder.count("servicesConnectionError") > 0; },
                                       20000));
        QCOMPARE(recorder.count("loginFullDone"), trusted ? 1 : 0);
        const QByteArray tunnel = "CONNECT " + QByteArray(ProsodyServer::domain) + ':' + QByteArray::number(m_peers.xmpp().clientPort());
        QVERIFY2(m_proxy.log().contains(tunnel), m_proxy.log().constData());
        if (!trusted)
            QCOMPARE(recorder.count("servicesConnectionError"), 1);
    }
};

TESSARY_TEST_MAIN(TestHubSignIn, QCoreApplication)
#include "tst_hubsignin.moc"
