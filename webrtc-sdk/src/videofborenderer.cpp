/*
 * Connects a video source to the scene graph: an announced frame becomes the item's frame and
 * leads to a redraw, through the window's pacer when there is one. The redraw then fetches the
 * newest frame once more through takeFrame. The frame has no lock, because the GUI thread stands
 * still while the render thread takes it.
 */
#include "webrtc-sdk/src/videofborenderer.h"

#include "webrtc-sdk/src/videoframepacer.h"
#include "webrtc-sdk/src/videorenderer.h"
#include "webrtc-sdk/src/videosource.h"

namespace kvrtc {

VideoFBORenderer::VideoFBORenderer(QQuickItem* parent)
    : QQuickFramebufferObject(parent)
{
}

VideoFBORenderer::~VideoFBORenderer()
{
    if (m_source)
        disconnect(m_source, nullptr, this, nullptr);
    // The pacer keeps the bare item pointer and calls update on it, so the item must be forgotten
    // before it goes.
    _setPacer(nullptr);
}

void VideoFBORenderer::_setPacer(QQuickWindow* window)
{
    // The window owns the pacer and may delete it first; the QPointer is null then.
    if (m_pacer)
        m_pacer->forget(this);
    m_pacer = VideoFramePacer::of(window);
}

void VideoFBORenderer::itemChange(ItemChange change, const ItemChangeData& value)
{
    if (change == ItemSceneChange)
        _setPacer(value.window);
    // Frames that came while hidden were not drawn: the newest is.
    if (change == ItemVisibleHasChanged && value.boolValue)
        update();
    QQuickFramebufferObject::itemChange(change, value);
}

VideoFramePtr VideoFBORenderer::takeFrame()
{
    if (m_source) {
        if (VideoFramePtr newest = m_source->takeNewest())
            m_frame = newest;
    }
    return m_frame;
}

void VideoFBORenderer::setSource(VideoSource* source)
{
    if (source == m_source)
        return;
    if (m_source)
        disconnect(m_source, nullptr, this, nullptr);
    m_source = source;
    if (m_source) {
        connect(m_source, &VideoSource::frameReady, this, &VideoFBORenderer::onFrameReady);
        connect(m_source, &QObject::destroyed, this, &VideoFBORenderer::onSourceDestroyed);
    }
    Q_EMIT sourceChanged();
    update();
}

void VideoFBORenderer::setFillMode(const FillMode& fillMode)
{
    if (fillMode == m_fillMode)
        return;
    m_fillMode = fillMode;
    Q_EMIT fillModeChanged();
    update();
}

QQuickFramebufferObject::Renderer* VideoFBORenderer::createRenderer() const
{
    return new VideoRenderer;
}

void VideoFBORenderer::onFrameReady(VideoFramePtr frame)
{
    // A queued announcement can still arrive from a source that has been replaced.
    if (sender() != m_source || !frame)
        return;
    // Announced across threads, the frame may be older than one taken by a redraw since: the
    // item goes by the source's newest.
    const VideoFramePtr newest = m_source->newest();
    // With two announcements queued, the first already takes the second's frame, and the second
    // ends here.
    if (!newest || newest == m_frame)
        return;
    m_frame = newest;
    if (!isVisible())
        return;
    if (m_pacer)
        m_pacer->pictureArrived(this);
    else
        update();
}

void VideoFBORenderer::onSourceDestroyed()
{
    // Only the address is compared: the source is already being destroyed.
    if (sender() == m_source)
        m_source = nullptr;
}

} // namespace kvrtc
