/*
 * Passes the events of a connection and its data channels on to the peer they belong to. Each
 * method first turns its weak reference into a strong one, which keeps the peer alive until the
 * call returns; if that fails, the event is dropped. Success and failure of a description
 * operation arrive at the same peer method, told apart by its arguments.
 */
#include "webrtc-sdk/src/peerobservers.h"

#include "webrtc-sdk/src/peer.h"
#include "webrtc-sdk/src/sessiondescription.h"

namespace kvrtc {

void PeerObserver::OnSignalingChange(SignalingState state)
{
    if (const std::shared_ptr<Peer> peer = m_peer.lock())
        peer->onSignalingChange(state);
}

void PeerObserver::OnAddStream(const std::shared_ptr<RemoteMediaStream>& stream)
{
    // A null stream is dropped as well, so the peer is only called with a real one.
    if (const std::shared_ptr<Peer> peer = m_peer.lock(); peer && stream)
        peer->onAddStream(stream);
}

void PeerObserver::OnRemoveStream(const std::shared_ptr<RemoteMediaStream>& stream)
{
    if (const std::shared_ptr<Peer> peer = m_peer.lock(); peer && stream)
        peer->onRemoveStream(stream);
}

void PeerObserver::OnDataChannel(const std::shared_ptr<DataChannel>& channel)
{
    if (const std::shared_ptr<Peer> peer = m_peer.lock(); peer && channel)
        peer->onDataChannel(channel);
}

void PeerObserver::OnIceConnectionChange(IceConnectionState state)
{
    if (const std::shared_ptr<Peer> peer = m_peer.lock())
        peer->onIceConnectionChange(state);
}

void PeerObserver::OnIceCandidate(const IceCandidate& candidate)
{
    if (const std::shared_ptr<Peer> peer = m_peer.lock())
        peer->onIceCandidate(candidate);
}

void SetSDPObserver::OnSuccess()
{
    // An empty text tells the peer that the description was set.
    if (const std::shared_ptr<Peer> peer = m_peer.lock())
        peer->onSetSessionDescription(std::string());
}

void SetSDPObserver::OnFailure(const std::string& error)
{
    // An empty error would read as success, so it is replaced by a text.
    if (const std::shared_ptr<Peer> peer = m_peer.lock())
        peer->onSetSessionDescription(error.empty() ? std::string("unknown error") : error);
}

void CreateSDPObserver::OnSuccess(SessionDescription* description)
{
    // The description is owned from the first line on, so it is deleted if the peer has gone.
    // Otherwise release() hands the ownership to the peer.
    std::unique_ptr<SessionDescription> owned(description);
    const std::shared_ptr<Peer> peer = m_peer.lock();
    if (peer && owned)
        peer->onCreateSessionDescription(owned.release(), std::string());
}

void CreateSDPObserver::OnFailure(const std::string& error)
{
    // Here the null description marks the failure, so the error goes on unchanged, even when
    // empty.
    if (const std::shared_ptr<Peer> peer = m_peer.lock())
        peer->onCreateSessionDescription(nullptr, error);
}

void DataChannelObserver::OnStateChange()
{
    if (const std::shared_ptr<Peer> peer = m_peer.lock())
        peer->onDataChannelStateChange();
}

void DataChannelObserver::OnMessage(const DataBuffer& buffer)
{
    if (const std::shared_ptr<Peer> peer = m_peer.lock())
        peer->onDataChannelMessage(buffer);
}

ConnectionObserver::ConnectionObserver(const std::shared_ptr<Peer>& peer)
{
    // Without a peer all the pointers stay null.
    if (!peer)
        return;
    m_peerObserver = std::make_shared<PeerObserver>(peer);
    m_sdpObservers.set = std::make_shared<SetSDPObserver>(peer);
    m_sdpObservers.create = std::make_shared<CreateSDPObserver>(peer);
    m_dataChannelObserver = std::make_shared<DataChannelObserver>(peer);
}

} // namespace kvrtc
