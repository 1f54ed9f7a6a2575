#pragma once

#include <string>

namespace kvrtc {

// How a peer reports its events to its call. The peer reports from its own executor, one
// report at a time; a report made while no notification is set is dropped.
class PeerNotification
{
public:
    virtual ~PeerNotification() = default;
    // The peer has created its connection.
    virtual void initialized(const int& peerId) = 0;
    virtual void connected(const int& peerId) = 0;
    virtual void disconnected(const int& peerId) = 0;
    virtual void connectionClosed(const int& peerId, const std::string& message) = 0;
    virtual void connectionFailed(const int& peerId, const std::string& message) = 0;
    virtual void error(const int& peerId, const std::string& message) = 0;
    // A passing condition ("WARNING : Peer ..."): for the log, never an error of the call.
    virtual void warning(const int& peerId, const std::string& message) = 0;
    // A video track of a remote stream was added or removed.
    virtual void trackAdded(const int& peerId, const std::string& trackId) = 0;
    virtual void trackRemoved(const int& peerId, const std::string& trackId) = 0;
    virtual void audioTrackAdded(const int& peerId, const std::string& trackId) = 0;
    virtual void audioTrackRemoved(const int& peerId, const std::string& trackId) = 0;
    // A data channel of the peer: opened by it, or by the other side.
    virtual void dataChannelAdded(const int& peerId, const std::string& label) = 0;
};

} // namespace kvrtc
