/*
 * Keeps the sinks of a received video track and hands them decoded frames on the caller's thread
 * while the track is enabled; the audio track adds only its mid. One mutex guards the sink list,
 * so adding, removing and delivering exclude one another.
 */
#include "webrtc-sdk/src/remotetracks.h"

#include "app/Logging.h"

#include <algorithm>

namespace kvrtc {

RemoteVideoTrack::RemoteVideoTrack(std::string id, std::string mid)
    : MediaTrackBase(std::move(id))
    , m_mid(std::move(mid))
{
}

void RemoteVideoTrack::AddOrUpdateSink(VideoSinkInterface* sink)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // A null sink or one already listed is ignored, so no sink gets a frame twice.
    if (sink && std::find(m_sinks.begin(), m_sinks.end(), sink) == m_sinks.end())
        m_sinks.push_back(sink);
}

void RemoteVideoTrack::RemoveSink(VideoSinkInterface* sink)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_sinks.erase(std::remove(m_sinks.begin(), m_sinks.end(), sink), m_sinks.end());
}

size_t RemoteVideoTrack::sinkCount() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_sinks.size();
}

void RemoteVideoTrack::deliver(const I420Frame& frame)
{
    if (++m_framesDecoded == 1)
        LOG_INFO << "Call set-up: first picture of the other side decoded," << frame.width << "x" << frame.height;
    if (!enabled())
        return;
    // Under the lock: a sink being removed waits for the frame it is given.
    std::lock_guard<std::mutex> lock(m_mutex);
    // The mutex is not recursive: an OnFrame that adds or removes a sink of this same track would
    // block its own thread.
    for (VideoSinkInterface* sink : m_sinks)
        sink->OnFrame(frame);
}

RemoteAudioTrack::RemoteAudioTrack(std::string id, std::string mid)
    : MediaTrackBase(std::move(id))
    , m_mid(std::move(mid))
{
}

} // namespace kvrtc
