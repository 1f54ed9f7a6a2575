/*
 * Forwards the layer's public functions to its process-wide objects. Call and preview operations
 * go to ApiManager, device queries and capability changes to DeviceManager, and the local
 * addresses to PeerConnection. initialize() has to come before the rest, since it settles the
 * H.264 answer and makes these objects; shutdown() ends the calls before the factory they run on.
 * RtcLayer ties this pair to the life of one object.
 */
#include "webrtc-sdk/src/kvrtc.h"

#include "webrtc-sdk/src/apimanager.h"
#include "webrtc-sdk/src/codecs.h"
#include "webrtc-sdk/src/constraints.h"
#include "webrtc-sdk/src/devicemanager.h"
#include "webrtc-sdk/src/factory.h"
#include "webrtc-sdk/src/glinterop.h"
#include "webrtc-sdk/src/hwdecode/H264Elements.h"
#include "webrtc-sdk/src/peerconnection.h"
#include "webrtc-sdk/src/videofborenderer.h"
#include "webrtc-sdk/src/videoframe.h"
#include "webrtc-sdk/src/videosource.h"

#include "app/Logging.h"

#include <QStringList>
#include <QtQml/qqml.h>

namespace kvrtc {

namespace {

// Takes lists whose elements have name as a field. VideoDevice has it as a method, hence the
// separate cameraNames. Two devices give "A, B", an empty list "none".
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
    // Each camera is shown with its current mode in brackets, or as "A (no mode)" when the
    // capability has no name.
    for (const VideoDevice& camera : cameras)
        result.append(QString::fromStdString(camera.name()) + QStringLiteral(" (")
                      + QString::fromStdString(camera.currentCapability().name.empty() ? "no mode" : camera.currentCapability().name)
                      + QLatin1Char(')'));
    return result.isEmpty() ? QStringLiteral("none") : result.join(QStringLiteral(", "));
}

} // namespace

DeviceManager* initialize(bool h264HardwareSupported)
{
    GLInterop::instance();
    registerVideoFrameMetaType();
    // Stored before the factory and the call manager are asked for below, so that neither is made
    // here under an outdated answer.
    setH264HardwareSupported(h264HardwareSupported);
    // The call's H.264 goes through these; without them H.264 cannot be offered.
    if (!registerHardwareH264Elements()) {
        LOG_WARN << "The hardware H.264 elements cannot be registered; calls stay on VP8";
        // Takes back the answer stored above, so isHardwareCodecSupported() can be false although
        // the caller passed true.
        setH264HardwareSupported(false);
    }
    Factory::instance();
    ApiManager::instance();
    CaptureConstraints::instance();
    return DeviceManager::instance();
}

void shutdown()
{
    // The calls' pipelines run on the factory's main loop and captures: they end first.
    ApiManager::instance()->endAll();
    Factory::instance()->shutdown();
}

bool isHardwareCodecSupported()
{
    return h264HardwareSupported();
}

bool isHardwareRendererSupported()
{
    GLInterop* interop = GLInterop::instance();
    // Without an interop object the answer is false, so callers need no check of their own.
    return interop && interop->isSupported();
}

int createCall(SignalingInterface* signaling, APINotification* notification, const IceServers& iceServers, const ProxyConfig& proxy)
{
    return ApiManager::instance()->createCall(signaling, notification, iceServers, proxy);
}

void doCall(const int& callId)
{
    ApiManager::instance()->doCall(callId);
}

void hangUp(const int& callId)
{
    ApiManager::instance()->hangUp(callId);
}

void setRemoteSessionDescription(const int& callId, const int& peerId, const std::string& type, const std::string& sdp)
{
    ApiManager::instance()->setRemoteSessionDescription(callId, peerId, type, sdp);
}

void addIceCandidate(const int& callId, const int& peerId, const int& sdpMLineIndex, const std::string& sdpMid,
                     const std::string& candidate)
{
    ApiManager::instance()->addIceCandidate(callId, peerId, sdpMLineIndex, sdpMid, candidate);
}

void enableCamera(const int& callId, bool enable, bool remote)
{
    ApiManager::instance()->enableCamera(callId, enable, remote);
}

void enableMic(const int& callId, bool enable, bool remote)
{
    ApiManager::instance()->enableMic(callId, enable, remote);
}

