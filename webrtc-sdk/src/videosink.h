#pragma once

#include <cstdint>

namespace kvrtc {

// One picture in I420 as the capture or the decoder hands it over: three planes with their
// strides, valid only during the call that receives it. The chroma planes are ceil(width / 2) by
// ceil(height / 2) samples.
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
