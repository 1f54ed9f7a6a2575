#pragma once

// The codec facade: a push-and-run interface over the Media SDK pipelines for the engine's H.264
// classes. The caller pushes one unit of input into the facade's reader, calls Run, and receives
// every output through the sink it handed to Init, inside Run, on its own thread. The facade picks
// the pipelines' fixed parameters and deals with a lost device: the pipeline is built again, and
// a run that lost its frame says so.

#include "hwcodec/src/CodecInterfaces.h"
#include "hwcodec/src/WaitClock.h"
#include "hwcodec/src/va_device.h"
#include "hwcodec/src/private/pipeline_decode.h"
#include "hwcodec/src/private/pipeline_encode.h"

#include <memory>

namespace hwcodec {
class CBufferedYUVReader;
class CH264BufferedFrameReader;
// Opens a hardware session of API 1.0 and closes it again at once.
bool hardwareSessionAvailable();
} // namespace hwcodec

namespace Fenwaro {

namespace Decode {

// Passes each decoded surface to the sink. (The Media SDK samples call this object a render.)
class SinkRender : public hwcodec::IDecodeRender
{
public:
    explicit SinkRender(hwcodec::IDecodeSink* sink);
    int Render(mfxFrameSurface1* surface, mfxFrameAllocator* allocator, std::shared_ptr<hwcodec::SurfaceHold> hold) override;

private:
    hwcodec::IDecodeSink* m_sink;
};

class Decoder
{
public:
    explicit Decoder(hwcodec::DeviceFactory deviceFactory = hwcodec::defaultDeviceFactory(),
                     hwcodec::WaitClock& clock = hwcodec::WaitClock::system());
    ~Decoder();
    Decoder(const Decoder&) = delete;
    Decoder& operator=(const Decoder&) = delete;

    // True once initialised (at once when it already was).
    bool Init(const int& maxFrameRate, hwcodec::IDecodeSink* sink);
    hwcodec::CH264BufferedFrameReader* GetReader();
    // Decodes at most one frame. False when not initialised; when the device was lost or the
    // stream changed under the decoder (the pipeline is then gone, and the next Init builds it
    // again from the next key frame); and when the decoder refused the frame (it is dropped, and
    // decoding goes on at the next key frame).
    bool Run();
    void Stop();
    bool isInitialized() const { return m_initialized; }

private:
    std::unique_ptr<hwcodec::CH264BufferedFrameReader> m_reader;
    std::unique_ptr<SinkRender> m_render;
    int m_maxFrameRate = 0;
    std::unique_ptr<hwcodec::CDecodingPipeline> m_pipeline;
    hwcodec::DecodeParams m_params{};
    bool m_initialized = false;
    hwcodec::DeviceFactory m_deviceFactory;
    hwcodec::WaitClock& m_clock;
};

} // namespace Decode

namespace Encode {

struct EncodeSettings {
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t frameRate = 25;
    uint32_t dstWidth = 0; // 0: the source width
    uint32_t dstHeight = 0; // 0: the source height
    uint32_t targetBitrate = 300; // kbps
    uint32_t maxBitrate = 2500; // kbps
    uint32_t reserved = 1;
    // Layout of the pushed frames: "YV12" (I420 plane order) or "NV12".
    uint32_t colorFormat = MFX_FOURCC_YV12;
};

// Passes each encoded frame to the sink, when there is one.
class SinkRender : public hwcodec::IEncodeRender
{
public:
    explicit SinkRender(hwcodec::IEncodeSink* sink);
    int Render(const hwcodec::EncodedBitstream& bitstream) override;

private:
    hwcodec::IEncodeSink* m_sink;
};

class Encoder
{
public:
    explicit Encoder(hwcodec::DeviceFactory deviceFactory = hwcodec::defaultDeviceFactory(),
                     hwcodec::WaitClock& clock = hwcodec::WaitClock::system());
    ~Encoder();
    Encoder(const Encoder&) = delete;
    Encoder& operator=(const Encoder&) = delete;

    bool Init(const EncodeSettings& settings, hwcodec::IEncodeSink* sink);
    // Exists after a successful Init.
    hwcodec::CBufferedYUVReader* GetReader();
    void SetRates(int frameRate, int bitrateKbps);
    // Encodes the pushed frame. False when not initialised, and when the device was lost: the
    // pipeline is then built again (the frame is lost); when that fails the facade is
    // uninitialised and Init starts over.
    bool Run();
    void Stop();
    bool isInitialized() const { return m_initialized; }
    const EncodeSettings* settings() const;

private:
    struct Private;
    bool buildPipeline();

    std::unique_ptr<Private> m_private;
    std::unique_ptr<hwcodec::CEncodingPipeline> m_pipeline;
    hwcodec::EncodeParams m_params{};
    bool m_initialized = false;
    hwcodec::DeviceFactory m_deviceFactory;
    hwcodec::WaitClock& m_clock;
};

} // namespace Encode

} // namespace Fenwaro
