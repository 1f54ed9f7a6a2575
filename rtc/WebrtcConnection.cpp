/*
 * Joins the call layer (kvrtc) to the Qt side: signaling messages go into the layer, and its
 * notifications come back out as signals. One call exists at a time; m_callId names it from
 * createCall() until disconnected() sets it back to -1, and notifications for another id are
 * dropped. Hanging up only asks for the end, which is reached when disconnected() arrives. Camera
 * listing and switching run as tasks on a pooled worker and report by signals, while audio devices
 * are switched on the calling thread. The destructor depends on its order: device tasks, camera,
 * call, sinks, then the worker.
 */
#include "rtc/WebrtcConnection.h"

#include "app/AppConfiguration.h"
#include "app/WorkerExecutor.h"
#include "app/WorkerExecutorPool.h"
#include "rtc/HubSignaling.h"
#include "rtc/RtcSettings.h"
#include "webrtc-sdk/src/kvrtc.h"
#include "webrtc-sdk/src/videosource.h"

#include "app/Logging.h"

#include <chrono>

namespace {

// The resolutions offered to the user; other capture modes are not listed.
const QStringList kResolutionNames { QStringLiteral("360p"), QStringLiteral("480p"), QStringLiteral("720p"), QStringLiteral("1080p") };
// Screen capture is not a camera for the user to choose.
const char kScreenCaptureDevice[] = "screen-capture-recorder";
// How often a bridge going away says that it still waits for the end of the call it hung up.
constexpr std::chrono::seconds kEndReport { 5 };

std::string utf8(const QString& text)
{
    return text.toStdString();
}

} // namespace

WebrtcConnection::WebrtcConnection(HubSignaling* signaling, const AppConfiguration* configuration, QObject* parent)
    : CallBridge(parent)
    , m_signaling(signaling)
    , m_configuration(configuration)
    , m_videoSource(new kvrtc::VideoSource(this))
    , m_localBigCameraSink(new kvrtc::VideoSource(this))
    , m_localLittleCameraSink(new kvrtc::VideoSource(this))
    , m_settingsCameraSink(new kvrtc::VideoSource(this))
    , m_worker(WorkerExecutorPool::instance().acquire())
{
    if (m_configuration) {
        std::vector<std::string> addresses;
        for (const QString& address : m_configuration->rtcIceLocalAddresses())
            addresses.push_back(utf8(address));
        // An empty list is not passed on, so the layer's own setting stays in force. The setting
        // names no call, so it is not tied to this bridge's calls.
        if (!addresses.empty())
            kvrtc::setIceLocalAddresses(addresses);
    }
    if (m_signaling) {
        connect(m_signaling, &HubSignaling::iceReceived, this, &WebrtcConnection::onICEReceived);
        connect(m_signaling, &HubSignaling::sdpReceived, this, &WebrtcConnection::onSDPReceived);
    }
}

WebrtcConnection::~WebrtcConnection()
{
    // No device task of this bridge runs on after this (a running one is waited for).
    m_worker->clear();
    if (m_localCameraStarted) {
        kvrtc::stopLocalCamera();
        setLocalCameraStarted(false);
    }
    // Must come before the sinks are released, since connected() hands m_videoSource to the layer
    // for the remote picture.
    _endCall();
    // The capture and the decoders hand frames to the sinks on their own threads: the layer lets
    // go of them, and a frame on its way has arrived, before they are deleted with this object.
    kvrtc::releaseVideoSinks({ m_videoSource, m_localBigCameraSink, m_localLittleCameraSink, m_settingsCameraSink });
    WorkerExecutorPool::instance().release(m_worker);
}

void WebrtcConnection::_endCall()
{
    // A copy, because disconnected() sets m_callId to -1 before it records the end, and the wait
    // below needs the id it hung up.
    const int callId = m_callId;
    if (callId == -1)
        return;
    // The layer holds this object for the call's notifications until its end: it must end first,
    // however long its hang-up takes (the exit task bounds the program's end).
    kvrtc::hangUp(callId);
    std::unique_lock<std::mutex> lock(m_endMutex);
    // The wait has no limit, only a report: if the end takes 12 seconds, the warning appears
    // twice, after 5 and after 10. The condition is checked under m_endMutex, which disconnected()
    // also takes, so a notification cannot be missed between check and sleep.
    while (!m_ended.wait_for(lock, kEndReport, [this, callId] { return m_endedCall == callId; }))
        LOG_WARN << "Call" << callId << "has not ended yet; its bridge waits for it before it goes";
}

