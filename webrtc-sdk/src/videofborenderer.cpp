#include "webrtc-sdk/src/videofborenderer.h"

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
    emit sourceChanged();
    update();
}

void VideoFBORenderer::setFillMode(const FillMode& fillMode)
{
    if (fillMode == m_fillMode)
        return;
    m_fillMode = fillMode;
    emit fillModeChanged();
    update();
}

QQuickFramebufferObject::Renderer* VideoFBORenderer::createRenderer() const
{
    return new VideoRenderer;
}

void VideoFBORenderer::onFrameReady(VideoFramePtr frame)
{
    if (sender() != m_source)
        return;
    m_frame = frame;
    update();
}

void VideoFBORenderer::onSourceDestroyed()
{
    if (sender() == m_source)
        m_source = nullptr;
}

} // namespace kvrtc
