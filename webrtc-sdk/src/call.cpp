/*
 * Passes the operations of one call on to its peers and condenses the peers' reports into events
 * of the call. Operations run on the call manager's executor, while reports arrive on the peers'
 * own threads and are counted or judged under m_stateMutex. Closing is a chain: close() closes
 * only the peer with the lowest id, each disconnected() closes the next one, and the last one ends
 * the call. Where both locks are needed, m_stateMutex is taken before m_peersMutex, and that order
 * must be kept.
 */
#include "webrtc-sdk/src/call.h"

#include "webrtc-sdk/src/callnotification.h"
#include "webrtc-sdk/src/constraints.h"
#include "webrtc-sdk/src/iceservers.h"
#include "webrtc-sdk/src/peer.h"

#include "app/Logging.h"

namespace kvrtc {

Call::Call(int callId)
    : m_callId(callId)
{
}

Call::~Call()
{
    // Waits for a report in progress: no peer reports to this call from here on. Their own
    // threads end when they are released.
    for (const auto& entry : m_peers) {
        entry.second->setNotification(nullptr);
        entry.second->setSignaling(nullptr);
    }
    // Cleared only after the loop, because a report still in progress during it may read this
    // pointer.
    m_notification = nullptr;
    std::map<int, std::shared_ptr<Peer>> peers;
    {
        // The peers move to a local map under the lock and are released when the destructor's body
        // ends. By then the lock is free, so a peer's teardown never runs with m_peersMutex held.
        std::lock_guard<std::mutex> lock(m_peersMutex);
        peers.swap(m_peers);
    }
}

// Written without a lock, so it belongs before addPeers(), whose peers read it from their own
// threads.
void Call::setNotification(CallNotification* notification)
{
    m_notification = notification;
}

void Call::setConstraints(Peer& peer, const PeerEntry& entry)
{
    // release() gives up ownership of the constraints, so the peer has to take them over.
    peer.setConstraints(callConstraints(entry.description).release());
}

void Call::addPeers(const CallDescription* description, const IceServers& iceServers)
{
    if (!description)
        return;
    // The closing chain only moves to higher ids. If peer 0 were added while peer 1 is closing,
    // nothing would ever close it, so additions stop here.
    if (m_closing) {
        LOG_WARN << "Call" << m_callId << "is ending: the peers added to it are refused";
        return;
    }
    std::vector<std::shared_ptr<Peer>> added;
    for (const PeerEntry& entry : *description) {
        // Earlier entries of the same description are in the map by now, so this catches repeats
        // within it too: of the ids 0, 1, 0 the third is refused. The check takes m_peersMutex
        // itself and must come before the lock further down.
        if (_known(entry.peerId)) {
            LOG_WARN << "Call" << m_callId << "has a peer" << entry.peerId << "already; the one added again is refused";
            continue;
        }
        auto peer = std::make_shared<Peer>(entry.peerId, entry.description);
        peer->setNotification(this);
        setConstraints(*peer, entry);
        if (!iceServers.isEmpty())
            peer->setIceServers(std::string(), iceServers.urls(), iceServers.user(), iceServers.password());
        peer->setIceOptions(iceServers.relayOnly(), iceServers.caCertificates());
        std::lock_guard<std::mutex> lock(m_peersMutex);
        m_peers.emplace(entry.peerId, peer);
        added.push_back(peer);
    }
    // Started only once all of them are in the call: a peer's set-up runs on its own thread and
    // may report before this returns, and each report must find its peer, among all of them.
    for (const std::shared_ptr<Peer>& peer : added)
        peer->initialize();
}

// The map is read without m_peersMutex here and in the other operations, because only the executor
// changes it and they run there. An operation that moves to another thread would need the lock.
void Call::setSignaling(SignalingInterface* signaling)
{
    for (const auto& entry : m_peers)
        entry.second->setSignaling(signaling);
}

void Call::call()
{
    for (const auto& entry : m_peers)
        entry.second->call();
}

// Starts the chain with the first peer only; disconnected() carries it on. The peer loses its
// signalling before it is closed.
void Call::close()
{
    m_closing = true;
    // Without peers nobody can report a disconnection, so no disconnected() event follows from
    // this.
    if (m_peers.empty())
        return;
    const std::shared_ptr<Peer> first = m_peers.begin()->second;
    first->setSignaling(nullptr);
    first->close();
}

void Call::addIce(const int& peerId, const int& sdpMLineIndex, const std::string& sdpMid, const std::string& candidate)
{
    const auto found = m_peers.find(peerId);
    if (found != m_peers.end()) {
        // What the other side sends is held to what a call needs: each candidate costs the ICE
        // agent checks against every local one, and a line longer than any candidate is none.
        if (candidate.size() > kMaxCandidateBytes || sdpMid.size() > kMaxCandidateBytes) {
            LOG_WARN << "Call" << m_callId << "peer" << peerId << ": an ICE candidate of" << int(candidate.size() + sdpMid.size())
                     << "bytes is refused; a call takes at most" << int(kMaxCandidateBytes);
            return;
        }
        // The count covers all peers of the call together. Candidates 1 to 256 pass and the 257th
        // is dropped; the flag keeps the warning to a single line however many follow. Candidates
        // refused for their size or for an unknown peer are not counted.
        if (m_remoteCandidates >= kMaxRemoteCandidates) {
            if (!m_candidatesDropped)
                warning(peerId, "WARNING : Peer takes at most " + std::to_string(kMaxRemoteCandidates)
                                    + " ICE candidates of the other side; the rest are dropped");
            m_candidatesDropped = true;
            return;
        }
        ++m_remoteCandidates;
        found->second->addIce(sdpMLineIndex, sdpMid, candidate);
    } else if (m_notification) {
        m_notification->error(m_callId, "Call:::addIce - ERROR : The PeerConnection (" + std::to_string(peerId) + ") no exist in the session\n");
    }
}

void Call::setRemoteSessionDescription(const int& peerId, const std::string& type, const std::string& sdp)
{
    const auto found = m_peers.find(peerId);
    if (found != m_peers.end()) {
        found->second->setRemoteSessionDescription(type, sdp);
    } else if (m_notification) {
        m_notification->error(m_callId, "Call:::setRemoteSessionDescription - ERROR : The PeerConnection (" + std::to_string(peerId)
                                            + ") no exist in the session\n");
    }
}

void Call::enableCamera(bool enable, bool remote)
{
    for (const auto& entry : m_peers)
        entry.second->enableCamera(enable, remote);
}

void Call::enableMic(bool enable, bool remote)
{
    for (const auto& entry : m_peers)
        entry.second->enableMic(enable, remote);
}

void Call::setRemoteVideoSink(VideoSinkInterface* sink)
{
    for (const auto& entry : m_peers)
        entry.second->setRemoteVideoSink(sink);
}

void Call::removeVideoSinks(const std::vector<VideoSinkInterface*>& sinks)
{
    for (const auto& entry : m_peers)
        entry.second->removeRemoteVideoSinks(sinks);
}

void Call::updateVideoDevice()
{
    for (const auto& entry : m_peers)
        entry.second->updateVideoDevice();
}

// The bare pointer is good only while the call still holds the peer; peer() shares ownership
// instead and keeps it alive for the caller.
Peer* Call::findPeer(const int& peerId) const
{
    std::lock_guard<std::mutex> lock(m_peersMutex);
    const auto found = m_peers.find(peerId);
    return found == m_peers.end() ? nullptr : found->second.get();
}

std::shared_ptr<Peer> Call::peer(const int& peerId) const
{
    std::lock_guard<std::mutex> lock(m_peersMutex);
    const auto found = m_peers.find(peerId);
    return found == m_peers.end() ? nullptr : found->second;
}

// Takes m_peersMutex, so it must not be called with that lock held. An entry without a peer object
// counts as unknown.
bool Call::_known(const int& peerId) const
{
    std::lock_guard<std::mutex> lock(m_peersMutex);
    const auto found = m_peers.find(peerId);
    return found != m_peers.end() && found->second;
}

void Call::initialized(const int& peerId)
{
    std::lock_guard<std::mutex> lock(m_stateMutex);
    if (_known(peerId)) {
        // Counts reports, not peers, so it relies on each peer reporting once. With two peers the
        // first report gives 1 of 2 and stays silent, and the second gives 2 of 2 and raises the
        // event.
        ++m_initializedCount;
        if (m_notification && m_initializedCount == _peerCount())
            m_notification->initialized(m_callId);
    } else if (m_notification) {
        m_notification->error(m_callId, "Call::initialized - ERROR : The PeerConnection (" + std::to_string(peerId)
                                            + ") is not managed by this Session\n");
    }
}

void Call::connected(const int& peerId)
{
    std::lock_guard<std::mutex> lock(m_stateMutex);
    if (_known(peerId)) {
        // Counted like the initialized reports but separately, so the two events do not depend on
        // each other.
        ++m_connectedCount;
        if (m_notification && m_connectedCount == _peerCount())
            m_notification->connected(m_callId);
    } else if (m_notification) {
        m_notification->error(m_callId, "Call::connected - ERROR : The PeerConnection (" + std::to_string(peerId)
                                            + ") is not managed by this Session\n");
    }
}

// With peers 0, 1 and 2, close() closes 0, the report of 0 closes 1, that of 1 closes 2, and that
// of 2 finds no successor and ends the call. Peers stay in the map after they disconnect, which is
// why the successor can be looked up from the reporting one.
void Call::disconnected(const int& peerId)
{
    std::lock_guard<std::mutex> lock(m_stateMutex);
    std::shared_ptr<Peer> next;
    {
        std::lock_guard<std::mutex> peersLock(m_peersMutex);
        const auto found = m_peers.find(peerId);
        if (found == m_peers.end() || !found->second) {
            if (m_notification)
                m_notification->error(m_callId, "Call::disconnected - ERROR : The PeerConnection (" + std::to_string(peerId)
                                                    + ") is not managed by this Session\n");
            return;
        }
        // The successor is held by a shared pointer, so it can be used after m_peersMutex is
        // released.
        const auto following = std::next(found);
        if (following != m_peers.end())
            next = following->second;
    }
    if (!next) {
        if (m_notification)
            m_notification->disconnected(m_callId);
        return;
    }
    // m_stateMutex is still held here, so close() must not report a state back on this same thread
    // before it returns; that would lock the mutex twice.
    next->setSignaling(nullptr);
    next->close();
}

// Disconnected peers remain in the map until the call is destroyed, so this is the number of peers
// added, not of those still connected.
int Call::_peerCount() const
{
    std::lock_guard<std::mutex> lock(m_peersMutex);
    return int(m_peers.size());
}

void Call::_closeOrFail(const int& peerId, const std::string& message, bool failed)
{
    std::lock_guard<std::mutex> lock(m_stateMutex);
    if (!m_notification)
        return;
    const std::string prefix = failed ? "Call::connectionFailed(" : "Call::connectionClosed(";
    // The flag is never reset: a call passes on one close or failure in its lifetime, and the
    // later ones become errors. Only a known peer sets it, so a report with a foreign id cannot
    // use up that one event.
    if (m_treatingFailure) {
        m_notification->error(m_callId, prefix + message + ") - ERROR : We are now treating a connection failed\n");
    } else if (_known(peerId)) {
        m_treatingFailure = true;
        const std::string text = "PeerConnection " + std::to_string(peerId) + " : " + message;
        if (failed)
            m_notification->failed(m_callId, text);
        else
            m_notification->closed(m_callId, text);
    } else {
        m_notification->error(m_callId, prefix + message + ") - ERROR : The PeerConnection (" + std::to_string(peerId)
                                            + ") is not managed by this Session\n");
    }
}

void Call::connectionClosed(const int& peerId, const std::string& message)
{
    _closeOrFail(peerId, message, false);
}

void Call::connectionFailed(const int& peerId, const std::string& message)
{
    _closeOrFail(peerId, message, true);
}

// Takes no m_stateMutex, so a peer may also report an error from within a close() that
// disconnected() started. Errors of unknown peers are dropped without a trace.
void Call::error(const int& peerId, const std::string& message)
{
    if (_known(peerId) && m_notification)
        m_notification->error(m_callId, message);
}

void Call::warning(const int& peerId, const std::string& message)
{
    // A condition that may pass (ICE disconnected, a repeated state): logged, the call goes on.
    LOG_WARN << "Call" << m_callId << "peer" << peerId << ":" << message.c_str();
}

// Reports about tracks and data channels change nothing in the call; they matter only when the
// peer is unknown. For peer 3 and track "a", trackAdded() produces "Call::trackAdded(a) - ERROR :
// The PeerConnection (3) is not managed by this Session". The separate mutex keeps these reports
// from waiting for a state change in progress.
void Call::_unknownTrackPeer(const char* prefix, const int& peerId, const std::string& text, const char* middle)
{
    std::lock_guard<std::mutex> lock(m_trackMutex);
    if (m_notification && !_known(peerId))
        m_notification->error(m_callId, std::string(prefix) + text + middle + std::to_string(peerId) + ") is not managed by this Session\n");
}

void Call::trackAdded(const int& peerId, const std::string& trackId)
{
    _unknownTrackPeer("Call::trackAdded(", peerId, trackId, ") - ERROR : The PeerConnection (");
}

void Call::trackRemoved(const int& peerId, const std::string& trackId)
{
    _unknownTrackPeer("Call::trackRemoved(", peerId, trackId, ") ERROR : The PeerConnection (");
}

void Call::audioTrackAdded(const int& peerId, const std::string& trackId)
{
    _unknownTrackPeer("Call::trackRemoved(", peerId, trackId, ") ERROR : The PeerConnection (");
}

void Call::audioTrackRemoved(const int& peerId, const std::string& trackId)
{
    _unknownTrackPeer("Call::trackRemoved(", peerId, trackId, ") ERROR : The PeerConnection (");
}

void Call::dataChannelAdded(const int& peerId, const std::string& label)
{
    _unknownTrackPeer("Call::dataChannelAdded(", peerId, label, ") - ERROR : The PeerConnection (");
}

} // namespace kvrtc
