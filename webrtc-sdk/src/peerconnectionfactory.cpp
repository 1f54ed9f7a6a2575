/*
 * Turns requests for connections, local streams and tracks into objects, adding what the factory
 * itself holds: the loop and the audio module.
 */
#include "webrtc-sdk/src/peerconnectionfactory.h"

#include "webrtc-sdk/src/codecs.h"
#include "webrtc-sdk/src/mediatracks.h"

namespace kvrtc {

PeerConnectionFactory::PeerConnectionFactory(MainLoopThread* loop, AudioDeviceModule* audio)
    : m_loop(loop)
    , m_audio(audio)
{
}

std::shared_ptr<PeerConnection> PeerConnectionFactory::CreatePeerConnection(const RTCConfiguration& configuration,
                                                                            const Constraints* constraints, const ProxyInfo* proxy,
                                                                            const std::shared_ptr<PeerConnectionObserver>& observer,
                                                                            std::string* error) const
{
    // The codec list is worked out anew on each call and the connection keeps it for life, so a
    // change in hardware H.264 support reaches later connections only.
    return PeerConnection::create(configuration, constraints, proxy, observer, codecList(h264HardwareSupported()), m_loop, m_audio, error);
}

std::shared_ptr<LocalMediaStream> PeerConnectionFactory::CreateLocalMediaStream(const std::string& label) const
{
    return std::make_shared<LocalMediaStream>(label);
}

std::shared_ptr<VideoTrack> PeerConnectionFactory::CreateVideoTrack(const std::string& id, std::shared_ptr<VideoTrackSource> source) const
{
    // Without a source there is no track: the result is null and the caller has to check it.
    return source ? std::make_shared<VideoTrack>(id, std::move(source)) : nullptr;
}

std::shared_ptr<AudioSource> PeerConnectionFactory::CreateAudioSource(std::shared_ptr<const Constraints> constraints) const
{
    // The source gets the same audio module pointer as the connections, so both sides work with
    // one module.
    return std::make_shared<AudioSource>(m_audio, std::move(constraints));
}

std::shared_ptr<AudioTrack> PeerConnectionFactory::CreateAudioTrack(const std::string& id, std::shared_ptr<AudioSource> source) const
{
    return std::make_shared<AudioTrack>(id, std::move(source));
}

} // namespace kvrtc
