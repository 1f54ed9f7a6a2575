#pragma once

#include <string>

namespace kvrtc {

// Where a peer sends its negotiation data (the messenger carries it to the other hub). Called on
// the peer's own executor thread; an implementation hops to its own thread itself.
class SignalingInterface
{
public:
    virtual ~SignalingInterface() = default;
    // A local session description, type "offer" or "answer", as the whole SDP text.
    virtual void sendSDP(const int& peerId, const std::string& type, const std::string& sdp) = 0;
    // A local ICE candidate line ("candidate:..."), its media line index and that line's mid.
    virtual void sendICE(const int& peerId, const int& sdpMLineIndex, const std::string& sdpMid, const std::string& candidate) = 0;
};

} // namespace kvrtc
