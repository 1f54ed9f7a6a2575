/*
 * Ties a camera's capture to the lifetime of a shared source object and keeps one such source per
 * capturer id. The source starts the capturer when it is built and stops it when the last
 * reference goes, whether a track or the cache held it. Sinks pass straight through to the
 * capturer.
 */
#include "webrtc-sdk/src/sourcefactory.h"

#include "webrtc-sdk/src/gstmapping.h"
#include "webrtc-sdk/src/videocapturer.h"

#include "app/Logging.h"

namespace kvrtc {

VideoTrackSource::VideoTrackSource(std::shared_ptr<VideoCapturer> capturer, const Constraints* constraints)
    : m_capturer(std::move(capturer))
{
    const CaptureLimits limits = constraints ? captureLimits(*constraints) : CaptureLimits();
    const VideoFormat format = VideoCapturer::chooseFormat(m_capturer->capabilities(), limits);
    // A failed start is only logged; the object still exists, and isLive() is how a caller finds
    // out.
    if (!m_capturer->Start(format, limits))
        LOG_WARN << "The camera" << m_capturer->name().c_str() << "does not capture";
    else
        LOG_INFO << "The camera" << m_capturer->name().c_str() << "captures" << m_capturer->negotiatedCaps().c_str();
}

VideoTrackSource::~VideoTrackSource()
{
    m_capturer->Stop();
}

bool VideoTrackSource::isLive() const
{
    return m_capturer->IsRunning();
}

void VideoTrackSource::AddOrUpdateSink(VideoSinkInterface* sink)
{
    m_capturer->addSink(sink);
}

void VideoTrackSource::RemoveSink(VideoSinkInterface* sink)
{
    m_capturer->removeSink(sink);
}

std::shared_ptr<VideoTrackSource> SourceFactory::videoSource(const std::shared_ptr<VideoCapturer>& capturer,
                                                            const Constraints* constraints)
{
    if (!capturer)
        return nullptr;
    // The lock is held while a new source starts its camera, so two threads asking for the same
    // capturer cannot both start it. Calls for other capturers wait meanwhile.
    std::lock_guard<std::mutex> lock(m_mutex);
    // operator[] adds an empty entry for a new id, and the reference fills it in place.
    std::shared_ptr<VideoTrackSource>& source = m_sources[capturer->GetId()];
    if (!source)
        source = std::make_shared<VideoTrackSource>(capturer, constraints);
    return source;
}

void SourceFactory::removeSource(const VideoCapturer* capturer)
{
    if (!capturer)
        return;
    std::lock_guard<std::mutex> lock(m_mutex);
    // If the cache held the last reference, the capture stops here under the lock, so stopping
    // must not call back into this factory.
    m_sources.erase(capturer->GetId());
}

void SourceFactory::clear()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_sources.clear();
}

size_t SourceFactory::size()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_sources.size();
}

} // namespace kvrtc
