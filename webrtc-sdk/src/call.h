#pragma once

#include "webrtc-sdk/src/mediadescription.h"
#include "webrtc-sdk/src/peernotification.h"

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace kvrtc {

class CallNotification;
class IceServers;
class Peer;
class SignalingInterface;
class VideoSinkInterface;

// One call: its peers by peer id (one, id 0, in this system), the fan-out of the call operations
// to them, and their events turned into call events: initialized and connected once every peer
// got there, the first close or failure passed on and every later one an error, and the peers
// closed one after another as each disconnects.
//
// The call manager creates, owns and deletes calls on its API executor. The destructor detaches
// every peer (waiting for a report in progress), so no peer reports to a deleted call.
class Call : public PeerNotification
{
public:
    // The other side's ICE candidates a call takes; later ones are dropped. A hub gathers a few
    // dozen (its interfaces, one STUN server, the TURN servers of its region list).
    static constexpr int kMaxRemoteCandidates = 256;
    // The longest candidate line (and media id) taken; a real one has some 100 to 200 bytes.
    static constexpr size_t kMaxCandidateBytes = 1024;

    explicit Call(int callId);
    ~Call() override;
    Call(const Call&) = delete;
    Call& operator=(const Call&) = delete;

    int callId() const { return m_callId; }
    void setNotification(CallNotification* notification);
    // Adds and starts the described peers, each once all of them are in the call. A peer id the
    // call has already is refused, and so is every peer once the call is closing.
    void addPeers(const CallDescription* description, const IceServers& iceServers);
    void setSignaling(SignalingInterface* signaling);
    void call();
    void close();
    void addIce(const int& peerId, const int& sdpMLineIndex, const std::string& sdpMid, const std::string& candidate);
    void setRemoteSessionDescription(const int& peerId, const std::string& type, const std::string& sdp);
    void enableCamera(bool enable, bool remote);
    void enableMic(bool enable, bool remote);
    void setRemoteVideoSink(VideoSinkInterface* sink);
    // Every peer lets go of the sinks; returns once none of them can receive a frame of the call.
    void removeVideoSinks(const std::vector<VideoSinkInterface*>& sinks);
    void updateVideoDevice();
    Peer* findPeer(const int& peerId) const;
    // The peer itself (for tests and benchmarks).
    std::shared_ptr<Peer> peer(const int& peerId) const;

    void initialized(const int& peerId) override;
    void connected(const int& peerId) override;
    void disconnected(const int& peerId) override;
    void connectionClosed(const int& peerId, const std::string& message) override;
    void connectionFailed(const int& peerId, const std::string& message) override;
    void error(const int& peerId, const std::string& message) override;
    void warning(const int& peerId, const std::string& message) override;
    void trackAdded(const int& peerId, const std::string& trackId) override;
    void trackRemoved(const int& peerId, const std::string& trackId) override;
    void audioTrackAdded(const int& peerId, const std::string& trackId) override;
    void audioTrackRemoved(const int& peerId, const std::string& trackId) override;
    void dataChannelAdded(const int& peerId, const std::string& label) override;

    // Builds the constraints of one peer from its description and hands them to it.
    static void setConstraints(Peer& peer, const PeerEntry& entry);

private:
    bool _known(const int& peerId) const;
    int _peerCount() const;
    void _closeOrFail(const int& peerId, const std::string& message, bool failed);
    void _unknownTrackPeer(const char* prefix, const int& peerId, const std::string& text, const char* middle);

    const int m_callId;
    // Changed only on the call manager's executor, under m_peersMutex; the peers' own threads
    // read it under that lock as they report.
    std::map<int, std::shared_ptr<Peer>> m_peers;
    mutable std::mutex m_peersMutex;
    // Set by close(): peers added after it are refused (on the call manager's executor).
    bool m_closing = false;
    // Candidates taken so far, and whether some were dropped (on the call manager's executor,
    // like addIce).
    int m_remoteCandidates = 0;
    bool m_candidatesDropped = false;
    CallNotification* m_notification = nullptr;
    std::mutex m_trackMutex;
    std::mutex m_stateMutex;
    int m_initializedCount = 0;
    int m_connectedCount = 0;
    bool m_treatingFailure = false;
};

} // namespace kvrtc
