#pragma once

// The RTC layer's H.264 decoder: FFmpeg on the graphics hardware, opened with the first input
// that carries a picture size; every decoded picture goes to the callback as RGB inside a
// VideoBuffer.

#include "hwcodec/engine/VideoCodecInterface.h"
#include "webrtc-sdk/src/hwdecode/HWDecoder.h"

#include <memory>

struct AVCodecContext;

namespace kvrtc {

class Decoder : public media::VideoDecoder
{
public:
    // With FFmpeg's "vaapi" device.
    Decoder();
    explicit Decoder(std::unique_ptr<HWDecoder> hwDecoder);
    ~Decoder() override;

    int32_t InitDecode(const media::VideoCodec* codecSettings, int32_t numberOfCores) override;
    int32_t Decode(const media::EncodedImage& input, bool missingFrames, const media::RTPFragmentationHeader* fragmentation,
                   const media::CodecSpecificInfo* info, int64_t renderTimeMs) override;
    int32_t RegisterDecodeCompleteCallback(media::DecodedImageCallback* callback) override;
    int32_t Release() override;
    const char* ImplementationName() const override { return "KV Decoder HW"; }

    const HWDecoder* hwDecoder() const { return m_hwDecoder.get(); }

private:
    void deliver(SurfacePtr frame);

    std::unique_ptr<HWDecoder> m_hwDecoder;
    AVCodecContext* m_context = nullptr;
    uint32_t m_timestamp = 0;
    int64_t m_renderTimeMs = 0;
    media::DecodedImageCallback* m_callback = nullptr;
};

// Gives the engine this decoder for H.264 and declines every other codec.
class DecoderFactory
{
public:
    virtual ~DecoderFactory() = default;
    virtual media::VideoDecoder* CreateVideoDecoder(media::VideoCodecType type);
    // The parameters are not used.
    virtual media::VideoDecoder* CreateVideoDecoderWithParams(media::VideoCodecType type, const void* params);
    virtual void DestroyVideoDecoder(media::VideoDecoder* decoder);
};

} // namespace kvrtc
