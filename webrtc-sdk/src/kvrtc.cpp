#include "webrtc-sdk/src/kvrtc.h"

#include "webrtc-sdk/src/constraints.h"
#include "webrtc-sdk/src/devicemanager.h"
#include "webrtc-sdk/src/factory.h"
#include "webrtc-sdk/src/glinterop.h"
#include "webrtc-sdk/src/videofborenderer.h"
#include "webrtc-sdk/src/videoframe.h"
#include "webrtc-sdk/src/videosource.h"

#include "app/Logging.h"

#include <QStringList>
#include <QtQml>

namespace kvrtc {

namespace {

template<typename List>
QString names(const List& devices)
{
    QStringList result;
    for (const auto& device : devices)
        result.append(QString::fromStdString(device.name));
    return result.isEmpty() ? QStringLiteral("none") : result.join(QStringLiteral(", "));
}

QString cameraNames(const std::vector<VideoDevice>& cameras)
{
    QStringList result;
    for (const VideoDevice& camera : cameras)
        result.append(QString::fromStdString(camera.name()) + QStringLiteral(" (")
                      + QString::fromStdString(camera.currentCapability().name.empty() ? "no mode" : camera.currentCapability().name)
                      + QLatin1Char(')'));
    return result.isEmpty() ? QStringLiteral("none") : result.join(QStringLiteral(", "));
}

} // namespace

DeviceManager* initialize()
{
    GLInterop::instance();
    registerVideoFrameMetaType();
    Factory::instance();
    CaptureConstraints::instance();
    return DeviceManager::instance();
}

void shutdown()
{
    Factory::instance()->shutdown();
}

bool isHardwareRendererSupported()
{
    GLInterop* interop = GLInterop::instance();
    return interop && interop->isSupported();
}

void registerQmlTypes()
{
    qmlRegisterType<VideoFBORenderer>("KVRTC", 1, 0, "VideoRenderer");
    qmlRegisterAnonymousType<VideoSource>("KVRTC", 1);
}

RtcLayer::RtcLayer()
    : m_deviceManager(initialize())
{
    if (!Factory::instance()->isReady()) {
        LOG_CRITICAL << "RTC layer not started: GStreamer is not available";
        return;
    }
    LOG_INFO << "RTC layer started over GStreamer; cameras:" << cameraNames(m_deviceManager->videoDevices())
             << "; microphones:" << names(m_deviceManager->recordingAudioDevices())
             << "; loudspeakers:" << names(m_deviceManager->playoutAudioDevices())
             << "; HW Renderer:" << isHardwareRendererSupported();
}

RtcLayer::~RtcLayer()
{
    shutdown();
    LOG_INFO << "RTC layer stopped";
}

} // namespace kvrtc
