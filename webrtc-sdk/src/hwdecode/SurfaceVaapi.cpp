/*
 * Converts NV12 pictures to packed RGB24 with integer arithmetic and holds the result in a
 * surface. The constructor passes the frame to extractSurfaceData(), which sizes the pixel buffer
 * and calls the converter that takes line sizes. Whatever is refused or fails on the way leaves
 * the buffer empty.
 */
#include "webrtc-sdk/src/hwdecode/SurfaceVaapi.h"

#include "app/Logging.h"

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/pixfmt.h>
}

#include <algorithm>
#include <atomic>
#include <new>

namespace kvrtc {

namespace {
// 298 x (Y - 16) for Y above 16, else 0.
struct LumaTable {
    // Scaled by 256: Y 235 gives 298 x 219 = 65262, and with the rounding 128 added, 65390 >> 8 is
    // 255.
    int values[256];
    LumaTable()
    {
        for (int y = 0; y < 256; ++y)
            values[y] = y > 16 ? 298 * (y - 16) : 0;
    }
};
const LumaTable kLuma;

std::atomic<uint64_t> s_conversions { 0 };

// Clamps before the shift so that the result fits a byte. Y 255 without colour gives 71350, which
// unclamped would shift to 278 and wrap to 22.
inline uint8_t clampToByte(int value)
{
    return uint8_t(std::clamp(value, 0, 65535) >> 8);
}

inline void writePixel(uint8_t* rgb, int c, int red, int green, int blue)
{
    rgb[0] = clampToByte(c + red);
    rgb[1] = clampToByte(c + green);
    rgb[2] = clampToByte(c + blue);
}
} // namespace

bool convertNV12ToRGB24(const uint8_t* luma, int lumaLineSize, const uint8_t* chroma, int chromaLineSize, int width, int height,
                        uint8_t* rgb)
{
    // Sizes must be even because the loop handles blocks of 2 x 2 pixels; an odd size would run
    // past the edge.
    if (!luma || !chroma || !rgb || width < 2 || height < 2 || (width & 1) || (height & 1) || lumaLineSize < width
        || chromaLineSize < width)
        return false;
    ++s_conversions;
    const size_t w = size_t(width);
    const int* lumaTable = kLuma.values;
    for (int row = 0; row < height; row += 2) {
        const uint8_t* top = luma + size_t(row) * size_t(lumaLineSize);
        const uint8_t* bottom = top + lumaLineSize;
        const uint8_t* uv = chroma + size_t(row / 2) * size_t(chromaLineSize);
        uint8_t* outTop = rgb + size_t(row) * w * 3;
        uint8_t* outBottom = outTop + w * 3;
        for (int column = 0; column < width; column += 2) {
            // One U, V pair serves four pixels, and the 128 in each sum below rounds the later
            // shift. Y 81, U 90, V 240 gives sums of 65306, 2 and -110, so red 255, green 0, blue
            // 0.
            const int u = uv[column] - 128;
            const int v = uv[column + 1] - 128;
            const int red = 409 * v + 128;
            const int green = -100 * u - 208 * v + 128;
            const int blue = 516 * u + 128;
            writePixel(outTop + 3 * column, lumaTable[top[column]], red, green, blue);
            writePixel(outTop + 3 * column + 3, lumaTable[top[column + 1]], red, green, blue);
            writePixel(outBottom + 3 * column, lumaTable[bottom[column]], red, green, blue);
            writePixel(outBottom + 3 * column + 3, lumaTable[bottom[column + 1]], red, green, blue);
        }
    }
    return true;
}

bool convertNV12ToRGB24(const uint8_t* nv12, int width, int height, uint8_t* rgb)
{
    if (!nv12 || width < 2 || height < 2)
        return false;
    // Expects the chroma plane right after the luma, without padding: for 4 x 2 it starts at byte
    // 8. Odd sizes are refused by the call.
    return convertNV12ToRGB24(nv12, width, nv12 + size_t(width) * size_t(height), width, width, height, rgb);
}

uint64_t nv12Conversions()
{
    return s_conversions.load();
}

SurfaceVaapi::SurfaceVaapi(const AVFrame* nv12, int width, int height)
    : m_width(width)
    , m_height(height)
{
    if (!nv12) {
        qWarning() << Q_FUNC_INFO << "Null Surface!!!";
        return;
    }
    extractSurfaceData(nv12);
}

void SurfaceVaapi::extractSurfaceData(const AVFrame* frame)
{
    if (!m_pixels.empty())
        return;
    if (frame->format != AV_PIX_FMT_NV12) {
        qWarning() << Q_FUNC_INFO << "Wrong format, expected NV12";
        return;
    }
    // A size below the frame's is allowed and takes its top left part, since rows are stepped by
    // line size.
    if (m_width <= 0 || m_height <= 0 || m_width > frame->width || m_height > frame->height || !frame->data[0]
        || !frame->data[1])
        return;
    try {
        m_pixels.resize(size_t(m_width) * size_t(m_height) * 3);
        // A refusal, such as for an odd width, drops the zero-filled buffer, which would otherwise
        // pass for a black picture.
        if (!convertNV12ToRGB24(frame->data[0], frame->linesize[0], frame->data[1], frame->linesize[1], m_width, m_height,
                                m_pixels.data()))
            m_pixels.clear();
    } catch (const std::bad_alloc&) {
        qWarning() << Q_FUNC_INFO << "Impossible to allocate memory, bad_alloc";
        m_pixels.clear();
    } catch (...) {
        qWarning() << Q_FUNC_INFO << "Impossible to allocate memory, uknown exception";
        m_pixels.clear();
    }
}

} // namespace kvrtc
