/*
 * Checks how the connectivity monitor derives internet, online and the network names from its two
 * sources, polling a check URL or listening to NetworkManager over D-Bus. initTestCase() brings up
 * a private bus and the web server; the mock service joins that bus only in the last case. Qt Test
 * runs the slots in the order of their declaration, and the fallback cases rely on it, because the
 * mock stays on the bus until cleanupTestCase(). State changes arrive through the event loop, so
 * they are polled with a time limit, while signal spies count them.
 */
#include "network/networkstate/Monitor.h"
#include "tests/common/CloudStandIn.h"
#include "tests/common/TestEnvironment.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusInterface>
#include <QDBusReply>
#include <QFile>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The interface through which python3-dbusmock is controlled. Its methods are called on the mocked
// NetworkManager object itself, at the path below.
const QString mockInterface = QStringLiteral("org.freedesktop.DBus.Mock");
const QString nmPath = QStringLiteral("/org/freedesktop/NetworkManager");

} // namespace

// The connectivity monitor: first without NetworkManager (the check server answering, then
// silent), then following a scripted NetworkManager (python3-dbusmock) on a private bus that
// the test process takes as its system bus.
class TestNetworkState : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(m_folder.isValid());
        m_busPath = m_folder.filePath(QStringLiteral("bus"));
        // Before anything asks for the system bus, which Qt connects to once per process.
        qputenv("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=" + QFile::encodeName(m_busPath));
        m_bus.setProcessChannelMode(QProcess::ForwardedChannels);
        m_bus.start(QStringLiteral("sh"), { sourceTree() + QStringLiteral("/tests/peers/networkmanager/run-bus.sh"), m_busPath,
                                            m_folder.filePath(QStringLiteral("bus.log")) });
        QVERIFY(m_bus.waitForStarted(10000));
        // A started shell is not yet a bus that listens. The socket file is the sign that it has
        // come up, and clients would fail to connect before that.
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(m_busPath), 10000);
        QVERIFY2(m_standIn.start(), qPrintable(m_standIn.errorText()));
    }

    void cleanupTestCase()
    {
        // The mock goes first, while its bus is still there. The bus script is not sent a signal:
        // its standard input is closed and it gets 5 seconds to end.
        if (m_mock.state() != QProcess::NotRunning) {
            m_mock.terminate();
            m_mock.waitForFinished(5000);
        }
        m_bus.closeWriteChannel();
        m_bus.waitForFinished(5000);
    }

    // Without NetworkManager on the bus: a HEAD request on the check URL every period.
    void fallbackFollowsTheCheckServer()
    {
        const QString checkUrl = QStringLiteral("http://127.0.0.1:%1/check").arg(m_standIn.webPort());
        networkstate::Monitor monitor(checkUrl, 300, checkUrl);
        QTRY_VERIFY_WITH_TIMEOUT(monitor.internet(), 10000);
        // The server goes silent: each check runs out of time.
        m_standIn.script(CloudStandIn::webRule(QJsonObject { { "path", "/check" }, { "action", "stall" }, { "times", -1 } }));
        // Created while internet is already true, so it counts the drop alone. Further failed
        // checks must not signal the same state again.
        QSignalSpy internet(&monitor, &networkstate::Monitor::internetChanged);
        QTRY_VERIFY_WITH_TIMEOUT(!monitor.internet(), 10000);
        QCOMPARE(internet.count(), 1);
        // With the rule gone the server answers again, and the monitor has to recover by itself at
        // a later check.
        m_standIn.clearScript();
        QTRY_VERIFY_WITH_TIMEOUT(monitor.internet(), 10000);
    }

    void withoutCheckUrlNothingIsObserved()
    {
        // An empty URL leaves nothing to poll. The wait lets the event loop run, so that a check
        // started by mistake could show up.
        networkstate::Monitor monitor(QString(), 300, QString());
        QTest::qWait(100);
        QVERIFY(!monitor.internet());
        QVERIFY(!monitor.online());
    }

    void networkManager()
    {
        startNetworkManager();
        networkstate::Monitor monitor(QStringLiteral("http://127.0.0.1:1/unused"), 300, QStringLiteral("http://127.0.0.1:1/unused"));
        // The first report comes during construction.
        QVERIFY(monitor.internet());
        QVERIFY(monitor.online());
        // The spies start after the first report, so the counts below begin at zero and cover just
        // the scripted changes.
        QSignalSpy internet(&monitor, &networkstate::Monitor::internetChanged);
        QSignalSpy online(&monitor, &networkstate::Monitor::onlineChanged);
        QSignalSpy networks(&monitor, &networkstate::Monitor::networksChanged);

        // The suffix matters: 3u travels as an unsigned 32-bit D-Bus integer, 3 would go as a
        // signed one and change the call's signature.
        mock(QStringLiteral("SetConnectivity"), { 3u }); // limited
        QTRY_VERIFY_WITH_TIMEOUT(!monitor.internet(), 10000);
        QVERIFY(monitor.online());
        mock(QStringLiteral("SetConnectivity"), { 4u }); // full, over IPv4 or IPv6
        QTRY_VERIFY_WITH_TIMEOUT(monitor.internet(), 10000);
        // One change to false and one back to true.
        QCOMPARE(internet.count(), 2);

        // Its own check switched off: the globally connected state counts.
        mock(QStringLiteral("SetConnectivity"), { 0u });
        // Internet stays true in this step, so there is no change of it to wait for. The third
        // networksChanged, one for each SetConnectivity so far, shows that the report has arrived.
        QTRY_VERIFY_WITH_TIMEOUT(networks.count() >= 3, 10000);
        QVERIFY(monitor.internet());
        mock(QStringLiteral("SetGlobalConnectionState"), { 50u }); // local only
        QTRY_VERIFY_WITH_TIMEOUT(!monitor.internet(), 10000);
        QVERIFY(monitor.online());
        mock(QStringLiteral("SetGlobalConnectionState"), { 20u }); // disconnected
        QTRY_VERIFY_WITH_TIMEOUT(!monitor.online(), 10000);
        // Online held through limited connectivity and the local state, and fell just once, on
        // disconnection.
        QCOMPARE(online.count(), 1);

        // An active connection names the network.
        const QString device = mock(QStringLiteral("AddWiFiDevice"), { QStringLiteral("wlan0"), QStringLiteral("wlan0"), 100 }).toString();
        // These calls build on each other: the device's path is needed for the access point and
        // the connection, and both paths for the active connection. The uchar is sent as a D-Bus
        // byte.
        mock(QStringLiteral("AddAccessPoint"), { device, QStringLiteral("Mock_AP1"), QStringLiteral("boardroom-ssid"),
                                                 QStringLiteral("11:22:33:44:55:66"), 2u, 2425u, 5400u, QVariant::fromValue<uchar>(82), 0u });
        const QString connection = mock(QStringLiteral("AddWiFiConnection"),
                                        { device, QStringLiteral("Boardroom"), QStringLiteral("boardroom-ssid"), QString() }).toString();
        mock(QStringLiteral("AddActiveConnection"), { QStringList { device }, connection, QStringLiteral("/"), QStringLiteral("0"), 2u });
        QTRY_VERIFY_WITH_TIMEOUT(!monitor.networks().isEmpty(), 10000);
        QVERIFY(!monitor.networks().first().isEmpty());
    }

