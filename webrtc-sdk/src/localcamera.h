#pragma once

#include "webrtc-sdk/src/mediadescription.h"
#include "webrtc-sdk/src/videosink.h"

#include <memory>
#include <vector>

namespace kvrtc {

class AudioTrack;
class VideoTrack;
class WorkerExecutor;

// The local preview: the current camera's video track (shared with calls through the capture
// source cache) and a microphone track, with the sinks that show the preview. All its work runs on
// an executor of its own; the public operations only post.
class LocalCamera
{
public:
    explicit LocalCamera(const MediaDescription& description);
    // Detaches every sink before it returns: none of them receives a frame afterwards.
    ~LocalCamera();
    LocalCamera(const LocalCamera&) = delete;
    LocalCamera& operator=(const LocalCamera&) = delete;

    void start();
    // Attaches the sink once; a sink added while there is no video track is not remembered.
    void addSink(VideoSinkInterface* sink);
    // Detaches the sinks and waits: none of them receives a frame once it returns.
    void removeSinks(const std::vector<VideoSinkInterface*>& sinks);
    // Makes the video track again on the current camera and moves every sink to it.
    void refresh();

    // For tests: runs on the executor after what is queued, and waits for it.
    std::shared_ptr<VideoTrack> videoTrack();
    std::shared_ptr<AudioTrack> audioTrack();

private:
    void _createVideoTrack(const TrackDescription& track);
    void _createAudioTrack(const TrackDescription& track);
    void _detachSinks();

    MediaDescription m_description;
    WorkerExecutor* m_executor;
    std::shared_ptr<VideoTrack> m_videoTrack;
    std::shared_ptr<AudioTrack> m_audioTrack;
    std::vector<VideoSinkInterface*> m_sinks;
};

} // namespace kvrtc
