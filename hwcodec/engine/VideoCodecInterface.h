#pragma once

// The media engine's side of a video codec, as the call's media branches see it: the encoder and
// decoder interfaces, the frames and encoded images that cross them, and the codec status values.
// A raw frame goes in (I420 or NV12 from the camera branch), an Annex B access unit comes out,
// and the other way round for decoding.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace media {

// Codec status values of the engine's codec interface.
enum CodecStatus : int32_t {
    kCodecOk = 0,
    kCodecError = -1,
    kCodecErrParameter = -4,
    kCodecUninitialized = -7,
    kCodecFallbackSoftware = -13,
};

enum VideoCodecType { kVideoCodecVP8, kVideoCodecVP9, kVideoCodecH264, kVideoCodecGeneric };
enum FrameType { kEmptyFrame = 0, kVideoFrameKey = 3, kVideoFrameDelta = 4 };
enum VideoRotation { kVideoRotation_0 = 0, kVideoRotation_90 = 90, kVideoRotation_180 = 180, kVideoRotation_270 = 270 };

// The settings of one stream.
struct VideoCodec {
    VideoCodecType codecType = kVideoCodecGeneric;
    uint16_t width = 0;
    uint16_t height = 0;
    unsigned startBitrate = 0; // kbps
    unsigned maxBitrate = 0; // kbps
    unsigned targetBitrate = 0; // kbps
    uint32_t maxFramerate = 0;
};

// The pixels of one picture. A buffer says what it is: the planar kinds give their planes; a
// native buffer gives none, and names its own kind, so that nobody reads it as another one.
class VideoFrameBuffer
{
public:
    enum class Type { kI420, kNV12, kNative };

    virtual ~VideoFrameBuffer() = default;
    virtual Type type() const = 0;
    virtual int width() const = 0;
    virtual int height() const = 0;
    // For native buffers: what the handle is (the native kinds below).
    virtual int nativeKind() const { return 0; }
    virtual void* nativeHandle() const { return nullptr; }
    // The picture as I420, converted when needed; null when this buffer cannot give one.
    virtual std::shared_ptr<const VideoFrameBuffer> toI420() const;
};

// Native kinds; each owner of a native buffer class registers its own value here.
enum NativeKind : int { kNativeNone = 0, kNativeMfxSurface = 1, kNativeRgbPicture = 2 };

// Planar I420 or NV12 in memory of its own, rows padded to the given strides.
class PlanarBuffer : public VideoFrameBuffer
{
public:
    // Chroma planes of (width + 1) / 2 x (height + 1) / 2 samples; a stride of 0 means packed rows.
    static std::shared_ptr<PlanarBuffer> create(Type type, int width, int height, int strideY = 0, int strideUV = 0);

    Type type() const override { return m_type; }
    int width() const override { return m_width; }
    int height() const override { return m_height; }
    std::shared_ptr<const VideoFrameBuffer> toI420() const override;

    int chromaWidth() const { return (m_width + 1) / 2; }
    int chromaHeight() const { return (m_height + 1) / 2; }
    // I420: Y, U, V. NV12: Y and the interleaved UV plane (dataU), dataV is null.
    uint8_t* dataY() { return m_storage.data(); }
    uint8_t* dataU() { return m_storage.data() + m_offsetU; }
    uint8_t* dataV() { return m_type == Type::kI420 ? m_storage.data() + m_offsetV : nullptr; }
    const uint8_t* dataY() const { return m_storage.data(); }
    const uint8_t* dataU() const { return m_storage.data() + m_offsetU; }
    const uint8_t* dataV() const { return m_type == Type::kI420 ? m_storage.data() + m_offsetV : nullptr; }
    int strideY() const { return m_strideY; }
    int strideU() const { return m_strideUV; }
    int strideV() const { return m_type == Type::kI420 ? m_strideUV : 0; }

private:
    PlanarBuffer(Type type, int width, int height, int strideY, int strideUV);

