/*
 * Declares the listeners that stand between a connection and its peer. ConnectionObserver makes
 * them together from one peer and keeps them; the connection and its channels are given the
 * listeners, not the peer. As the listeners refer to the peer weakly, holding one does not keep
 * the peer alive, and no ownership cycle arises through them.
 */
#pragma once

#include "webrtc-sdk/src/datachannel.h"
#include "webrtc-sdk/src/peerconnection.h"

#include <memory>

namespace kvrtc {

class Peer;

// The peer's listeners on its connection. Each holds only a weak reference to the peer: an
// event that arrives after the peer has gone reaches nobody.
class PeerObserver : public PeerConnectionObserver
{
public:
    explicit PeerObserver(std::weak_ptr<Peer> peer)
        : m_peer(std::move(peer))
    {
    }
    void OnSignalingChange(SignalingState state) override;
    void OnAddStream(const std::shared_ptr<RemoteMediaStream>& stream) override;
    void OnRemoveStream(const std::shared_ptr<RemoteMediaStream>& stream) override;
    void OnDataChannel(const std::shared_ptr<DataChannel>& channel) override;
    void OnIceConnectionChange(IceConnectionState state) override;
    void OnIceCandidate(const IceCandidate& candidate) override;

private:
    std::weak_ptr<Peer> m_peer;
};

// Reports the end of setting a description, local or remote alike: the peer is not told which of
// the two it was.
class SetSDPObserver : public SetSessionDescriptionObserver
{
public:
    explicit SetSDPObserver(std::weak_ptr<Peer> peer)
        : m_peer(std::move(peer))
    {
    }
    void OnSuccess() override;
    void OnFailure(const std::string& error) override;

private:
    std::weak_ptr<Peer> m_peer;
};

// Takes ownership of the description passed to OnSuccess, as the interface demands, and gives it
// on to the peer.
class CreateSDPObserver : public CreateSessionDescriptionObserver
{
public:
    explicit CreateSDPObserver(std::weak_ptr<Peer> peer)
        : m_peer(std::move(peer))
    {
    }
    void OnSuccess(SessionDescription* description) override;
    void OnFailure(const std::string& error) override;

private:
    std::weak_ptr<Peer> m_peer;
};

// The pair used for descriptions: set for applying one, create for an offer or answer.
struct SDPObservers
{
    std::shared_ptr<SetSDPObserver> set;
    std::shared_ptr<CreateSDPObserver> create;
};

// Does not tell the peer which channel an event came from; only the message itself is passed on.
class DataChannelObserver : public DataChannelObserverInterface
{
public:
    explicit DataChannelObserver(std::weak_ptr<Peer> peer)
        : m_peer(std::move(peer))
    {
    }
    void OnStateChange() override;
    void OnMessage(const DataBuffer& buffer) override;

private:
    std::weak_ptr<Peer> m_peer;
};

// The three kinds of listener of one peer, made together by its initialisation; with no peer,
// none is made.
class ConnectionObserver
{
public:
    // Keeps no strong reference to the peer, so a peer may own this object.
    explicit ConnectionObserver(const std::shared_ptr<Peer>& peer);

    // The getters return references to the members: copy the shared_ptr to keep a listener beyond
    // this object's life. The pointers are null if there was no peer.
    const std::shared_ptr<PeerObserver>& peerObserver() const { return m_peerObserver; }
    const SDPObservers& sdpObservers() const { return m_sdpObservers; }
    const std::shared_ptr<DataChannelObserver>& dataChannelObserver() const { return m_dataChannelObserver; }

private:
    std::shared_ptr<PeerObserver> m_peerObserver;
    SDPObservers m_sdpObservers;
    std::shared_ptr<DataChannelObserver> m_dataChannelObserver;
};

} // namespace kvrtc
