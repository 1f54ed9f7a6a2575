#pragma once

#include "webrtc-sdk/src/mediatracks.h"
#include "webrtc-sdk/src/videosink.h"

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

namespace kvrtc {

// A video track of the other side, known from its remote description (its id is the msid's
// track id, or the section's mid without one). Its decoded frames reach its sinks on the
// decoder's thread while it is enabled; RemoveSink returns once no frame can reach the sink.
class RemoteVideoTrack : public MediaTrackBase
{
public:
    RemoteVideoTrack(std::string id, std::string mid);

    const std::string& mid() const { return m_mid; }
    void AddOrUpdateSink(VideoSinkInterface* sink);
    void RemoveSink(VideoSinkInterface* sink);
    size_t sinkCount() const;
    // From the decoder.
    void deliver(const I420Frame& frame);
    // Frames decoded so far, shown or not.
    uint64_t framesDecoded() const { return m_framesDecoded; }

private:
    const std::string m_mid;
    mutable std::mutex m_mutex;
    std::vector<VideoSinkInterface*> m_sinks;
    std::atomic<uint64_t> m_framesDecoded { 0 };
};

// An audio track of the other side; the call's playout plays it while it is enabled.
class RemoteAudioTrack : public MediaTrackBase
{
public:
    RemoteAudioTrack(std::string id, std::string mid);
    const std::string& mid() const { return m_mid; }

private:
    const std::string m_mid;
};

} // namespace kvrtc
