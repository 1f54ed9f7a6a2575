/*
 * Carries a decoded picture by shared pointer and gives it back.
 */
#include "webrtc-sdk/src/hwdecode/VideoBuffer.h"

namespace kvrtc {

VideoBuffer::VideoBuffer(SurfacePtr frame)
    : m_frame(std::move(frame))
{
}

VideoBuffer::~VideoBuffer() = default;

SurfacePtr VideoBuffer::frameOf(const media::VideoFrameBuffer* buffer)
{
    // Checked before the cast below, which is valid for this kind alone.
    if (!buffer || buffer->type() != Type::kNative || buffer->nativeKind() != media::kNativeRgbPicture)
        return nullptr;
    return static_cast<const VideoBuffer*>(buffer)->frame();
}

} // namespace kvrtc
