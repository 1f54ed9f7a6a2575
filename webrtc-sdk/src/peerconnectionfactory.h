/*
 * Declares the factory that ties the objects of a call to one loop and one audio module, both
 * given once at construction and passed on with each request that needs them.
 */
#pragma once

#include "webrtc-sdk/src/mediastream.h"
#include "webrtc-sdk/src/peerconnection.h"

#include <memory>
#include <string>

namespace kvrtc {

class AudioDeviceModule;
class AudioSource;
class AudioTrack;
class MainLoopThread;
class VideoTrack;
class VideoTrackSource;

// Makes the connections, streams and tracks of calls. The connections offer the codecs of
// codecList(h264HardwareSupported()) as it stands when each is made.
class PeerConnectionFactory
{
public:
    // Both pointers are kept as they are and never deleted here, so they have to stay valid while
    // the factory is in use.
    PeerConnectionFactory(MainLoopThread* loop, AudioDeviceModule* audio);

    // A null result means the connection could not be made; the reason is then in error.
    std::shared_ptr<PeerConnection> CreatePeerConnection(const RTCConfiguration& configuration, const Constraints* constraints,
                                                         const ProxyInfo* proxy, const std::shared_ptr<PeerConnectionObserver>& observer,
                                                         std::string* error) const;
    std::shared_ptr<LocalMediaStream> CreateLocalMediaStream(const std::string& label) const;
    // Null when source is null.
    std::shared_ptr<VideoTrack> CreateVideoTrack(const std::string& id, std::shared_ptr<VideoTrackSource> source) const;
    std::shared_ptr<AudioSource> CreateAudioSource(std::shared_ptr<const Constraints> constraints) const;
    std::shared_ptr<AudioTrack> CreateAudioTrack(const std::string& id, std::shared_ptr<AudioSource> source) const;

private:
    MainLoopThread* m_loop;
    AudioDeviceModule* m_audio;
};

} // namespace kvrtc
