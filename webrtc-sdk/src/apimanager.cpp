#include "webrtc-sdk/src/apimanager.h"

#include "webrtc-sdk/src/apinotification.h"
#include "webrtc-sdk/src/call.h"
#include "webrtc-sdk/src/factory.h"
#include "webrtc-sdk/src/localcamera.h"
#include "webrtc-sdk/src/peer.h"
#include "webrtc-sdk/src/sourcefactory.h"
#include "webrtc-sdk/src/videocapturer.h"
#include "webrtc-sdk/src/videodevicecapturerfactory.h"
#include "webrtc-sdk/src/workerexecutor.h"

#include "app/Logging.h"

#include <future>

namespace kvrtc {

ApiManager* ApiManager::instance()
{
    static ApiManager manager;
    return &manager;
}

// Joining executors: the manager goes at the process's end, with the statics its threads still
// use (the logging's among them), so its threads must have ended when its destructor returns.
ApiManager::ApiManager()
    : m_apiExecutor(WorkerExecutor::create(true))
    , m_notificationExecutor(WorkerExecutor::create(true))
{
}

ApiManager::~ApiManager()
{
    WorkerExecutor* api = m_apiExecutor;
    WorkerExecutor* notifications = m_notificationExecutor;
    m_apiExecutor = nullptr;
    m_notificationExecutor = nullptr;
    api->post([camera = m_localCamera, calls = m_calls]() mutable {
        delete camera;
        for (auto& entry : calls)
            delete entry.second;
        calls.clear();
    });
    m_localCamera = nullptr;
    m_calls.clear();
    WorkerExecutor::release(api);
    notifications->post([table = m_notifications]() mutable { table.clear(); });
    m_notifications.clear();
    WorkerExecutor::release(notifications);
}

void ApiManager::_postApi(std::function<void()> task)
{
    if (m_apiExecutor)
        m_apiExecutor->post(std::move(task));
}

void ApiManager::_postNotification(const int& callId, std::function<void(APINotification&)> notify, bool last)
{
    if (!m_notificationExecutor)
        return;
    m_notificationExecutor->post([this, callId, notify = std::move(notify), last] {
        const auto found = m_notifications.find(callId);
        if (found == m_notifications.end() || !found->second) {
            LOG_INFO << "A notification of call" << callId << "comes after its end; it is dropped";
            return;
        }
        notify(*found->second);
        if (last)
            m_notifications.erase(found);
    });
}

Call* ApiManager::_findCall(const int& callId) const
{
    const auto found = m_calls.find(callId);
    return found == m_calls.end() ? nullptr : found->second;
}

int ApiManager::createCall(SignalingInterface* signaling, APINotification* notification, const IceServers& iceServers,
                           const ProxyConfig& proxy)
{
    if (!m_apiExecutor || !m_notificationExecutor || !signaling || !notification)
        return -1;
    const int callId = m_nextCallId;
    // Subscribed first: no event of the call can come before its notification object is known.
    m_notificationExecutor->post([this, callId, notification] { m_notifications.emplace(callId, notification); });
    m_apiExecutor->post([this, callId, signaling, iceServers, proxy] {
        std::unique_ptr<CallDescription> description(createConferenceDescription(proxy));
        Call* call = new Call(callId);
        call->setNotification(this);
        call->addPeers(description.get(), iceServers);
        call->setSignaling(signaling);
        m_calls.emplace(callId, call);
    });
    ++m_nextCallId;
    return callId;
}

void ApiManager::hangUp(const int& callId)
{
    _postApi([this, callId] {
        if (Call* call = _findCall(callId))
            call->close();
    });
}

void ApiManager::doCall(const int& callId)
{
    _postApi([this, callId] {
        if (Call* call = _findCall(callId))
            call->call();
    });
}

void ApiManager::addIceCandidate(const int& callId, const int& peerId, const int& sdpMLineIndex, const std::string& sdpMid,
                                 const std::string& candidate)
{
    _postApi([this, callId, peerId, sdpMLineIndex, sdpMid, candidate] {
        if (Call* call = _findCall(callId))
            call->addIce(peerId, sdpMLineIndex, sdpMid, candidate);
    });
}

void ApiManager::setRemoteSessionDescription(const int& callId, const int& peerId, const std::string& type, const std::string& sdp)
{
    _postApi([this, callId, peerId, type, sdp] {
        if (Call* call = _findCall(callId))
            call->setRemoteSessionDescription(peerId, type, sdp);
    });
}

void ApiManager::enableCamera(const int& callId, bool enable, bool remote)
{
    _postApi([this, callId, enable, remote] {
        if (Call* call = _findCall(callId))
            call->enableCamera(enable, remote);
    });
}

void ApiManager::enableMic(const int& callId, bool enable, bool remote)
{
    _postApi([this, callId, enable, remote] {
        if (Call* call = _findCall(callId))
            call->enableMic(enable, remote);
    });
}

void ApiManager::setRemoteVideoSink(const int& callId, VideoSinkInterface* sink)
{
    if (!sink)
        return;
    _postApi([this, callId, sink] {
        if (Call* call = _findCall(callId))
            call->setRemoteVideoSink(sink);
    });
}

void ApiManager::startLocalCamera(VideoSinkInterface* sink)
{
    _postApi([this, sink] {
        if (!m_localCamera) {
            m_localCamera = new LocalCamera(createLocalMediaDescription());
            m_localCamera->start();
        }
        if (sink)
            m_localCamera->addSink(sink);
    });
}

void ApiManager::stopLocalCamera()
{
    _postApi([this] {
        delete m_localCamera;
        m_localCamera = nullptr;
        if (m_calls.empty())
            Factory::instance()->releaseCaptureSources();
    });
}

void ApiManager::releaseSinks(const std::vector<VideoSinkInterface*>& sinks)
{
    if (!m_apiExecutor)
        return;
    std::promise<void> done;
    std::future<void> released = done.get_future();
    m_apiExecutor->post([this, &sinks, &done] {
        if (m_localCamera)
            m_localCamera->removeSinks(sinks);
        for (const auto& entry : m_calls)
            entry.second->removeVideoSinks(sinks);
        done.set_value();
    });
    released.wait();
}

void ApiManager::setCurrentVideoDevice(const VideoDevice& device)
{
    _postApi([this, device] {
        DeviceManager* devices = DeviceManager::instance();
        const VideoDevice previous = devices->currentVideoDevice();
        if (previous.name() == device.name())
            return;
        devices->setCurrentVideoDevice(device);
        SourceFactory* sources = Factory::instance()->sourceCache();
        VideoDeviceCapturerFactory* capturers = Factory::instance()->capturerFactory();
        if (sources && capturers) {
            const std::shared_ptr<VideoCapturer> capturer = capturers->getCapturer(previous.toDevice());
            sources->removeSource(capturer.get());
            capturers->removeCapturer(previous.toDevice());
        }
        if (m_localCamera)
            m_localCamera->refresh();
        for (const auto& entry : m_calls)
            entry.second->updateVideoDevice();
    });
}

void ApiManager::followCurrentVideoDevice()
{
    _postApi([this] {
        if (m_localCamera)
            m_localCamera->refresh();
        for (const auto& entry : m_calls)
            entry.second->updateVideoDevice();
    });
}

void ApiManager::_removeCall(const int& callId)
{
    const auto found = m_calls.find(callId);
    if (found == m_calls.end())
        return;
    delete found->second;
    m_calls.erase(found);
    if (m_calls.empty() && !m_localCamera)
        Factory::instance()->releaseCaptureSources();
}

void ApiManager::initialized(const int& callId)
{
    _postNotification(callId, [callId](APINotification& notification) { notification.initialized(callId); });
}

void ApiManager::connected(const int& callId)
{
    _postNotification(callId, [callId](APINotification& notification) { notification.connected(callId); });
}

void ApiManager::disconnected(const int& callId)
{
    _postNotification(
        callId, [callId](APINotification& notification) { notification.disconnected(callId); }, true);
    _postApi([this, callId] { _removeCall(callId); });
}

void ApiManager::closed(const int& callId, const std::string& message)
{
    _postNotification(callId, [callId, message](APINotification& notification) { notification.closed(callId, message); });
    hangUp(callId);
}

void ApiManager::failed(const int& callId, const std::string& message)
{
    _postNotification(callId, [callId, message](APINotification& notification) { notification.failed(callId, message); });
    hangUp(callId);
}

void ApiManager::error(const int& callId, const std::string& message)
{
    _postNotification(callId, [callId, message](APINotification& notification) { notification.error(callId, message); });
}

void ApiManager::inspectCall(const int& callId, const std::function<void(Call*)>& function)
{
    std::promise<void> done;
    std::future<void> finished = done.get_future();
    if (!m_apiExecutor)
        return;
    m_apiExecutor->post([this, callId, &function, &done] {
        function(_findCall(callId));
        done.set_value();
    });
    finished.wait();
}

void ApiManager::waitForNotifications()
{
    if (!m_notificationExecutor)
        return;
    std::promise<void> done;
    std::future<void> finished = done.get_future();
    m_notificationExecutor->post([&done] { done.set_value(); });
    finished.wait();
}

void ApiManager::endAll()
{
    if (!m_apiExecutor)
        return;
    // The preview stops (its sinks detached) and every call is hung up before this goes on.
    std::promise<void> done;
    std::future<void> hungUp = done.get_future();
    m_apiExecutor->post([this, &done] {
        delete m_localCamera;
        m_localCamera = nullptr;
        for (const auto& entry : m_calls)
            entry.second->close();
        done.set_value();
    });
    hungUp.wait();
    constexpr int kReportEveryMs = 3000;
    while (!Peer::waitUntilAllReleased(kReportEveryMs))
        LOG_WARN << "Calls are still ending:" << Peer::liveCount() << "peers; the layer waits for them before it stops";
    // Each ended call's removal has run and its last notification has been delivered.
    inspectCall(-1, [](Call*) {});
    waitForNotifications();
}

} // namespace kvrtc
