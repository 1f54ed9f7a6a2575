#pragma once

#include "hwcodec/engine/VideoCodecInterface.h"
#include "webrtc-sdk/src/hwdecode/SurfaceVaapi.h"

namespace kvrtc {

// A decoded picture travelling to the sinks inside a native frame buffer, without another copy.
// It names its kind, and frameOf takes a picture only out of a buffer of this kind.
class VideoBuffer : public media::VideoFrameBuffer
{
public:
    explicit VideoBuffer(SurfacePtr frame);
    ~VideoBuffer() override;

    Type type() const override { return Type::kNative; }
    int width() const override { return m_frame ? m_frame->width() : 0; }
    int height() const override { return m_frame ? m_frame->height() : 0; }
    int nativeKind() const override { return media::kNativeRgbPicture; }
    void* nativeHandle() const override { return const_cast<VideoBuffer*>(this); }

    SurfacePtr frame() const { return m_frame; }
    // The picture of a buffer of this kind; null for every other buffer.
    static SurfacePtr frameOf(const media::VideoFrameBuffer* buffer);

private:
    SurfacePtr m_frame;
};

} // namespace kvrtc
