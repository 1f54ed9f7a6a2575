#pragma once

// The engine's own H.264 decoder on the graphics hardware, the fallback behind the RTC layer's
// decoder. It waits for a complete key frame, pushes each encoded frame into the decode facade and
// hands every decoded surface on as a frame whose buffer holds that surface: the surface stays
// locked for as long as any frame holds it, and the buffer says what it is, so that nobody reads
// it as pixels of another kind.

#include "hwcodec/codecs/h264/h264.h"
#include "hwcodec/src/CodecInterfaces.h"
#include "hwcodec/src/Fenwaro.h"

#include <deque>
#include <memory>

// A decoded surface in video memory. Its native handle is the surface's memory identifier.
class DecodedSurfaceBuffer : public media::VideoFrameBuffer
{
public:
    DecodedSurfaceBuffer(mfxMemId memId, int width, int height, std::shared_ptr<hwcodec::SurfaceHold> hold);

    Type type() const override { return Type::kNative; }
    int width() const override { return m_width; }
    int height() const override { return m_height; }
    int nativeKind() const override { return media::kNativeMfxSurface; }
    void* nativeHandle() const override { return m_memId; }
    // The pixels, read from the surface while the decoder still lives; null otherwise.
    std::shared_ptr<const media::VideoFrameBuffer> toI420() const override;

private:
    mfxMemId m_memId;
    int m_width;
    int m_height;
    std::shared_ptr<hwcodec::SurfaceHold> m_hold;
};

class H264DecoderSink : public hwcodec::IDecodeSink
{
public:
    explicit H264DecoderSink(media::DecodedImageCallback* callback);

    void setCallback(media::DecodedImageCallback* callback) { m_callback = callback; }
    // One entry per frame pushed and not yet delivered, oldest first.
    void queueTimestamp(uint32_t timestamp) { m_timestamps.push_back(timestamp); }
    void clearTimestamps() { m_timestamps.clear(); }
    size_t queuedTimestamps() const { return m_timestamps.size(); }

    void OnDecodedSurface(mfxFrameSurface1* surface, std::shared_ptr<hwcodec::SurfaceHold> hold) override;

private:
    // The frame's own stamp (carried through the decoder with its bitstream) and the entries of
    // frames the decoder dropped before it leave the queue; without a stamp, the oldest entry.
    uint32_t takeTimestamp(const mfxFrameSurface1& surface);

    media::DecodedImageCallback* m_callback;
    std::deque<uint32_t> m_timestamps;
};

class H264DecoderImpl : public H264Decoder
{
public:
    explicit H264DecoderImpl(hwcodec::DeviceFactory deviceFactory = hwcodec::defaultDeviceFactory(),
                             hwcodec::WaitClock& clock = hwcodec::WaitClock::system());
    ~H264DecoderImpl() override;

    int32_t InitDecode(const media::VideoCodec* settings, int32_t numberOfCores) override;
    int32_t Decode(const media::EncodedImage& input, bool missingFrames, const media::RTPFragmentationHeader* fragmentation,
                   const media::CodecSpecificInfo* info, int64_t renderTimeMs) override;
    int32_t RegisterDecodeCompleteCallback(media::DecodedImageCallback* callback) override;
    int32_t Release() override;
    const char* ImplementationName() const override { return "fenwaro"; }

    // For tests.
    bool isWaitingForKeyFrame() const { return m_waitingForKeyFrame; }
    const H264DecoderSink* sink() const { return m_sink.get(); }
    Fenwaro::Decode::Decoder* facade() const { return m_facade.get(); }

private:
    bool decodeStep(const media::EncodedImage& input);
    void reportError();

    hwcodec::DeviceFactory m_deviceFactory;
    hwcodec::WaitClock& m_clock;
    media::DecodedImageCallback* m_callback = nullptr;
    bool m_initialized = false;
    bool m_waitingForKeyFrame = true;
    std::unique_ptr<Fenwaro::Decode::Decoder> m_facade;
    std::unique_ptr<H264DecoderSink> m_sink;
    int m_maxFrameRate = 0;
    bool m_initReported = false;
    bool m_errorReported = false;
};
