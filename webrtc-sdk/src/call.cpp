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
    m_notification = nullptr;
    m_peers.clear();
}

void Call::setNotification(CallNotification* notification)
{
    m_notification = notification;
}

void Call::setConstraints(Peer& peer, const PeerEntry& entry)
{
    peer.setConstraints(callConstraints(entry.description).release());
}

void Call::addPeers(const CallDescription* description, const IceServers& iceServers)
{
    if (!description)
        return;
    for (const PeerEntry& entry : *description) {
        auto peer = std::make_shared<Peer>(entry.peerId, entry.description);
        peer->setNotification(this);
        setConstraints(*peer, entry);
        if (!iceServers.isEmpty())
            peer->setIceServers(std::string(), iceServers.urls(), iceServers.user(), iceServers.password());
        peer->setIceOptions(iceServers.relayOnly(), iceServers.caCertificates());
        peer->initialize();
        m_peers.emplace(entry.peerId, peer);
    }
}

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

void Call::close()
{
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

void Call::updateVideoDevice()
{
    for (const auto& entry : m_peers)
        entry.second->updateVideoDevice();
}

Peer* Call::findPeer(const int& peerId) const
{
    const auto found = m_peers.find(peerId);
    return found == m_peers.end() ? nullptr : found->second.get();
}

std::shared_ptr<Peer> Call::peer(const int& peerId) const
{
    const auto found = m_peers.find(peerId);
    return found == m_peers.end() ? nullptr : found->second;
}

bool Call::_known(const int& peerId) const
{
    const auto found = m_peers.find(peerId);
    return found != m_peers.end() && found->second;
}

void Call::initialized(const int& peerId)
{
    std::lock_guard<std::mutex> lock(m_stateMutex);
    if (_known(peerId)) {
        ++m_initializedCount;
        if (m_notification && m_initializedCount == int(m_peers.size()))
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
        ++m_connectedCount;
        if (m_notification && m_connectedCount == int(m_peers.size()))
            m_notification->connected(m_callId);
    } else if (m_notification) {
        m_notification->error(m_callId, "Call::connected - ERROR : The PeerConnection (" + std::to_string(peerId)
                                            + ") is not managed by this Session\n");
    }
}

void Call::disconnected(const int& peerId)
{
    std::lock_guard<std::mutex> lock(m_stateMutex);
    const auto found = m_peers.find(peerId);
    if (found == m_peers.end() || !found->second) {
        if (m_notification)
            m_notification->error(m_callId, "Call::disconnected - ERROR : The PeerConnection (" + std::to_string(peerId)
                                                + ") is not managed by this Session\n");
        return;
    }
    const auto next = std::next(found);
    if (next == m_peers.end()) {
        if (m_notification)
            m_notification->disconnected(m_callId);
        return;
    }
    next->second->setSignaling(nullptr);
    next->second->close();
}

void Call::_closeOrFail(const int& peerId, const std::string& message, bool failed)
{
    std::lock_guard<std::mutex> lock(m_stateMutex);
    if (!m_notification)
        return;
    const std::string prefix = failed ? "Call::connectionFailed(" : "Call::connectionClosed(";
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
