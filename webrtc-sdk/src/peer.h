#pragma once

#include "webrtc-sdk/src/datachannel.h"
#include "webrtc-sdk/src/mediadescription.h"
#include "webrtc-sdk/src/peerconnection.h"

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace kvrtc {

class AudioTrack;
class ConnectionObserver;
class Constraints;
class DataChannelInterface;
class PeerNotification;
class RemoteVideoTrack;
class SignalingInterface;
class VideoCapturer;
class VideoSinkInterface;
class VideoTrack;
class WorkerExecutor;

// One connection of a call to one other party. Every public operation posts a task to the
// peer's own executor and returns; every callback of the connection copies what it got and posts
// there too. So all work on the connection, every state change after construction and every
// report to the call happen on that executor, in posting order.
//
// States: INIT, CONNECTING (from initialize), CONNECTED (ICE connected), CLOSING (close), CLOSED
// (the connection's pipeline has stopped). Remote descriptions are taken only while CONNECTING:
// there is no renegotiation.
//
// Lifetime: a peer lives in a shared pointer; its queued tasks hold it, and its connection's
// listeners hold only weak references, so nothing reaches a peer that has gone. When the last
// owner lets go, its connection is stopped and released on its executor, which then ends.
class Peer : public std::enable_shared_from_this<Peer>
{
public:
    enum State { INIT = 0, CONNECTING = 1, CONNECTED = 2, CLOSING = 3, CLOSED = 4 };
    static std::string stateName(int state);

    Peer(const int& peerId, const PeerDescription& description);
    ~Peer();
    Peer(const Peer&) = delete;
    Peer& operator=(const Peer&) = delete;

    const int& peerId() const { return m_peerId; }

    // Set by the call before or around initialisation. setNotification waits for a report in
    // progress: once it returns with null, the peer reports nothing more.
    void setNotification(PeerNotification* notification);
    void setSignaling(SignalingInterface* signaling);
    // The peer takes the constraints.
    void setConstraints(Constraints* constraints);
    void setIceServers(const std::string& uri, const std::vector<std::string>& urls, const std::string& username,
                       const std::string& password);
    // Relayed candidates only; the authorities for TURN over TLS.
    void setIceOptions(bool relayOnly, const std::string& caCertificates);
    // Files of the data channel go to the receiver (none by default).
    void setDataChannelReceiver(const std::shared_ptr<DataChannelInterface>& receiver);

    void initialize();
    void call();
    void close();
    void addIce(const int& sdpMLineIndex, const std::string& sdpMid, const std::string& candidate);
    void setRemoteSessionDescription(const std::string& type, const std::string& sdp);
    // remote false: the local track (a disabled camera sends no frames, a muted microphone
    // silence); true: the other side's track (not shown, not played).
    void enableCamera(bool enable, bool remote);
    void enableMic(bool enable, bool remote);
    void enableTrack(const std::string& trackId, bool enable, bool remote);
    // The other side's camera: the remote video whose msid names our camera track's id, else
    // the other side's first video.
    void setRemoteVideoSink(VideoSinkInterface* sink);
    // Detaches the sinks from the other side's video and waits: none of them receives a frame of
    // this peer once it returns. Not from the peer's own executor.
    void removeRemoteVideoSinks(const std::vector<VideoSinkInterface*>& sinks);
    // Sends the current camera instead, without a new offer.
    void updateVideoDevice();
    // Sends a message on the peer's data channel once it is open.
    void sendData(const DataBuffer& buffer);

    // Callbacks of the connection (on webrtcbin's threads).
    void onSignalingChange(SignalingState state);
    void onIceConnectionChange(IceConnectionState state);
    void onIceCandidate(const IceCandidate& candidate);
    void onCreateSessionDescription(SessionDescription* description, const std::string& error);
    void onSetSessionDescription(const std::string& error);
    void onAddStream(const std::shared_ptr<RemoteMediaStream>& stream);
    void onRemoveStream(const std::shared_ptr<RemoteMediaStream>& stream);
    void onDataChannel(const std::shared_ptr<DataChannel>& channel);
    void onDataChannelStateChange();
    void onDataChannelMessage(const DataBuffer& buffer);

    bool transition(const State& target);
    bool isState(const State& state) const;
    State state() const;

    // Runs on the executor after what is queued and waits for it (for tests and benchmarks).
    std::shared_ptr<PeerConnection> peerConnection();
    // Peers made and not yet released, in the whole process.
    static int liveCount();
    // Waits until every peer of the process has been released; false when time runs out.
    static bool waitUntilAllReleased(int timeoutMs);

private:
    using Task = std::function<void(Peer&)>;
    void _post(Task task);
    void _report(const std::function<void(PeerNotification&)>& report);
    void _error(const std::string& text);
    void _warning(const std::string& text);
    std::string _wrongState(const std::string& suffix) const;

    void _initialize();
    void _call();
    void _answer();
    void _close();
    void _addIce(int sdpMLineIndex, const std::string& sdpMid, const std::string& candidate);
    void _setRemoteSessionDescription(const std::string& type, const std::string& sdp);
    void _onSignalingChange(SignalingState state);
    void _onIceConnectionChange(IceConnectionState state);
    void _sendIce(int index, const std::string& mid, const std::string& candidate);
    void _onCreateSessionDescription(std::unique_ptr<SessionDescription> description, const std::string& error);
    void _onSetSessionDescription(const std::string& error);
    void _onAddStream(const std::shared_ptr<RemoteMediaStream>& stream);
    void _onRemoveStream(const std::shared_ptr<RemoteMediaStream>& stream);
    void _onDataChannel(const std::shared_ptr<DataChannel>& channel);
    void _onDataChannelMessage(const DataBuffer& buffer);
    void _enableTrack(const std::string& trackId, bool enable, bool remote);
    void _setRemoteVideoSink(VideoSinkInterface* sink, const std::string& trackId);
    void _removeRemoteVideoSinks(const std::vector<VideoSinkInterface*>& sinks);
    void _updateVideoDevice();
    void _sendData(const DataBuffer& buffer);
    void _flushData();

    ProxyInfo _createPortAllocator(const ProxyConfig& proxy, bool* ok);
    bool _createLocalStreams();
    std::shared_ptr<VideoTrack> createVideoTrack(const TrackDescription& track, const Constraints* constraints);
    std::shared_ptr<AudioTrack> createAudioTrack(const TrackDescription& track, std::shared_ptr<const Constraints> constraints);
    std::shared_ptr<VideoCapturer> createCapturer(int kind);
    void _createDataChannel();
    std::shared_ptr<RemoteVideoTrack> _remoteVideoTrackFor(const std::string& trackId) const;

    const int m_peerId;
    std::mutex m_notificationMutex;
    PeerNotification* m_notification = nullptr;
    std::atomic<SignalingInterface*> m_signaling { nullptr };
    State m_state = INIT;
    std::shared_ptr<std::mutex> m_stateMutex;
    PeerDescription m_description;
    std::shared_ptr<PeerConnection> m_peerConnection;
    std::shared_ptr<ConnectionObserver> m_observers;
    std::shared_ptr<DataChannel> m_dataChannel;
    std::shared_ptr<DataChannelInterface> m_receiver;
    DataChannelInit m_dataChannelInit;
    std::unique_ptr<Constraints> m_constraints;
    std::vector<IceServer> m_iceServers;
    bool m_relayOnly = false;
    std::string m_caCertificates;
    WorkerExecutor* m_executor;
    std::map<std::string, VideoSinkInterface*> m_remoteSinks;
    std::vector<DataBuffer> m_pendingData;
};

} // namespace kvrtc
