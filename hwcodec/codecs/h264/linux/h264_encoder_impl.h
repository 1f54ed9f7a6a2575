#pragma once

// The engine's H.264 encoder on the graphics hardware. Raw frames (I420 or NV12) come in, at most
// one every 66 ms; each is copied into one block, row by row, pushed into the encode facade and
// encoded within the same call; the Annex B access unit goes to the encode-complete callback with
// its NAL units as fragments. A frame of another size or layout than the encoder was set up for
// builds the facade again for it.

#include "hwcodec/codecs/h264/h264.h"
#include "hwcodec/src/CodecInterfaces.h"
#include "hwcodec/src/Fenwaro.h"

#include <memory>
#include <vector>

class H264EncoderImpl : public H264Encoder, public hwcodec::IEncodeSink
{
public:
    static constexpr uint32_t kMinimumFrameIntervalMs = 66;
    static constexpr size_t kMaxNalSize = 65000;

    explicit H264EncoderImpl(hwcodec::DeviceFactory deviceFactory = hwcodec::defaultDeviceFactory(),
                             hwcodec::WaitClock& clock = hwcodec::WaitClock::system());
    ~H264EncoderImpl() override;

    int32_t InitEncode(const media::VideoCodec* settings, int32_t numberOfCores, size_t maxPayloadSize) override;
    int32_t RegisterEncodeCompleteCallback(media::EncodedImageCallback* callback) override;
    int32_t Release() override;
    int32_t Encode(const media::VideoFrame& frame, const media::CodecSpecificInfo* info,
                   const std::vector<media::FrameType>* frameTypes) override;
    int32_t SetChannelParameters(uint32_t packetLoss, int64_t rtt) override;
    int32_t SetRates(uint32_t bitrateKbps, uint32_t frameRate) override;
    int32_t SetPeriodicKeyFrames(bool enable) override;
    void OnDroppedFrame() override {}
    bool SupportsNativeHandle() const override { return false; }
    const char* ImplementationName() const override { return "FenwaroH264"; }

    void OnEncodedBitstream(const hwcodec::EncodedBitstream& bitstream) override;

    // The NAL units of an Annex B byte stream, start codes left out.
    static media::RTPFragmentationHeader splitNalUnits(const uint8_t* data, size_t length);

    // For tests: the facade in use (null when released) and the encoded image's buffer size.
    const Fenwaro::Encode::Encoder* facade() const { return m_facade.get(); }
    size_t encodedBufferSize() const { return m_encodedBuffer.size(); }

private:
    bool createFacade(uint32_t width, uint32_t height, uint32_t colorFormat);
    void reportInit();
    void reportError();

    hwcodec::DeviceFactory m_deviceFactory;
    hwcodec::WaitClock& m_clock;
    std::unique_ptr<Fenwaro::Encode::Encoder> m_facade;
    // Between a successful InitEncode and Release, whether or not the facade could be built again.
    bool m_configured = false;
    uint32_t m_width = 0;
    uint32_t m_height = 0;
    uint32_t m_colorFormat = 0;
    float m_maxFrameRate = 0;
    unsigned m_targetBitrate = 0;
    unsigned m_maxBitrate = 0;
    uint32_t m_lastAcceptedMs = 0;
    // The frame being encoded.
    std::shared_ptr<const media::VideoFrameBuffer> m_inputBuffer;
    uint32_t m_inputTimestamp = 0;
    int64_t m_inputNtpMs = 0;
    int64_t m_inputRenderUs = 0;
    media::VideoRotation m_inputRotation = media::kVideoRotation_0;
    std::vector<uint8_t> m_block;
    media::EncodedImage m_encodedImage;
    std::vector<uint8_t> m_encodedBuffer;
    media::EncodedImageCallback* m_callback = nullptr;
    bool m_initReported = false;
    bool m_errorReported = false;
};
