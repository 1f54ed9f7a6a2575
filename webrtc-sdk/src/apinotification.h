#pragma once

#include <string>

namespace kvrtc {

// The events of one call for the application. Every callback names its call: a call's events
// stop with its disconnected(), and one that still arrives for an ended call is dropped by the
// layer, so the receiver can also tell a late event from one of its current call. Callbacks run
// one at a time on the layer's notification thread, never on the caller's thread.
class APINotification
{
public:
    virtual ~APINotification() = default;
    // Every peer of the call has its connection.
    virtual void initialized(const int& callId) = 0;
    // Every peer of the call is connected.
    virtual void connected(const int& callId) = 0;
    // The call's last peer has gone; the call no longer exists.
    virtual void disconnected(const int& callId) = 0;
    // A peer's connection closed: "PeerConnection <peer id> : <the peer's text>". The layer hangs
    // the call up.
    virtual void closed(const int& callId, const std::string& message) = 0;
    // A peer's connection failed, same form. The layer hangs the call up.
    virtual void failed(const int& callId, const std::string& message) = 0;
    // An operation of the call was refused or could not be done. Passing conditions (an ICE
    // disconnection that may recover) are logged by the layer and never come here.
    virtual void error(const int& callId, const std::string& message) = 0;
};

} // namespace kvrtc
