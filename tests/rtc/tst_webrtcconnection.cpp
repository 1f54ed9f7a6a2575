#include "app/AppConfiguration.h"
#include "rtc/HubSignaling.h"
#include "rtc/RtcSettings.h"
#include "rtc/WebrtcConnection.h"
#include "xmpp/XMPPMessenger.h"
#include "webrtc-sdk/src/apimanager.h"
#include "webrtc-sdk/src/call.h"
#include "webrtc-sdk/src/factory.h"
#include "webrtc-sdk/src/kvrtc.h"
#include "webrtc-sdk/src/peer.h"
#include "webrtc-sdk/src/testcamera.h"
#include "webrtc-sdk/src/videocapturer.h"
#include "webrtc-sdk/src/videodevicecapturerfactory.h"
#include "webrtc-sdk/src/videosource.h"

#include "tests/common/OutputCapture.h"
#include "tests/common/PulseAudioServer.h"
#include "tests/common/TestEnvironment.h"
#include "tests/webrtc-sdk/CallHarness.h"

#include <QSettings>
#include <QSignalSpy>
#include <QTest>

#include <chrono>
#include <future>
#include <memory>
#include <mutex>
#include <thread>

namespace {

// How long a test waits for the layer: long enough for a build with AddressSanitizer on a busy
// machine (a device list then took more than 10 s once).
constexpr int kWaitMs = 30000;

bool callExists(int callId)
{
    bool exists = false;
    kvrtc::ApiManager::instance()->inspectCall(callId, [&](kvrtc::Call* call) { exists = call != nullptr; });
    return exists;
}

// The current camera's capture, null when it has none.
std::shared_ptr<kvrtc::VideoCapturer> cameraCapture()
{
    return kvrtc::Factory::instance()->capturerFactory()->getCapturer(kvrtc::getCurrentVideoDevice().toDevice());
}

// Holds the layer's call executor from another thread, from when it is made until release() (or
// its end): no call operation runs meanwhile, so a hang-up waits as a slow one would.
class CallExecutorHold
{
public:
    CallExecutorHold()
    {
        std::promise<void> started;
        std::future<void> running = started.get_future();
        m_thread = std::thread([this, &started] {
            kvrtc::ApiManager::instance()->inspectCall(-1, [&](kvrtc::Call*) {
                started.set_value();
                m_released.get_future().wait();
            });
        });
        running.wait();
    }
    ~CallExecutorHold()
    {
        release();
        m_thread.join();
    }
    // Lets the executor go on, at once or after a while (from a thread of its own).
    void release()
    {
        std::call_once(m_once, [this] { m_released.set_value(); });
    }
    void releaseAfter(std::chrono::milliseconds delay)
    {
        m_timer = std::thread([this, delay] {
            std::this_thread::sleep_for(delay);
            release();
        });
        m_timer.detach();
    }

private:
    std::promise<void> m_released;
    std::once_flag m_once;
    std::thread m_thread;
    std::thread m_timer;
};

// Counts a signal as it reaches the test's thread. The layer tells of a call (initialized, ended)
// from a thread of its own, maybe before the test begins to wait: a QSignalSpy's wait() that
// starts after the emission waits for another one that never comes. This count is kept and read
// on the test's thread only.
class Arrivals : public QObject
{
public:
    template<typename Sender, typename Signal>
    Arrivals(const Sender* sender, Signal signal)
    {
        connect(sender, signal, this, [this] { ++m_count; });
    }
    int count() const { return m_count; }
    // Runs the event loop until the signal has come count times in all; whether it has.
    bool waitFor(int count = 1, int timeoutMs = kWaitMs)
    {
        return QTest::qWaitFor([this, count] { return m_count >= count; }, timeoutMs);
    }

private:
    int m_count = 0;
};

QStringList fromStd(const std::vector<std::string>& list)
{
    QStringList result;
    for (const std::string& item : list)
        result.append(QString::fromStdString(item));
    return result;
}

// Every message logged while it lives.
class LogCapture
{
public:
    LogCapture() { s_lines.clear(); m_previous = qInstallMessageHandler(&LogCapture::handler); }
    ~LogCapture() { qInstallMessageHandler(m_previous); }
    QString text() const { return s_lines.join(QLatin1Char('\n')); }

private:
    static void handler(QtMsgType, const QMessageLogContext&, const QString& message) { s_lines.append(message); }
    static QStringList s_lines;
    QtMessageHandler m_previous;
};
QStringList LogCapture::s_lines;

} // namespace