private:
    void startNetworkManager()
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // The option --system below makes dbusmock join the bus named by this variable, which is
        // the private one.
        environment.insert(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"), QStringLiteral("unix:path=") + m_busPath);
        m_mock.setProcessEnvironment(environment);
        // It narrates every call on its standard output.
        m_mock.setStandardOutputFile(QProcess::nullDevice());
        m_mock.start(QStringLiteral("/usr/bin/python3"),
                     { QStringLiteral("-m"), QStringLiteral("dbusmock"), QStringLiteral("--system"), QStringLiteral("--template"),
                       QStringLiteral("networkmanager") });
        QVERIFY(m_mock.waitForStarted(10000));
        // The process runs before its service is registered. Only once the name is on the bus will
        // a new Monitor find NetworkManager there.
        QTRY_VERIFY_WITH_TIMEOUT(QDBusConnection::systemBus().interface()->isServiceRegistered(QStringLiteral("org.freedesktop.NetworkManager")), 15000);
    }

    QVariant mock(const QString& method, const QVariantList& arguments)
    {
        QDBusInterface mock(QStringLiteral("org.freedesktop.NetworkManager"), nmPath, mockInterface, QDBusConnection::systemBus());
        const QDBusMessage answer = mock.callWithArgumentList(QDBus::Block, method, arguments);
        // A failed call is logged and not treated as a test failure here; the state the caller
        // waits for will then not come. A method that returns nothing gives an invalid QVariant.
        if (answer.type() != QDBusMessage::ReplyMessage)
            qWarning() << method << answer.errorMessage();
        return answer.arguments().value(0);
    }

    // Declared first and so destroyed last: the folder with the bus socket is removed after both
    // process objects are gone.
    QTemporaryDir m_folder;
    QString m_busPath;
    QProcess m_bus;
    QProcess m_mock;
    CloudStandIn m_standIn;
};

TESSARY_TEST_MAIN(TestNetworkState, QCoreApplication)

#include "tst_networkstate.moc"
