#pragma once

#include "webrtc-sdk/src/callnotification.h"
#include "webrtc-sdk/src/devicemanager.h"
#include "webrtc-sdk/src/iceservers.h"
#include "webrtc-sdk/src/mediadescription.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace kvrtc {

class APINotification;
class Call;
class LocalCamera;
class SignalingInterface;
class VideoSinkInterface;
class WorkerExecutor;

// The process-wide call manager. Every call operation becomes one task on its API executor, and
// every call event one task on its notification executor, which hands it to the application's
// APINotification of that call with the call's id. No lock is needed: the call table and the
// local camera belong to the API executor, the notification table to the notification executor.
//
// A call's notifications end with its disconnected(): its entry leaves the notification table
// then, and anything still reported for that call id is dropped.
class ApiManager : public CallNotification
{
public:
    static ApiManager* instance();
    ~ApiManager() override;
    ApiManager(const ApiManager&) = delete;
    ApiManager& operator=(const ApiManager&) = delete;

    // The call's id, or -1 (nothing posted) without signalling or notification object.
    int createCall(SignalingInterface* signaling, APINotification* notification, const IceServers& iceServers, const ProxyConfig& proxy);
    void hangUp(const int& callId);
    void doCall(const int& callId);
    void addIceCandidate(const int& callId, const int& peerId, const int& sdpMLineIndex, const std::string& sdpMid,
                         const std::string& candidate);
    void setRemoteSessionDescription(const int& callId, const int& peerId, const std::string& type, const std::string& sdp);
    void enableCamera(const int& callId, bool enable, bool remote);
    void enableMic(const int& callId, bool enable, bool remote);
    void setRemoteVideoSink(const int& callId, VideoSinkInterface* sink);
    void startLocalCamera(VideoSinkInterface* sink);
    void stopLocalCamera();
    // The preview and every call let go of the sinks, after what is queued before; returns once
    // none of them can receive a frame any more. Not from the layer's own threads.
    void releaseSinks(const std::vector<VideoSinkInterface*>& sinks);
    void setCurrentVideoDevice(const VideoDevice& device);
    // The device manager's current camera changed (a camera came or went): the preview and every
    // call follow it.
    void followCurrentVideoDevice();

    void initialized(const int& callId) override;
    void connected(const int& callId) override;
    void disconnected(const int& callId) override;
    void closed(const int& callId, const std::string& message) override;
    void failed(const int& callId, const std::string& message) override;
    void error(const int& callId, const std::string& message) override;

    // Runs the function on the API executor with the call (null when there is none) after what
    // is queued, and waits for it (for tests and benchmarks).
    void inspectCall(const int& callId, const std::function<void(Call*)>& function);
    // Waits until every notification posted before has been delivered (or dropped).
    void waitForNotifications();
    // Hangs every call up, stops the preview, and waits until the calls' peers have gone, however
    // long that takes (a line is logged while it waits). At the end of the program: what the calls
    // use may go only after them.
    void endAll();

private:
    ApiManager();
    void _postApi(std::function<void()> task);
    void _postNotification(const int& callId, std::function<void(APINotification&)> notify, bool last = false);
    Call* _findCall(const int& callId) const;
    void _removeCall(const int& callId);

    std::map<int, Call*> m_calls;
    LocalCamera* m_localCamera = nullptr;
    std::map<int, APINotification*> m_notifications;
    WorkerExecutor* m_apiExecutor;
    WorkerExecutor* m_notificationExecutor;
    int m_nextCallId = 0;
};

} // namespace kvrtc