// The call bridge over the media layer (test cameras, a PulseAudio server of the test's own, ICE
// on loopback): each call's servers and proxy from the settings, one call at a time, the
// camera and microphone flags, notifications only of the current call, and a bridge that goes
// away during a call.
class TestWebrtcConnection : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<OtherThreadsBesideTestLog> m_log;
    PulseAudioServer m_pulse;
    std::unique_ptr<kvrtc::RtcLayer> m_layer;
    int m_file = 0;

    // A settings file with these keys, for a configuration of the test's own.
    QString settingsFile(const QVariantMap& keys)
    {
        const QString path = TestEnvironment::instance().root() + QStringLiteral("/settings-%1.ini").arg(++m_file);
        QFile::remove(path);
        {
            QSettings settings(path, QSettings::IniFormat);
            for (auto it = keys.begin(); it != keys.end(); ++it)
                settings.setValue(it.key(), it.value());
        }
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        return path;
    }

private slots:
    void initTestCase()
    {
        // The calls' executors log as they stop, often while the next test starts.
        m_log = std::make_unique<OtherThreadsBesideTestLog>();
        QVERIFY2(m_pulse.start(), qPrintable(m_pulse.errorText()));
        kvrtc::setTestCamerasEnabled(true);
        m_layer = std::make_unique<kvrtc::RtcLayer>();
    }

    void cleanupTestCase()
    {
        m_layer.reset();
        QVERIFY(kvrtc::Peer::waitUntilAllReleased(10000));
    }

    // The servers come from the settings, in the hosts' order; without a provisioned password
    // there is no TURN server, and the password never reaches the log.
    void iceServers_data()
    {
        QTest::addColumn<QVariantMap>("keys");
        QTest::addColumn<QStringList>("urls");
        QTest::addColumn<QString>("user");

        QTest::newRow("nothing provisioned") << QVariantMap() << QStringList() << QString();
        QTest::newRow("hosts without a password")
            << QVariantMap { { "rtc/iceHosts", "ie.turn.test, in.turn.test" } }
            << QStringList { "stun:ie.turn.test:443", "stun:in.turn.test:443" } << QString();
        QTest::newRow("hosts with the account")
            << QVariantMap { { "rtc/iceHosts", "ie.turn.test,127.0.0.1:3478" }, { "rtc/turnPassword", "s3cret-Pa55" } }
            << QStringList { "stun:ie.turn.test:443", "stun:127.0.0.1:3478",
                             "turns:ie.turn.test:443?protocol=tcp", "turn:ie.turn.test:443", "turn:ie.turn.test:443?protocol=tcp",
                             "turns:127.0.0.1:3478?protocol=tcp", "turn:127.0.0.1:3478", "turn:127.0.0.1:3478?protocol=tcp" }
            << QStringLiteral("stunturn");
        QTest::newRow("an account of its own")
            << QVariantMap { { "rtc/iceHosts", "[::1]:3478" }, { "rtc/turnUser", "hub" }, { "rtc/turnPassword", "s3cret-Pa55" } }
            << QStringList { "stun:[::1]:3478", "turns:[::1]:3478?protocol=tcp", "turn:[::1]:3478", "turn:[::1]:3478?protocol=tcp" }
            << QStringLiteral("hub");
    }

    void iceServers()
    {
        QFETCH(QVariantMap, keys);
        QFETCH(QStringList, urls);
        QFETCH(QString, user);
        AppConfiguration configuration(settingsFile(keys));
        LogCapture log;
        const kvrtc::IceServers servers = RtcSettings::iceServers(configuration);
        QCOMPARE(fromStd(servers.urls()), urls);
        QCOMPARE(QString::fromStdString(servers.user()), user);
        QCOMPARE(servers.password().empty(), user.isEmpty());

        // A call made with them logs neither the password nor anything of it.
        XMPPMessenger messenger;
        HubSignaling signaling(&messenger, QStringLiteral("4001"));
        WebrtcConnection bridge(&signaling, &configuration);
        Arrivals initialized(&bridge, &CallBridge::userInitialized);
        bridge.createCall(true);
        // Its peer has taken the servers in by now.
        QVERIFY(initialized.waitFor());
        QVERIFY(!log.text().contains(QLatin1String("s3cret")));
    }

    // Each call reads the proxy settings afresh.
    void proxyReadPerCall()
    {
        const QString path = settingsFile({ { "proxy/type", "SOCKS5" }, { "proxy/ip", "10.0.0.1" }, { "proxy/port", "1080" } });
        AppConfiguration configuration(path);
        kvrtc::ProxyConfig proxy = RtcSettings::proxyConfig(configuration);
        QCOMPARE(proxy.type, 2);
        QCOMPARE(proxy.host(), std::string("10.0.0.1"));
        QCOMPARE(proxy.port, 1080);
        configuration.setProxyType(QStringLiteral("HTTP"));
        configuration.setProxyPort(QStringLiteral("not a port"));
        proxy = RtcSettings::proxyConfig(configuration);
        QCOMPARE(proxy.type, 1);
        QCOMPARE(proxy.port, 0);
        QCOMPARE(proxy.userAgent(), std::string());
    }

    // One call at a time: a second createCall keeps the first, also once it is hung up, until
    // the layer reports it gone; then a new one can be made. The flags return to on at its end.
    void oneCallAtATime()
    {
        XMPPMessenger messenger;
        HubSignaling signaling(&messenger, QStringLiteral("4001"));
        WebrtcConnection bridge(&signaling, nullptr);
        Arrivals disconnected(&bridge, &CallBridge::userDisconnected);
        QSignalSpy camera(&bridge, &WebrtcConnection::cameraEnabledChanged);
        QSignalSpy mic(&bridge, &WebrtcConnection::micEnabledChanged);
        QCOMPARE(bridge.callId(), -1);
        bridge.createCall(true);
        const int first = bridge.callId();
        QVERIFY(first >= 0);
        QVERIFY(callExists(first));
        bridge.createCall(false);
        QCOMPARE(bridge.callId(), first);

        bridge.setCameraEnabled(false);
        bridge.setCameraEnabled(false);
        QCOMPARE(camera.count(), 1);
        bridge.hangUp();
        QVERIFY(disconnected.waitFor(1));
        QCOMPARE(bridge.callId(), -1);
        QTRY_VERIFY(!callExists(first));
        QVERIFY(bridge.cameraEnabled());
        QCOMPARE(camera.count(), 2);
        QCOMPARE(mic.count(), 0);

        bridge.createCall(true);
        QVERIFY(bridge.callId() > first);
        bridge.hangUp();
        QVERIFY(disconnected.waitFor(2));
    }

    // Notifications name their call: those of another call are dropped; an error is raised
    // without hanging up, a closed or failed call is hung up.
    void notificationsOfTheCurrentCallOnly()
    {
        XMPPMessenger messenger;
        HubSignaling signaling(&messenger, QStringLiteral("4001"));
        WebrtcConnection bridge(&signaling, nullptr);
        QSignalSpy connected(&bridge, &CallBridge::userConnected);
        QSignalSpy closed(&bridge, &CallBridge::userClosed);
        QSignalSpy errors(&bridge, &CallBridge::userError);
        Arrivals disconnected(&bridge, &CallBridge::userDisconnected);
        bridge.createCall(true);
        const int call = bridge.callId();

        bridge.connected(call + 100);
        bridge.closed(call + 100, "PeerConnection 0 : closed");
        bridge.disconnected(call + 100);
        QCOMPARE(connected.count() + closed.count() + disconnected.count(), 0);
        QCOMPARE(bridge.callId(), call);

        bridge.error(call, "PeerConnection 0 : refused");
        QCOMPARE(errors.count(), 1);
        QCOMPARE(errors.first().first().toString(), QStringLiteral("PeerConnection 0 : refused"));
        // No hang-up follows: nothing to wait for but a while.
        QVERIFY(!disconnected.waitFor(1, 500));
        QVERIFY(callExists(call));

        bridge.closed(call, "PeerConnection 0 : closed");
        QCOMPARE(closed.count(), 1);
        QVERIFY(disconnected.waitFor(1));
        QCOMPARE(bridge.callId(), -1);
        // Late events of the ended call change nothing.
        bridge.connected(call);
        bridge.disconnected(call);
        QCOMPARE(connected.count(), 0);
        QCOMPARE(disconnected.count(), 1);
    }

    // The preview starts once and stops once; the lists come from the worker; an empty name
    // selects the first device, an unknown one nothing.
    void previewAndDevices()
    {
        WebrtcConnection bridge(nullptr, nullptr);
        QSignalSpy started(&bridge, &WebrtcConnection::localCameraStartedChanged);
        bridge.stopLocalCamera();
        QCOMPARE(started.count(), 0);
        bridge.startLocalCamera();
        bridge.startLocalCamera();
        QCOMPARE(started.count(), 1);
        QVERIFY(bridge.localCameraStarted());

        QSignalSpy cameras(&bridge, &WebrtcConnection::videoDevices);
        QSignalSpy speakers(&bridge, &WebrtcConnection::playoutAudioDevices);
        bridge.refreshVideoDevices();
        bridge.refreshPlayoutAudioDevices();
        // The list comes from the media thread, maybe before the spy waits.
        QTRY_VERIFY_WITH_TIMEOUT(cameras.count() > 0, kWaitMs);
        QTRY_COMPARE(speakers.count(), 1);
        const QStringList names = cameras.first().first().toStringList();
        QCOMPARE(names, QStringList({ "Tessary Test Camera", "Tessary Test Camera 2" }));
        QVERIFY(!speakers.first().first().toStringList().isEmpty());

        // Only the offered resolutions of the camera, in its order; none of an unknown camera.
        const QStringList resolutions = bridge.videoDeviceResolutions(names.first());
        QVERIFY(!resolutions.isEmpty());
        for (const QString& resolution : resolutions)
            QVERIFY2(QStringList({ "360p", "480p", "720p", "1080p" }).contains(resolution), qPrintable(resolution));
        QVERIFY(bridge.videoDeviceResolutions(QStringLiteral("No such camera")).isEmpty());
        QCOMPARE(bridge.getVideoResolution(QStringLiteral("No such camera")), QString());
        QVERIFY(bridge.changeVideoResolution(names.first(), QString()));

        QVERIFY(bridge.changeVideoDevice(names.last()));
        QTRY_COMPARE(bridge.getCurrentVideoDevice(), names.last());
        QVERIFY(bridge.changeVideoDevice(QString()));
        QTRY_COMPARE(bridge.getCurrentVideoDevice(), names.first());
        QVERIFY(bridge.changePlayoutAudioDevice(QString()));
        QVERIFY(!bridge.changePlayoutAudioDevice(QStringLiteral("No such loudspeaker")));

        bridge.stopLocalCamera();
        bridge.stopLocalCamera();
        QCOMPARE(started.count(), 2);
    }

    // A camera or mode that no device has is refused at once and changes nothing, so the
    // screens can show what the layer really uses.
    void refusedVideoChanges()
    {
        WebrtcConnection bridge(nullptr, nullptr);
        QSignalSpy cameras(&bridge, &WebrtcConnection::videoDevices);
        bridge.refreshVideoDevices();
        // The list comes from the media thread, maybe before the spy waits.
        QTRY_VERIFY_WITH_TIMEOUT(cameras.count() > 0, kWaitMs);
        const QStringList names = cameras.first().first().toStringList();
        QVERIFY(bridge.changeVideoDevice(names.first()));
        QTRY_COMPARE(bridge.getCurrentVideoDevice(), names.first());
        const QStringList resolutions = bridge.videoDeviceResolutions(names.first());
        QVERIFY(resolutions.size() >= 2);
        QVERIFY(bridge.changeVideoResolution(names.first(), resolutions.first()));
        QTRY_COMPARE(bridge.getVideoResolution(names.first()), resolutions.first());

        QVERIFY(!bridge.changeVideoDevice(QStringLiteral("No such camera")));
        QVERIFY(!bridge.changeVideoResolution(names.first(), QStringLiteral("4320p")));
        QVERIFY(!bridge.changeVideoResolution(QStringLiteral("No such camera"), resolutions.last()));
        // Whatever was posted has run by the time a later change has.
        QVERIFY(bridge.changeVideoResolution(names.first(), resolutions.first()));
        QSignalSpy failures(&bridge, &WebrtcConnection::videoChangeFailed);
        QVERIFY(!failures.wait(500));
        QCOMPARE(bridge.getCurrentVideoDevice(), names.first());
        QCOMPARE(bridge.getVideoResolution(names.first()), resolutions.first());
    }

    // A bridge that goes away while the preview runs lets the camera stop before its sinks go:
    // when it is gone, the capture feeds none of them, and no frame reaches them afterwards (a
    // frame given to a deleted sink shows under AddressSanitizer).
    void destroyedWhileThePreviewRuns()
    {
        auto bridge = std::make_unique<WebrtcConnection>(nullptr, nullptr);
        QSignalSpy frames(bridge->settingsCameraSink(), SIGNAL(frameReady(VideoFramePtr)));
        bridge->startLocalCamera();
        QVERIFY(frames.wait(kWaitMs));
        // Held here, so that its sinks can be counted once the preview has let it go.
        const std::shared_ptr<kvrtc::VideoCapturer> capture = cameraCapture();
        QVERIFY(capture);
        QCOMPARE(int(capture->sinkCount()), 3);
        bridge.reset();
        QCOMPARE(int(capture->sinkCount()), 0);
        // Long enough for the 12 fps camera to have delivered several frames to a sink left behind.
        QTest::qWait(500);
    }

    // The same with the preview stopped just before, as a screen does when it closes: the stop
    // still on its way does not let the sinks go early either.
    void destroyedRightAfterThePreviewStops()
    {
        auto bridge = std::make_unique<WebrtcConnection>(nullptr, nullptr);
        QSignalSpy frames(bridge->localBigCameraSink(), SIGNAL(frameReady(VideoFramePtr)));
        bridge->startLocalCamera();
        QVERIFY(frames.wait(kWaitMs));
        const std::shared_ptr<kvrtc::VideoCapturer> capture = cameraCapture();
        QVERIFY(capture);
        bridge->stopLocalCamera();
        bridge.reset();
        QCOMPARE(int(capture->sinkCount()), 0);
        QTest::qWait(500);
    }

    // A bridge that goes away during a call whose hang-up takes long (the layer's call executor
    // held for 6 s) waits for the call's end: the layer never reports to a bridge that is gone.
    void destroyedWhileItsCallIsSlowToEnd()
    {
        XMPPMessenger messenger;
        HubSignaling signaling(&messenger, QStringLiteral("4001"));
        auto bridge = std::make_unique<WebrtcConnection>(&signaling, nullptr);
        Arrivals initialized(bridge.get(), &CallBridge::userInitialized);
        // Counted as emitted: the bridge's end waits for it.
        QSignalSpy disconnected(bridge.get(), &CallBridge::userDisconnected);
        bridge->createCall(true);
        const int call = bridge->callId();
        QVERIFY(initialized.waitFor());
        CallExecutorHold hold;
        hold.releaseAfter(std::chrono::seconds(6));
        QElapsedTimer clock;
        clock.start();
        bridge.reset();
        qInfo("the bridge went after %lld ms", clock.elapsed());
        QCOMPARE(disconnected.count(), 1);
        QTRY_VERIFY(!callExists(call));
    }

    // A bridge that goes away during a call ends the call first: the layer keeps nothing of it.
    void destroyedDuringACall()
    {
        XMPPMessenger messenger;
        HubSignaling signaling(&messenger, QStringLiteral("4001"));
        auto bridge = std::make_unique<WebrtcConnection>(&signaling, nullptr);
        bridge->createCall(true);
        const int call = bridge->callId();
        bridge->doCall();
        QVERIFY(callExists(call));
        bridge.reset();
        QTRY_VERIFY(!callExists(call));
    }

    // The layer stops only once its calls have ended, however long a hang-up takes (the call
    // executor held for 4 s): nothing it frees is still used by a call. (Last: the layer does
    // not start again in this process.)
    void layerStopsAfterItsCalls()
    {
        RecordingNotification events;
        LoopbackSignaling signaling;
        const int call = kvrtc::createCall(&signaling, &events, kvrtc::IceServers(), kvrtc::ProxyConfig());
        QVERIFY(events.waitFor(call, "initialized"));
        CallExecutorHold hold;
        hold.releaseAfter(std::chrono::seconds(4));
        QElapsedTimer clock;
        clock.start();
        m_layer.reset();
        qInfo("the layer stopped after %lld ms", clock.elapsed());
        QCOMPARE(kvrtc::Peer::liveCount(), 0);
        kvrtc::ApiManager::instance()->waitForNotifications();
        QCOMPARE(events.count(call, "disconnected"), 1);
    }
};

QTEST_MAIN(TestWebrtcConnection)
#include "tst_webrtcconnection.moc"
