#include "webrtc-sdk/src/videosource.h"

#include "webrtc-sdk/src/hwdecode/VideoBuffer.h"
#include "webrtc-sdk/src/surface.h"

#include "app/Logging.h"

#include <cstring>
#include <new>

namespace kvrtc {

VideoSource::VideoSource(QObject* parent)
    : QObject(parent)
{
    connect(this, &VideoSource::pullFrame, this, &VideoSource::onPullFrame);
}

VideoSource::~VideoSource() = default;

VideoFramePtr VideoSource::_getSWFrame(const I420Frame& frame)
{
    try {
        const int width = frame.width;
        const int height = frame.height;
        const int chromaWidth = (width + 1) / 2;
        const int chromaHeight = (height + 1) / 2;
        QByteArray i420;
        i420.resize(int(Surface::i420Size(width, height)));
        char* out = i420.data();
        auto copyPlane = [&out](const uint8_t* plane, int stride, int rowBytes, int rows) {
            for (int row = 0; row < rows; ++row) {
                std::memcpy(out, plane + qsizetype(row) * stride, size_t(rowBytes));
                out += rowBytes;
            }
        };
        copyPlane(frame.y, frame.strideY, width, height);
        copyPlane(frame.u, frame.strideU, chromaWidth, chromaHeight);
        copyPlane(frame.v, frame.strideV, chromaWidth, chromaHeight);
        return VideoFramePtr(new VideoFrame(new Surface(i420, width, height, nullptr)));
    } catch (const std::bad_alloc&) {
        LOG_WARN << "Impossible to allocate memory, bad_alloc";
    } catch (...) {
        LOG_WARN << "Impossible to allocate memory, unknown exception";
    }
    return VideoFramePtr();
}

VideoFramePtr VideoSource::_getHWFrame(const I420Frame& frame)
{
    const SurfacePtr picture = VideoBuffer::frameOf(static_cast<const media::VideoFrameBuffer*>(frame.native_handle()));
    if (!picture || picture->pixels().empty())
        return VideoFramePtr(new VideoFrame());
    const uint8_t* rgb = picture->pixels().data();
    return VideoFramePtr(new VideoFrame(new Surface(picture, rgb, picture->width(), picture->height())));
}

void VideoSource::OnFrame(const I420Frame& frame)
{
    if (frame.native_handle()) {
        deliver(_getHWFrame(frame));
        return;
    }
    if (frame.width <= 0 || frame.height <= 0 || !frame.y || !frame.u || !frame.v)
        return;
    deliver(_getSWFrame(frame));
}

void VideoSource::deliver(const VideoFramePtr& frame)
{
    if (frame)
        ++m_received;
    VideoFramePtr ready;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_newest = frame;
        if (!m_pullPending || !m_newest || m_newest == m_delivered)
            return;
        m_delivered = m_newest;
        m_pullPending = false;
        ready = m_delivered;
    }
    Q_EMIT frameReady(ready);
}

void VideoSource::onPullFrame()
{
    VideoFramePtr ready;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_newest || m_newest == m_delivered) {
            m_pullPending = true;
            return;
        }
        m_delivered = m_newest;
        m_pullPending = false;
        ready = m_delivered;
    }
    Q_EMIT frameReady(ready);
}

VideoFramePtr VideoSource::takeNewest()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_pullPending = true;
    if (!m_newest || m_newest == m_delivered)
        return VideoFramePtr();
    m_delivered = m_newest;
    return m_delivered;
}

VideoFramePtr VideoSource::newest()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_newest;
}

} // namespace kvrtc