QObject* WebrtcConnection::videoSource() const { return m_videoSource; }
QObject* WebrtcConnection::localBigCameraSink() const { return m_localBigCameraSink; }
QObject* WebrtcConnection::localLittleCameraSink() const { return m_localLittleCameraSink; }
QObject* WebrtcConnection::settingsCameraSink() const { return m_settingsCameraSink; }

// Without a call only the flag changes and the signal is raised. An equal value does nothing, so a
// property binding that writes back the same value cannot loop.
void WebrtcConnection::setCameraEnabled(bool value)
{
    if (m_cameraEnabled == value)
        return;
    m_cameraEnabled = value;
    const int callId = m_callId;
    if (callId != -1)
        kvrtc::enableCamera(callId, value, false);
    emit cameraEnabledChanged();
}

void WebrtcConnection::setMicEnabled(bool value)
{
    if (m_micEnabled == value)
        return;
    m_micEnabled = value;
    const int callId = m_callId;
    if (callId != -1)
        kvrtc::enableMic(callId, value, false);
    emit micEnabledChanged();
}

void WebrtcConnection::setLocalCameraStarted(bool value)
{
    if (m_localCameraStarted == value)
        return;
    m_localCameraStarted = value;
    emit localCameraStartedChanged();
}

void WebrtcConnection::createCall(bool caller)
{
    // A second request during a call is ignored, and the call keeps its servers and proxy.
    if (m_callId != -1)
        return;
    const kvrtc::IceServers servers = m_configuration ? RtcSettings::iceServers(*m_configuration) : kvrtc::IceServers();
    m_proxy = m_configuration ? RtcSettings::proxyConfig(*m_configuration) : kvrtc::ProxyConfig();
    {
        // Forgets the end of the previous call before the new one can report its own, so that
        // _endCall() is satisfied only by an end that belongs to this call.
        std::lock_guard<std::mutex> lock(m_endMutex);
        m_endedCall = -1;
    }
    m_callId = kvrtc::createCall(m_signaling, this, servers, m_proxy);
    LOG_INFO << "Call" << m_callId.load() << (caller ? "placed" : "answered") << "with" << int(servers.stunUrls().size())
             << "STUN and" << int(servers.turnUrls().size()) << "TURN servers";
}

void WebrtcConnection::doCall() { kvrtc::doCall(m_callId); }
void WebrtcConnection::hangUp() { kvrtc::hangUp(m_callId); }
void WebrtcConnection::onDisconnected() { hangUp(); }
// Goes straight to the layer and leaves m_cameraEnabled as it is, without a signal;
// setCameraEnabled() and the toggle keep the flag. The same holds for enableMic() and
// m_micEnabled.
void WebrtcConnection::enableCamera(bool enable, bool remote) { kvrtc::enableCamera(m_callId, enable, remote); }
void WebrtcConnection::enableMic(bool enable, bool remote) { kvrtc::enableMic(m_callId, enable, remote); }
void WebrtcConnection::toogleCamera() { setCameraEnabled(!m_cameraEnabled); }
void WebrtcConnection::toogleMic() { setMicEnabled(!m_micEnabled); }

void WebrtcConnection::onICEReceived(QString mid, int lineIndex, QString ice, int peerId)
{
    // The layer takes the line index before the mid, the reverse of the signal's order.
    kvrtc::addIceCandidate(m_callId, peerId, lineIndex, utf8(mid), utf8(ice));
}

void WebrtcConnection::onSDPReceived(QString sdp, QString type, int peerId)
{
    // The type goes before the description here, the reverse of the signal. Both are strings, so
    // the compiler would not notice a swap.
    kvrtc::setRemoteSessionDescription(m_callId, peerId, utf8(type), utf8(sdp));
}

bool WebrtcConnection::_isCurrent(const char* signature, int callId) const
{
    // With call 7 current, a late notification of call 6 is dropped. The test for -1 is needed
    // because with no call m_callId is -1 too, and the two would match.
    if (callId != -1 && callId == m_callId)
        return true;
    LOG_INFO << "Dropped" << signature << "of call" << callId << "; the current call is" << m_callId.load();
    return false;
}

void WebrtcConnection::initialized(const int& callId)
{
    if (_isCurrent("initialized", callId))
        emit userInitialized();
}