    Type m_type;
    int m_width;
    int m_height;
    int m_strideY;
    int m_strideUV;
    size_t m_offsetU = 0;
    size_t m_offsetV = 0;
    std::vector<uint8_t> m_storage;
};

struct VideoFrame {
    std::shared_ptr<const VideoFrameBuffer> buffer;
    uint32_t timestamp = 0; // RTP, 90 kHz
    int64_t ntpTimeMs = 0;
    int64_t renderTimeUs = 0;
    VideoRotation rotation = kVideoRotation_0;

    int64_t renderTimeMs() const { return renderTimeUs / 1000; }
};

// One encoded frame; the bytes belong to whoever filled it and are valid during the callback.
struct EncodedImage {
    uint8_t* buffer = nullptr;
    size_t length = 0;
    size_t size = 0;
    uint32_t encodedWidth = 0;
    uint32_t encodedHeight = 0;
    uint32_t timestamp = 0;
    int64_t ntpTimeMs = 0;
    int64_t captureTimeMs = 0;
    FrameType frameType = kVideoFrameDelta;
    VideoRotation rotation = kVideoRotation_0;
    bool completeFrame = false;
};

struct CodecSpecificInfo {
    VideoCodecType codecType = kVideoCodecGeneric;
    uint32_t h264PacketizationMode = 0;
};

// Where each NAL unit of an encoded frame lies (start codes excluded).
struct RTPFragmentationHeader {
    struct Fragment {
        size_t offset = 0;
        size_t length = 0;
        uint8_t payloadType = 0;
        int64_t timeDiff = 0;
    };
    std::vector<Fragment> fragments;
};

class EncodedImageCallback
{
public:
    virtual ~EncodedImageCallback() = default;
    virtual int32_t OnEncodedImage(const EncodedImage& image, const CodecSpecificInfo* info,
                                   const RTPFragmentationHeader* fragmentation) = 0;
};

class DecodedImageCallback
{
public:
    virtual ~DecodedImageCallback() = default;
    virtual int32_t Decoded(VideoFrame& frame) = 0;
};

class VideoEncoder
{
public:
    virtual ~VideoEncoder() = default;
    virtual int32_t InitEncode(const VideoCodec* settings, int32_t numberOfCores, size_t maxPayloadSize) = 0;
    virtual int32_t RegisterEncodeCompleteCallback(EncodedImageCallback* callback) = 0;
    virtual int32_t Release() = 0;
    virtual int32_t Encode(const VideoFrame& frame, const CodecSpecificInfo* info,
                           const std::vector<FrameType>* frameTypes) = 0;
    virtual int32_t SetChannelParameters(uint32_t packetLoss, int64_t rtt) = 0;
    virtual int32_t SetRates(uint32_t bitrateKbps, uint32_t frameRate) = 0;
    virtual int32_t SetPeriodicKeyFrames(bool enable) = 0;
    virtual void OnDroppedFrame() = 0;
    virtual bool SupportsNativeHandle() const = 0;
    virtual const char* ImplementationName() const = 0;
};

class VideoDecoder
{
public:
    virtual ~VideoDecoder() = default;
    virtual int32_t InitDecode(const VideoCodec* settings, int32_t numberOfCores) = 0;
    virtual int32_t Decode(const EncodedImage& input, bool missingFrames, const RTPFragmentationHeader* fragmentation,
                           const CodecSpecificInfo* info, int64_t renderTimeMs) = 0;
    virtual int32_t RegisterDecodeCompleteCallback(DecodedImageCallback* callback) = 0;
    virtual int32_t Release() = 0;
    virtual bool PrefersLateDecoding() const { return true; }
    virtual const char* ImplementationName() const = 0;
};

// The engine's clock, in milliseconds since an arbitrary start.
int64_t currentTimeMs();

// The engine's usage metrics: enumeration histograms by name. Counts are kept for the whole run.
namespace metrics {
void histogramEnumeration(const std::string& name, int sample, int boundary);
// How often the sample was reported under the name.
int sampleCount(const std::string& name, int sample);
} // namespace metrics

} // namespace media
