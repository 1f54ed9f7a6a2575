#pragma once

#include <cstdint>

namespace kvrtc {

// One picture as the capture or the decoder hands it over, valid only during the call that
// receives it: three I420 planes with their strides (the chroma planes are ceil(width / 2) by
// ceil(height / 2) samples), or, from the layer's H.264 decoder, no planes and a native handle: the
// decoder's native buffer (kvrtc::VideoBuffer) holding the picture already in RGB, which a sink
// takes by pointer. A native buffer without a picture is the decoder's goodbye and shows black.
struct I420Frame
{
    int width = 0;
    int height = 0;
    const uint8_t* y = nullptr;
    const uint8_t* u = nullptr;
    const uint8_t* v = nullptr;
    int strideY = 0;
    int strideU = 0;
    int strideV = 0;
    // The picture's time in its stream (nanoseconds), -1 when unknown.
    int64_t timestampNs = -1;
    // The native buffer, or null for planes.
    const void* nativeBuffer = nullptr;

    const void* native_handle() const { return nativeBuffer; }
};

// Receives the frames of a video track on the thread that delivers them (a capture or decode
// thread).
class VideoSinkInterface
{
public:
    virtual ~VideoSinkInterface() = default;
    virtual void OnFrame(const I420Frame& frame) = 0;
};

} // namespace kvrtc
