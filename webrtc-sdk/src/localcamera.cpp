/*
 * Keeps the preview's tracks and sinks on one executor. Public operations post tasks, and the
 * tracks and the sink list are touched only inside these, so they need no lock. start() has to
 * come before addSink(), which drops a sink while there is no video track. refresh() rebuilds the
 * video track but keeps the sink list, and removeSinks() and the track getters wait for their task
 * through a promise.
 */
#include "webrtc-sdk/src/localcamera.h"

#include "webrtc-sdk/src/constraints.h"
#include "webrtc-sdk/src/devicemanager.h"
#include "webrtc-sdk/src/factory.h"
#include "webrtc-sdk/src/mediatracks.h"
#include "webrtc-sdk/src/sourcefactory.h"
#include "webrtc-sdk/src/videocapturer.h"
#include "webrtc-sdk/src/videodevicecapturerfactory.h"
#include "webrtc-sdk/src/workerexecutor.h"

#include <algorithm>
#include <future>

namespace kvrtc {

LocalCamera::LocalCamera(const MediaDescription& description)
    : m_description(description)
    , m_executor(WorkerExecutor::create(true))
{
}

LocalCamera::~LocalCamera()
{
    // The task works on this object's members, so release() below has to see it run before they
    // are destroyed.
    m_executor->post([this] {
        _detachSinks();
        m_videoTrack.reset();
        m_audioTrack.reset();
    });
    WorkerExecutor::release(m_executor);
}

void LocalCamera::start()
{
    m_executor->post([this] {
        for (const TrackDescription& track : m_description.tracks()) {
            if (track.kind == TrackCamera)
                _createVideoTrack(track);
            else if (track.kind == TrackAudio)
                _createAudioTrack(track);
        }
    });
}

void LocalCamera::addSink(VideoSinkInterface* sink)
{
    if (!sink)
        return;
    m_executor->post([this, sink] {
        // A second attach of the same sink is ignored, so one entry in m_sinks stands for one
        // attachment.
        if (!m_videoTrack || std::find(m_sinks.begin(), m_sinks.end(), sink) != m_sinks.end())
            return;
        m_videoTrack->AddOrUpdateSink(sink);
        m_sinks.push_back(sink);
    });
}

void LocalCamera::removeSinks(const std::vector<VideoSinkInterface*>& sinks)
{
    std::promise<void> done;
    // Capturing the caller's locals by reference holds because the caller waits below until the
    // task has set the promise.
    m_executor->post([this, &sinks, &done] {
        for (VideoSinkInterface* sink : sinks) {
            const auto found = std::find(m_sinks.begin(), m_sinks.end(), sink);
            // Sinks that were never attached, or are listed twice, are passed over.
            if (found == m_sinks.end())
                continue;
            // Returns once the capture's branch of the sink has stopped.
            if (m_videoTrack)
                m_videoTrack->RemoveSink(sink);
            m_sinks.erase(found);
        }
        done.set_value();
    });
    done.get_future().wait();
}

void LocalCamera::refresh()
{
    m_executor->post([this] {
        const TrackDescription track = m_description.cameraTrack();
        // A description without a camera has no video track to rebuild.
        if (track.kind == TrackNone)
            return;
        if (m_videoTrack) {
            // The sinks leave the old track before it is dropped, but stay in m_sinks. If no new
            // track can be made, they wait there for a later refresh.
            for (VideoSinkInterface* sink : m_sinks)
                m_videoTrack->RemoveSink(sink);
            m_videoTrack.reset();
        }
        _createVideoTrack(track);
        if (m_videoTrack) {
            for (VideoSinkInterface* sink : m_sinks)
                m_videoTrack->AddOrUpdateSink(sink);
        }
    });
}

void LocalCamera::_createVideoTrack(const TrackDescription& track)
{
    Factory* factory = Factory::instance();
    SourceFactory* sources = factory->sourceCache();
    VideoDeviceCapturerFactory* capturers = factory->capturerFactory();
    // Either can be null, for instance after shutdown(). Each early return in this method leaves
    // m_videoTrack as it was, which is null when refresh() calls.
    if (!sources || !capturers)
        return;
    const VideoDevice camera = DeviceManager::instance()->currentVideoDevice();
    if (camera.name().empty())
        return;
    std::shared_ptr<VideoCapturer> capturer = capturers->Create(camera.toDevice());
    if (!capturer)
        return;
    // Held here so that the raw pointer passed below stays valid during the call.
    const std::shared_ptr<const Constraints> constraints = CaptureConstraints::instance()->camera();
    std::shared_ptr<VideoTrackSource> source = sources->videoSource(capturer, constraints.get());
    if (source)
        m_videoTrack = std::make_shared<VideoTrack>(track.name, std::move(source));
}

void LocalCamera::_createAudioTrack(const TrackDescription& track)
{
    auto source = std::make_shared<AudioSource>(Factory::instance()->audioDeviceModule(), CaptureConstraints::instance()->audio());
    m_audioTrack = std::make_shared<AudioTrack>(track.name, std::move(source));
}

void LocalCamera::_detachSinks()
{
    if (m_videoTrack) {
        for (VideoSinkInterface* sink : m_sinks)
            m_videoTrack->RemoveSink(sink);
    }
    // Cleared even without a track, as sinks can outlast a failed refresh.
    m_sinks.clear();
}

std::shared_ptr<VideoTrack> LocalCamera::videoTrack()
{
    std::promise<std::shared_ptr<VideoTrack>> result;
    m_executor->post([&] { result.set_value(m_videoTrack); });
    return result.get_future().get();
}

std::shared_ptr<AudioTrack> LocalCamera::audioTrack()
{
    std::promise<std::shared_ptr<AudioTrack>> result;
    m_executor->post([&] { result.set_value(m_audioTrack); });
    return result.get_future().get();
}

} // namespace kvrtc
