/*
 * Owns one surface and forwards size, mapping and unmapping to it; without a surface the size is 0
 * by 0 and map answers false.
 */
#include "webrtc-sdk/src/videoframe.h"

#include "webrtc-sdk/src/surface.h"

namespace kvrtc {

VideoFrame::VideoFrame(QObject* parent)
    : QObject(parent)
    , m_surface(nullptr)
{
}

VideoFrame::VideoFrame(Surface* surface, QObject* parent)
    : QObject(parent)
    , m_surface(surface)
{
}

VideoFrame::~VideoFrame()
{
    // Runs on whichever thread drops the last VideoFramePtr, so the surface's destructor must cope
    // with that.
    delete m_surface;
}

int VideoFrame::width() const
{
    return m_surface ? m_surface->width() : 0;
}

int VideoFrame::height() const
{
    return m_surface ? m_surface->height() : 0;
}

bool VideoFrame::map(unsigned int texture)
{
    return m_surface && m_surface->map(texture);
}

void VideoFrame::unmap()
{
    if (m_surface)
        m_surface->unmap();
}

void registerVideoFrameMetaType()
{
    qRegisterMetaType<kvrtc::VideoFramePtr>("kvrtc::VideoFramePtr");
    qRegisterMetaType<kvrtc::VideoFramePtr>("VideoFramePtr");
}

} // namespace kvrtc