void WebrtcConnection::connected(const int& callId)
{
    if (!_isCurrent("connected", callId))
        return;
    // Attached before the signal, so that whoever reacts to userConnected finds the remote video
    // already directed to its sink.
    kvrtc::setRemoteVideoSink(callId, m_videoSource);
    emit userConnected();
}

void WebrtcConnection::disconnected(const int& callId)
{
    if (!_isCurrent("disconnected", callId))
        return;
    // Cleared first, so the two setters below only reset the flags for the next call and send
    // nothing to the ended one. Receivers of userDisconnected can also create a new call at once,
    // as createCall() refuses while an id is set.
    m_callId = -1;
    setCameraEnabled(true);
    setMicEnabled(true);
    emit userDisconnected();
    // Last: a bridge being destroyed waits for this, and this object is gone once it is told.
    std::lock_guard<std::mutex> lock(m_endMutex);
    m_endedCall = callId;
    // Notified with the mutex held: the waiting destructor cannot leave its wait, and so cannot
    // destroy m_ended, before this call has returned.
    m_ended.notify_all();
}

void WebrtcConnection::closed(const int& callId, const std::string& message)
{
    if (!_isCurrent("closed", callId))
        return;
    // The id stays set after the hang-up, so that the disconnected() that follows is still taken
    // as current and can finish the clean-up. failed() works the same way.
    kvrtc::hangUp(callId);
    LOG_INFO << "void WebrtcConnection::closed(const int&, const std::string&)" << message.c_str();
    emit userClosed(QString::fromStdString(message));
}

void WebrtcConnection::failed(const int& callId, const std::string& message)
{
    if (!_isCurrent("failed", callId))
        return;
    kvrtc::hangUp(callId);
    LOG_WARN << "void WebrtcConnection::failed(const int&, const std::string&)" << message.c_str();
    emit userFailed(QString::fromStdString(message));
}

void WebrtcConnection::error(const int& callId, const std::string& message)
{
    if (!_isCurrent("error", callId))
        return;
    // Unlike closed() and failed(), this does not hang up: the error is reported and the call goes
    // on.
    LOG_WARN << "void WebrtcConnection::error(const int&, const std::string&)" << message.c_str();
    emit userError(QString::fromStdString(message));
}

void WebrtcConnection::startLocalCamera()
{
    if (m_localCameraStarted)
        return;
    // All three sinks are fed from the one local camera. The flag keeps them from being attached
    // twice, and a single stopLocalCamera() ends the capture for all.
    kvrtc::startLocalCamera(m_localBigCameraSink);
    kvrtc::startLocalCamera(m_localLittleCameraSink);
    kvrtc::startLocalCamera(m_settingsCameraSink);
    setLocalCameraStarted(true);
}

void WebrtcConnection::stopLocalCamera()
{
    if (!m_localCameraStarted)
        return;
    kvrtc::stopLocalCamera();
    setLocalCameraStarted(false);
}

void WebrtcConnection::refreshVideoDevices()
{
    // The task uses this object, which holds because the destructor clears the worker before
    // anything else goes. The signal is raised on the worker's thread, so receivers living in
    // another thread get it queued under Qt's automatic connection.
    m_worker->post([this] {
        kvrtc::refreshVideoCaptureDevices();
        QStringList names;
        for (const kvrtc::VideoDevice& device : kvrtc::getVideoDevices()) {
            if (device.name() != kScreenCaptureDevice)
                names.append(QString::fromStdString(device.name()));
        }
        emit videoDevices(names);
    });
}

void WebrtcConnection::refreshPlayoutAudioDevices()
{
    m_worker->post([this] {
        QStringList names;
        for (const kvrtc::AudioDevice& device : kvrtc::getPlayoutAudioDevices())
            names.append(QString::fromStdString(device.name));
        emit playoutAudioDevices(names);
    });
}

void WebrtcConnection::refreshRecordingAudioDevices()
{
    m_worker->post([this] {
        QStringList names;
        for (const kvrtc::AudioDevice& device : kvrtc::getRecordingAudioDevices())
            names.append(QString::fromStdString(device.name));
        emit recordingAudioDevices(names);
    });
}

QString WebrtcConnection::getCurrentVideoDevice()
{
    return QString::fromStdString(kvrtc::getCurrentVideoDevice().name());
}

