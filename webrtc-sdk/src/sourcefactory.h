#pragma once

#include "webrtc-sdk/src/constraints.h"
#include "webrtc-sdk/src/videosink.h"

#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace kvrtc {

class VideoCapturer;

// The video of one capturer for every track that shows it. It owns the capturer and starts it
// in the mode its constraints choose; the sinks of all its tracks hang from the capture's tee.
class VideoTrackSource
{
public:
    // Starts the capture; isLive() tells whether it runs.
    VideoTrackSource(std::shared_ptr<VideoCapturer> capturer, const Constraints* constraints);
    ~VideoTrackSource();

    const std::shared_ptr<VideoCapturer>& capturer() const { return m_capturer; }
    bool isLive() const;
    void AddOrUpdateSink(VideoSinkInterface* sink);
    void RemoveSink(VideoSinkInterface* sink);

private:
    std::shared_ptr<VideoCapturer> m_capturer;
};

// The capture source cache: one source per capturer (by its id), handed to every track that asks
// for that capturer. Dropping an entry releases only the cache's reference.
class SourceFactory
{
public:
    // Null for a null capturer; the cached source of the capturer (constraints unused then) or a
    // new one made with them.
    std::shared_ptr<VideoTrackSource> videoSource(const std::shared_ptr<VideoCapturer>& capturer, const Constraints* constraints);
    void removeSource(const VideoCapturer* capturer);
    void clear();
    size_t size();

private:
    std::mutex m_mutex;
    std::map<std::string, std::shared_ptr<VideoTrackSource>> m_sources;
};

} // namespace kvrtc
