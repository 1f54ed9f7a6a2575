/*
 * Implements the in-memory picture and the process-wide helpers of the engine's codec interface.
 * PlanarBuffer::create checks sizes and strides before the private constructor lays all planes out
 * in one vector, and toI420 goes through it to build its converted copy. The metrics functions
 * share one map behind one lock.
 */
#include "hwcodec/engine/VideoCodecInterface.h"

#include <chrono>
#include <cstring>
#include <map>
#include <mutex>
#include <utility>

namespace media {

// The answer of a buffer that cannot convert itself; callers must test for null.
std::shared_ptr<const VideoFrameBuffer> VideoFrameBuffer::toI420() const
{
    return nullptr;
}

PlanarBuffer::PlanarBuffer(Type type, int width, int height, int strideY, int strideUV)
    : m_type(type)
    , m_width(width)
    , m_height(height)
    , m_strideY(strideY > 0 ? strideY : width)
    , m_strideUV(strideUV > 0 ? strideUV : (type == Type::kNV12 ? 2 * ((width + 1) / 2) : (width + 1) / 2))
{
    // The planes follow one another in one block. NV12 at 5x3 with packed rows has a chroma stride
    // of 6 and two chroma rows, so 15 + 12 = 27 bytes, with m_offsetU at 15.
    const size_t lumaBytes = size_t(m_strideY) * size_t(height);
    const size_t chromaBytes = size_t(m_strideUV) * size_t((height + 1) / 2);
    m_offsetU = lumaBytes;
    m_offsetV = lumaBytes + chromaBytes;
    m_storage.assign(lumaBytes + chromaBytes * (type == Type::kI420 ? 2 : 1), 0);
}

std::shared_ptr<PlanarBuffer> PlanarBuffer::create(Type type, int width, int height, int strideY, int strideUV)
{
    if (type == Type::kNative || width <= 0 || height <= 0)
        return nullptr;
    // Odd widths round up: a width of 5 needs 3 bytes per I420 chroma row and 6 for NV12. A
    // shorter stride would make rows overlap.
    const int minimumUV = type == Type::kNV12 ? 2 * ((width + 1) / 2) : (width + 1) / 2;
    if ((strideY > 0 && strideY < width) || (strideUV > 0 && strideUV < minimumUV))
        return nullptr;
    return std::shared_ptr<PlanarBuffer>(new PlanarBuffer(type, width, height, strideY, strideUV));
}

std::shared_ptr<const VideoFrameBuffer> PlanarBuffer::toI420() const
{
    if (m_type == Type::kI420)
        return std::shared_ptr<const VideoFrameBuffer>(std::make_shared<PlanarBuffer>(*this));
    auto i420 = create(Type::kI420, m_width, m_height);
    for (int row = 0; row < m_height; ++row)
        std::memcpy(i420->dataY() + size_t(row) * i420->strideY(), dataY() + size_t(row) * m_strideY, size_t(m_width));
    // Splits the interleaved pairs: bytes 0 and 1 of a row become its first U and V.
    for (int row = 0; row < chromaHeight(); ++row) {
        const uint8_t* uv = dataU() + size_t(row) * m_strideUV;
        uint8_t* u = i420->dataU() + size_t(row) * i420->strideU();
        uint8_t* v = i420->dataV() + size_t(row) * i420->strideV();
        for (int column = 0; column < chromaWidth(); ++column) {
            u[column] = uv[2 * column];
            v[column] = uv[2 * column + 1];
        }
    }
    return i420;
}

int64_t currentTimeMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

namespace metrics {

namespace {
std::mutex& registryLock()
{
    static std::mutex lock;
    return lock;
}
std::map<std::pair<std::string, int>, int>& registry()
{
    static std::map<std::pair<std::string, int>, int> counts;
    return counts;
}
} // namespace

void histogramEnumeration(const std::string& name, int sample, int boundary)
{
    // Samples outside the range share one bucket at boundary: 20 with a boundary of 16 counts as
    // 16.
    if (sample < 0 || sample >= boundary)
        sample = boundary;
    std::lock_guard<std::mutex> guard(registryLock());
    ++registry()[{ name, sample }];
}

int sampleCount(const std::string& name, int sample)
{
    std::lock_guard<std::mutex> guard(registryLock());
    const auto found = registry().find({ name, sample });
    return found == registry().end() ? 0 : found->second;
}

} // namespace metrics

} // namespace media