QString WebrtcConnection::getVideoResolution(QString camera)
{
    const std::string name = utf8(camera);
    // The name must match exactly. An empty one does not stand for the first camera here, as it
    // does in changeVideoDevice(), and an unknown camera gives an empty text.
    for (const kvrtc::VideoDevice& device : kvrtc::getVideoDevices()) {
        if (device.name() == name)
            return QString::fromStdString(device.currentCapability().name);
    }
    return QString();
}

QStringList WebrtcConnection::videoDeviceResolutions(QString camera)
{
    const std::string name = utf8(camera);
    QStringList names;
    for (const kvrtc::VideoDevice& device : kvrtc::getVideoDevices()) {
        if (device.name() != name)
            continue;
        // Keeps the device's own order and drops modes that are not offered: 360p, 540p and 720p
        // give 360p and 720p. An unknown camera gives an empty list.
        for (const kvrtc::VideoDevice::Entry& entry : device.capabilities()) {
            const QString resolution = QString::fromStdString(entry.first);
            if (kResolutionNames.contains(resolution))
                names.append(resolution);
        }
        break;
    }
    return names;
}

namespace {

// The first camera of that name, or the first of all for an empty name; false when there is none.
bool findVideoDevice(const std::string& name, kvrtc::VideoDevice* found)
{
    // The target is written only when a camera is found; on false it keeps what it held.
    for (const kvrtc::VideoDevice& device : kvrtc::getVideoDevices()) {
        if (name.empty() || device.name() == name) {
            *found = device;
            return true;
        }
    }
    return false;
}

} // namespace

bool WebrtcConnection::changeVideoDevice(QString camera)
{
    const std::string name = utf8(camera);
    kvrtc::VideoDevice device;
    if (!findVideoDevice(name, &device)) {
        LOG_WARN << "No camera" << camera << "to choose";
        return false;
    }
    // The true returned below means only that the change is queued. The task carries the name and
    // looks the camera up again; a failure by then comes as videoChangeFailed with an empty
    // resolution, which sets it apart from a failed change of mode.
    m_worker->post([this, name, camera] {
        kvrtc::VideoDevice device;
        // The camera may have gone between the request and now.
        if (!findVideoDevice(name, &device)) {
            LOG_WARN << "The camera" << camera << "is gone; the current one stays";
            emit videoChangeFailed(camera, QString());
            return;
        }
        kvrtc::setCurrentVideoDevice(device);
    });
    return true;
}

bool WebrtcConnection::changeVideoResolution(QString camera, QString resolution)
{
    // No resolution chosen counts as success and leaves the camera's mode alone.
    if (resolution.isEmpty())
        return true;
    const std::string name = utf8(camera);
    const std::string mode = utf8(resolution);
    kvrtc::VideoDevice device;
    // The layer answers an unknown mode with a capability whose name is empty, so that is the test
    // for a mode the camera lacks.
    if (!findVideoDevice(name, &device) || device.capability(mode).name.empty()) {
        LOG_WARN << "No camera" << camera << "with the mode" << resolution;
        return false;
    }
    m_worker->post([this, name, mode, camera, resolution] {
        kvrtc::VideoDevice device;
        // Checked again on the worker, where the camera may have gone or may refuse the mode; both
        // end in the same signal, with camera and resolution as they were asked for.
        if (!findVideoDevice(name, &device) || !kvrtc::setVideoCapability(device, device.capability(mode))) {
            LOG_WARN << "The camera" << camera << "could not change to" << resolution;
            emit videoChangeFailed(camera, resolution);
        }
    });
    return true;
}

bool WebrtcConnection::changeRecordingAudioDevice(QString name)
{
    const std::string wanted = utf8(name);
    for (const kvrtc::AudioDevice& device : kvrtc::getRecordingAudioDevices()) {
        // An empty name takes the first device listed. The switch happens at once on the calling
        // thread, so the result is the layer's own answer and not just a promise as for cameras.
        if (wanted.empty() || device.name == wanted)
            return kvrtc::setRecordingAudioDevice(device);
    }
    return false;
}

bool WebrtcConnection::changePlayoutAudioDevice(QString name)
{
    const std::string wanted = utf8(name);
    for (const kvrtc::AudioDevice& device : kvrtc::getPlayoutAudioDevices()) {
        if (wanted.empty() || device.name == wanted)
            return kvrtc::setPlayoutAudioDevice(device);
    }
    // Reached when no loudspeaker has that name or, for an empty name, when none is listed; the
    // current device is then left alone.
    return false;
}
