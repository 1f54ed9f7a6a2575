/*
 * Loads two QML pages from the resources against a real call bridge, media settings and WebRTC
 * layer, and checks what their items hold. initTestCase() builds the layer, configuration, media
 * settings, bridge and engine in that order and hands bridge and settings to QML as context
 * properties. Each case then creates a page through create(), finds its items by object name and
 * compares their properties with the C++ objects. A WarningCapture in each case makes a QML
 * warning from a resource file fail it. cleanupTestCase() takes the shared objects down from the
 * engine towards the layer.
 */
#include "app/AppConfiguration.h"
#include "rtc/MediaControl.h"
#include "rtc/WebrtcConnection.h"
#include "webrtc-sdk/src/kvrtc.h"
#include "webrtc-sdk/src/peer.h"
#include "webrtc-sdk/src/testcamera.h"

#include "tests/common/PulseAudioServer.h"
#include "tests/common/TestEnvironment.h"

#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QTest>

#include <memory>

namespace {

// Warnings of the QML engine while it lives.
class WarningCapture
{
public:
    // A Qt message handler is a plain function without an object, so the lines are static and
    // shared; clearing them here keeps one case's warnings out of the next.
    WarningCapture() { s_lines.clear(); m_previous = qInstallMessageHandler(&WarningCapture::handler); }
    ~WarningCapture() { qInstallMessageHandler(m_previous); }
    QStringList lines() const { return s_lines; }

private:
    static void handler(QtMsgType type, const QMessageLogContext&, const QString& message)
    {
        // Messages that do not pass this test are dropped, as the previous handler is not called
        // while a capture lives.
        if (type != QtDebugMsg && type != QtInfoMsg && message.contains(QLatin1String("qrc:/")))
            s_lines.append(message);
    }
    static QStringList s_lines;
    QtMessageHandler m_previous;
};
QStringList WarningCapture::s_lines;

} // namespace

// The call screens over the real call bridge and media settings, with the layer's own video
// item and its test cameras: the video areas show the bridge's sinks, and the audio and video
// settings list the cameras the layer has, with only the offered resolutions.
class TestCallScreens : public QObject
{
    Q_OBJECT

private:
    PulseAudioServer m_pulse;
    std::unique_ptr<kvrtc::RtcLayer> m_layer;
    std::unique_ptr<AppConfiguration> m_configuration;
    std::unique_ptr<MediaControl> m_media;
    std::unique_ptr<WebrtcConnection> m_bridge;
    std::unique_ptr<QQmlEngine> m_engine;

    // The caller owns the returned object, which outlives the local component. A page that does
    // not load gives null, with the component's errors as a warning.
    QObject* create(const QString& url)
    {
        QQmlComponent component(m_engine.get(), QUrl(url));
        QObject* object = component.create();
        if (!object)
            qWarning() << component.errorString();
        return object;
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(m_pulse.start(), qPrintable(m_pulse.errorText()));
        // The two camera names expected in mediaSectionListsTheCameras() depend on this switch.
        kvrtc::setTestCamerasEnabled(true);
        m_layer = std::make_unique<kvrtc::RtcLayer>();
        kvrtc::registerQmlTypes();
        const QString settings = TestEnvironment::instance().root() + QStringLiteral("/callscreens.ini");
        // A file left by an earlier run could hold a camera choice, and the media page must start
        // from an empty one.
        QFile::remove(settings);
        m_configuration = std::make_unique<AppConfiguration>(settings);
        m_media = std::make_unique<MediaControl>(*m_configuration);
        m_bridge = std::make_unique<WebrtcConnection>(nullptr, m_configuration.get());
        m_engine = std::make_unique<QQmlEngine>();
        QQmlContext* context = m_engine->rootContext();
        context->setContextProperty(QStringLiteral("LOGGER_CONFIG"), QVariantMap { { QStringLiteral("enable"), false } });
        context->setContextProperty(QStringLiteral("VoIP_SUPPORT"), true);
        // The engine stores only a pointer and does not own the bridge; the same goes for the
        // media settings below. Both have to outlive the pages that use them.
        context->setContextProperty(QStringLiteral("WEBRTC_CONNECTION"), m_bridge.get());
        context->setContextProperty(QStringLiteral("MEDIA_CONTROL"), m_media.get());
    }

    void cleanupTestCase()
    {
        // The engine goes first because its context points to the bridge, and the bridge goes
        // before the layer it was built over. Media settings and configuration are left to the
        // members' reverse order of declaration.
        m_engine.reset();
        m_bridge.reset();
        m_layer.reset();
        QVERIFY(kvrtc::Peer::waitUntilAllReleased(10000));
    }

    // The remote and local sinks reach the layer's video items.
    void callViewShowsTheSinks()
    {
        WarningCapture warnings;
        std::unique_ptr<QObject> view(create(QStringLiteral("qrc:/qml-hub-board/HubBoardCallView.qml")));
        QVERIFY(view);
        QObject* full = view->findChild<QObject*>(QStringLiteral("fullVideo"));
        QObject* small = view->findChild<QObject*>(QStringLiteral("smallVideo"));
        QVERIFY(full && small);
        // These compare object identity: the item must hold the very sink the bridge returns.
        QCOMPARE(full->property("source").value<QObject*>(), m_bridge->videoSource());
        QCOMPARE(small->property("source").value<QObject*>(), m_bridge->localLittleCameraSink());
        QCOMPARE(warnings.lines(), QStringList());
    }

    // The settings section takes the layer's cameras, chooses the current one for an empty
    // choice, stores it, and offers only the fixed resolutions of that camera.
    void mediaSectionListsTheCameras()
    {
        WarningCapture warnings;
        std::unique_ptr<QObject> page(create(QStringLiteral("qrc:/qml-hub-manage/HubManageMedia.qml")));
        QVERIFY(page);
        QObject* cameras = page->findChild<QObject*>(QStringLiteral("cameraList"));
        QObject* resolutions = page->findChild<QObject*>(QStringLiteral("resolutionList"));
        QVERIFY(cameras && resolutions);
        m_bridge->refreshVideoDevices();
        // Polls while events run, since the page may learn of the cameras only after
        // refreshVideoDevices() has returned.
        QTRY_COMPARE(page->property("numVideoDevices").toInt(), 2);
        QCOMPARE(cameras->property("model").toStringList(), QStringList({ "Tessary Test Camera", "Tessary Test Camera 2" }));
        // Nothing was stored before, so this holds only if the page itself has written the current
        // camera into the settings.
        QCOMPARE(m_media->videoInput(), m_bridge->getCurrentVideoDevice());
        QCOMPARE(page->property("videoInput").toString(), m_media->videoInput());
        const QStringList offered = resolutions->property("model").toStringList();
        QVERIFY(!offered.isEmpty());
        QCOMPARE(offered, m_bridge->videoDeviceResolutions(m_media->videoInput()));
        QObject* preview = nullptr;
        // The preview is recognised by the sink it shows, not by an object name. Objects without a
        // "source" property yield null here.
        for (QObject* child : page->findChildren<QObject*>()) {
            if (child->property("source").value<QObject*>() == m_bridge->settingsCameraSink())
                preview = child;
        }
        QVERIFY2(preview, "the preview shows the settings sink");
        QCOMPARE(warnings.lines(), QStringList());
    }
};

QTEST_MAIN(TestCallScreens)
#include "tst_callscreens.moc"
