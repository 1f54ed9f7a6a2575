#pragma once

// One decoded picture as RGB24, converted out of the decoder's NV12 picture at once: the decoder
// may reuse its surface as soon as this exists, and the picture can outlive the decoder. It is
// made once and travels to the screen by pointer.

#include <cstdint>
#include <memory>
#include <vector>

struct AVFrame;

namespace kvrtc {

// BT.601 limited range, 8-bit fixed point, in 2x2 blocks. nv12 is packed: width x height luma
// bytes, then height / 2 rows of width interleaved chroma bytes. Refused (false, nothing written)
// unless width and height are even and at least 2 and both buffers exist.
bool convertNV12ToRGB24(const uint8_t* nv12, int width, int height, uint8_t* rgb);
// The same from the two planes as they lie, each row lineSize bytes after the one before.
bool convertNV12ToRGB24(const uint8_t* luma, int lumaLineSize, const uint8_t* chroma, int chromaLineSize, int width, int height,
                        uint8_t* rgb);
// The pictures converted to RGB so far in this process (every decoded picture costs one).
uint64_t nv12Conversions();

class SurfaceVaapi
{
public:
    // An empty picture (shown black).
    SurfaceVaapi() = default;
    // From a picture in system memory in NV12 (planes with their own line sizes), converted as it
    // lies: the copy out of the device into system memory is the picture's only copy.
    SurfaceVaapi(const AVFrame* nv12, int width, int height);

    int width() const { return m_width; }
    int height() const { return m_height; }
    // width x height x 3 bytes, or empty when the picture could not be read.
    const std::vector<uint8_t>& pixels() const { return m_pixels; }

private:
    void extractSurfaceData(const AVFrame* nv12);

    int m_width = 0;
    int m_height = 0;
    std::vector<uint8_t> m_pixels;
};

using SurfacePtr = std::shared_ptr<const SurfaceVaapi>;

} // namespace kvrtc