void setRemoteVideoSink(const int& callId, VideoSource* sink)
{
    // Null stops here, whereas startLocalCamera passes it on, because there it still means
    // starting the preview.
    if (sink)
        ApiManager::instance()->setRemoteVideoSink(callId, sink);
}

void startLocalCamera(VideoSource* sink)
{
    ApiManager::instance()->startLocalCamera(sink);
}

void stopLocalCamera()
{
    ApiManager::instance()->stopLocalCamera();
}

void releaseVideoSinks(const std::vector<VideoSource*>& sinks)
{
    // The call manager knows sinks by their interface, and a vector of VideoSource pointers does
    // not convert as a whole, so each pointer is converted singly. Nulls are dropped on the way.
    std::vector<VideoSinkInterface*> released;
    for (VideoSource* sink : sinks) {
        if (sink)
            released.push_back(sink);
    }
    ApiManager::instance()->releaseSinks(released);
}

void setCurrentVideoDevice(const VideoDevice& device)
{
    // Goes to the call manager, not straight to the device manager, because the preview and the
    // running calls have to switch as well.
    ApiManager::instance()->setCurrentVideoDevice(device);
}

std::vector<VideoDevice> getVideoDevices()
{
    return DeviceManager::instance()->videoDevices();
}

VideoDevice getCurrentVideoDevice()
{
    return DeviceManager::instance()->currentVideoDevice();
}

bool setVideoCapability(const VideoDevice& device, const VideoCapability& capability)
{
    return DeviceManager::instance()->setVideoCapability(device, capability);
}

void refreshVideoCaptureDevices()
{
    DeviceManager* devices = DeviceManager::instance();
    // Read before the refresh, which may choose another current camera. From "A" to "B" the
    // preview and the calls follow; from "A" to "A" nothing has to move; from "A" to an empty name
    // there is no camera to follow.
    const std::string before = devices->currentVideoDevice().name();
    devices->refreshVideoDevices();
    const std::string after = devices->currentVideoDevice().name();
    if (!after.empty() && after != before)
        ApiManager::instance()->followCurrentVideoDevice();
}

std::vector<AudioDevice> getPlayoutAudioDevices()
{
    return DeviceManager::instance()->playoutAudioDevices();
}

std::vector<AudioDevice> getRecordingAudioDevices()
{
    return DeviceManager::instance()->recordingAudioDevices();
}

bool setPlayoutAudioDevice(const AudioDevice& device)
{
    return DeviceManager::instance()->setPlayoutAudioDevice(device);
}

bool setRecordingAudioDevice(const AudioDevice& device)
{
    return DeviceManager::instance()->setRecordingAudioDevice(device);
}

void setIceLocalAddresses(const std::vector<std::string>& addresses)
{
    PeerConnection::setLocalAddresses(addresses);
}

void registerQmlTypes()
{
    // QML can create a VideoRenderer itself. VideoSource is registered without a name, so QML can
    // handle it as a property's type but not create one.
    qmlRegisterType<VideoFBORenderer>("KVRTC", 1, 0, "VideoRenderer");
    qmlRegisterAnonymousType<VideoSource>("KVRTC", 1);
}

RtcLayer::RtcLayer(bool h264HardwareSupported)
    : m_deviceManager(initialize(h264HardwareSupported))
{
    // The object still exists after this return: deviceManager() answers what initialize() gave,
    // and the destructor runs shutdown() as usual.
    if (!Factory::instance()->isReady()) {
        LOG_CRITICAL << "RTC layer not started: GStreamer is not available";
        return;
    }
    LOG_INFO << "RTC layer started over GStreamer; cameras:" << cameraNames(m_deviceManager->videoDevices())
             << "; microphones:" << names(m_deviceManager->recordingAudioDevices())
             << "; loudspeakers:" << names(m_deviceManager->playoutAudioDevices())
             << "; calls offer H.264:" << isHardwareCodecSupported() << "; HW Renderer:" << isHardwareRendererSupported();
}

RtcLayer::~RtcLayer()
{
    // Blocks until the calls have ended, so the log line below marks the real end of the layer.
    shutdown();
    LOG_INFO << "RTC layer stopped";
}

} // namespace kvrtc
