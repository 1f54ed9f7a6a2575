/*
 * Wraps the decoding and encoding pipelines in a Decoder and an Encoder that own their reader,
 * pipeline and sink adapter. A caller runs Init, puts data into GetReader() and calls Run; output
 * travels from the pipeline through a SinkRender to the caller's sink. A lost device is handled
 * inside Run: the decoder stops and needs a new Init, while the encoder rebuilds its pipeline at
 * once.
 */
#include "hwcodec/src/Fenwaro.h"

#include "hwcodec/src/CodecConsole.h"
#include "hwcodec/src/private/buffered_readers.h"

#include <mfxvideo.h>

namespace hwcodec {

// Opens a hardware session only to learn whether one can be had, then closes it; both Init methods
// set useHWLib from the answer.
bool hardwareSessionAvailable()
{
    mfxVersion version{ { 0, 1 } };
    mfxSession session = nullptr;
    const mfxStatus status = MFXInit(MFX_IMPL_HARDWARE, &version, &session);
    MFXClose(session);
    return status == MFX_ERR_NONE;
}

} // namespace hwcodec

namespace Fenwaro {

namespace {
constexpr char kSourceName[] = "src/Fenwaro";
// The code the error line carries when a recovery fails.
constexpr mfxStatus kResetFailed = mfxStatus(1);
}

namespace Decode {

SinkRender::SinkRender(hwcodec::IDecodeSink* sink)
    : m_sink(sink)
{
}

int SinkRender::Render(mfxFrameSurface1* surface, mfxFrameAllocator* /*allocator*/, std::shared_ptr<hwcodec::SurfaceHold> hold)
{
    if (m_sink)
        m_sink->OnDecodedSurface(surface, std::move(hold));
    return 0;
}

Decoder::Decoder(hwcodec::DeviceFactory deviceFactory, hwcodec::WaitClock& clock)
    : m_reader(std::make_unique<hwcodec::CH264BufferedFrameReader>())
    , m_deviceFactory(std::move(deviceFactory))
    , m_clock(clock)
{
    m_reader->Init();
}

Decoder::~Decoder()
{
    m_initialized = false;
    m_reader.reset();
    m_render.reset();
    m_pipeline.reset();
}

// When already initialised this returns true without looking at its arguments; Stop has to come
// first for a new sink or frame rate to take effect.
bool Decoder::Init(const int& maxFrameRate, hwcodec::IDecodeSink* sink)
{
    if (m_initialized)
        return true;
    m_maxFrameRate = maxFrameRate;
    m_params.videoType = MFX_CODEC_AVC;
    m_params.workMode = 1;
    m_params.memType = 1;
    m_params.useHWLib = hwcodec::hardwareSessionAvailable();
    m_params.lowLatency = true;
    m_params.maxFrameRate = maxFrameRate > 0 ? mfxU32(maxFrameRate) : 0;
    m_params.asyncDepth = 1;
    m_pipeline.reset();
    m_render = std::make_unique<SinkRender>(sink);
    m_pipeline = std::make_unique<hwcodec::CDecodingPipeline>(m_render.get(), m_reader.get(), m_deviceFactory, m_clock);
    if (m_pipeline->Init(&m_params) == MFX_ERR_NONE) {
        m_initialized = true;
        return true;
    }
    // A pipeline that took a frame out of the reader and still failed takes it along: the stream
    // starts again at the next key frame.
    if (m_pipeline->inputBitstream().DataLength > 0)
        m_reader->Resynchronise();
    m_pipeline.reset();
    return false;
}

hwcodec::CH264BufferedFrameReader* Decoder::GetReader()
{
    return m_reader.get();
}

// True means decoding can go on, even if the pipeline only waits for more data. False covers a
// refused frame as well as a decoder that has stopped and needs Init again.
bool Decoder::Run()
{
    if (!m_initialized)
        return false;
    const mfxStatus status = m_pipeline->Run();
    if (status == MFX_ERR_DEVICE_LOST || status == MFX_ERR_DEVICE_FAILED) {
        hwcodec::consolePrint("\nERROR: Hardware device was lost or returned unexpected error. Recovering...\n");
        if (m_pipeline->ResetDevice() < MFX_ERR_NONE)
            hwcodec::printReturnOnError(kResetFailed, kSourceName, __LINE__);
        // The pipeline is dropped even after a good reset, so Run returns false until Init
        // succeeds.
        Stop();
        return false;
    }
    if (status == MFX_ERR_INCOMPATIBLE_VIDEO_PARAM) {
        hwcodec::consolePrint("\nERROR: Incompatible video parameters detected. Recovering...\n");
        hwcodec::printReturnOnError(kResetFailed, kSourceName, __LINE__);
        Stop();
        return false;
    }
    // These three are negative codes too, but they only say that input or room is missing, so
    // nothing is discarded for them.
    const bool waiting = status == MFX_ERR_MORE_DATA || status == MFX_ERR_MORE_SURFACE || status == MFX_ERR_NOT_ENOUGH_BUFFER;
    if (status < MFX_ERR_NONE && !waiting) {
        // The decoder refused the frame; offered again it would be refused again, and nothing
        // after it would ever be taken. It goes, and so does the stream up to the next key frame.
        m_pipeline->DiscardInput();
        m_reader->Resynchronise();
        return false;
    }
    return true;
}

// The reader outlives the pipeline, so a pointer from GetReader() stays usable and the next Init
// reads from the same one.
void Decoder::Stop()
{
    if (m_pipeline)
        m_pipeline->Close();
    m_pipeline.reset();
    m_initialized = false;
}

} // namespace Decode

namespace Encode {

// Made anew when Init sets up a pipeline and dropped when one cannot be built. GetReader() and
// settings() then return null, and pointers taken from them earlier must not be used.
struct Encoder::Private {
    hwcodec::CBufferedYUVReader reader;
    std::unique_ptr<SinkRender> render;
    EncodeSettings settings;
};

SinkRender::SinkRender(hwcodec::IEncodeSink* sink)
    : m_sink(sink)
{
}

int SinkRender::Render(const hwcodec::EncodedBitstream& bitstream)
{
    if (m_sink)
        m_sink->OnEncodedBitstream(bitstream);
    return 0;
}

Encoder::Encoder(hwcodec::DeviceFactory deviceFactory, hwcodec::WaitClock& clock)
    : m_deviceFactory(std::move(deviceFactory))
    , m_clock(clock)
{
}

Encoder::~Encoder()
{
    m_initialized = false;
    m_private.reset();
    m_pipeline.reset();
}

// Takes m_params as they stand, which lets Run rebuild without the caller's settings. After a
// failure m_pipeline is null.
bool Encoder::buildPipeline()
{
    m_pipeline = std::make_unique<hwcodec::CEncodingPipeline>(m_private->render.get(), &m_private->reader,
                                                              m_deviceFactory, m_clock);
    if (m_pipeline->Init(&m_params) == MFX_ERR_NONE)
        return true;
    m_pipeline.reset();
    return false;
}

bool Encoder::Init(const EncodeSettings& settings, hwcodec::IEncodeSink* sink)
{
    if (m_initialized)
        return true;
    m_private = std::make_unique<Private>();
    m_private->reader.Init(settings.colorFormat, 1);
    m_private->render = std::make_unique<SinkRender>(sink);
    m_private->settings = settings;

    m_params = hwcodec::EncodeParams{};
    m_params.targetUsage = MFX_TARGETUSAGE_BEST_QUALITY;
    m_params.codecId = MFX_CODEC_AVC;
    m_params.colorFormat = settings.colorFormat;
    m_params.picStruct = MFX_PICSTRUCT_PROGRESSIVE;
    m_params.width = mfxU16(settings.width);
    m_params.height = mfxU16(settings.height);
    m_params.frameRate = settings.frameRate;
    m_params.dstWidth = mfxU16(settings.dstWidth ? settings.dstWidth : settings.width);
    m_params.dstHeight = mfxU16(settings.dstHeight ? settings.dstHeight : settings.height);
    m_params.bitrate = mfxU16(settings.targetBitrate);
    m_params.maxBitrate = mfxU16(settings.maxBitrate);
    m_params.numViews = 1;
    m_params.memType = 1;
    m_params.useHWLib = hwcodec::hardwareSessionAvailable();
    m_params.asyncDepth = 1;
    m_params.rateControlMethod = MFX_RATECONTROL_VBR;

    m_initialized = buildPipeline();
    if (!m_initialized)
        m_private.reset();
    return m_initialized;
}

hwcodec::CBufferedYUVReader* Encoder::GetReader()
{
    return m_private ? &m_private->reader : nullptr;
}

const EncodeSettings* Encoder::settings() const
{
    return m_private ? &m_private->settings : nullptr;
}

// Leaves the rates and a flag in the reader that the pipeline was given; nothing is applied here,
// and before Init the call does nothing.
void Encoder::SetRates(int frameRate, int bitrateKbps)
{
    if (!m_private)
        return;
    m_private->reader.m_frameRate = frameRate;
    m_private->reader.m_bitrate = bitrateKbps;
    m_private->reader.m_ratesChanged = true;
}

bool Encoder::Run()
{
    if (!m_initialized)
        return false;
    const mfxStatus status = m_pipeline->Run();
    // False is kept for a missing Init and a lost or failed device. Other statuses return true, so
    // true does not prove that a frame was encoded.
    if (status != MFX_ERR_DEVICE_LOST && status != MFX_ERR_DEVICE_FAILED)
        return true;
    hwcodec::consolePrint("\nERROR: Hardware device was lost or returned an unexpected error. Recovering...\n");
    if (m_pipeline->ResetDevice() < MFX_ERR_NONE)
        hwcodec::printReturnOnError(kResetFailed, kSourceName, __LINE__);
    // The device's surfaces and the session's encoder went with it: build the pipeline again, at
    // the bitrate in force, starting with a key frame.
    m_params.bitrate = mfxU16(m_pipeline->bitrate());
    m_pipeline.reset();
    // The reader stays the same object across the rebuild, so the request set here is waiting for
    // the new pipeline.
    m_private->reader.m_keyFrameRequest = true;
    if (!buildPipeline()) {
        m_initialized = false;
        m_private.reset();
    }
    // Even a good rebuild returns false, because it does not run the new pipeline; that is left to
    // the next call.
    return false;
}

// Only makes Run refuse; the pipeline and reader stay until a new Init or the destructor.
void Encoder::Stop()
{
    m_initialized = false;
}

} // namespace Encode

} // namespace Fenwaro
