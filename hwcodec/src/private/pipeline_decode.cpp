/*
 * Decodes a stream on the GPU through a Media SDK session. Init opens the session, takes the
 * stream parameters from the first data the reader delivers, hands the device's VA display to the
 * session, builds a pool of video memory surfaces and starts the decoder. Each Run then pulls
 * input, decodes into a free pool surface, waits briefly for the result and passes it to the
 * renderer with a hold on its surface. Teardown goes the other way round: decoder, surfaces,
 * session, allocator and finally the device.
 */
#include "hwcodec/src/private/pipeline_decode.h"

#include "hwcodec/src/CodecConsole.h"
#include "hwcodec/src/private/buffered_readers.h"
#include "hwcodec/src/private/pipeline_session.h"
#include "hwcodec/src/sample_utils.h"

#include <mfxjpeg.h>

#include <algorithm>

namespace hwcodec {

namespace {
constexpr char kSourceName[] = "src/private/pipeline_decode";
constexpr mfxU32 kDefaultFrameRate = 30;
constexpr mfxU32 kShortestWaitMs = 10;
} // namespace

// Maps the implementation of the session, or of a short-lived probe session when none is given, to
// an adapter index. The starting value is software, so a probe that cannot be opened yields 0.
mfxU32 GetAdapterNumber(mfxSession session)
{
    mfxIMPL implementation = MFX_IMPL_SOFTWARE;
    if (session) {
        MFXQueryIMPL(session, &implementation);
    } else {
        mfxVersion version{ { 1, 1 } };
        mfxSession probe = nullptr;
        if (MFXInit(MFX_IMPL_HARDWARE_ANY, &version, &probe) == MFX_ERR_NONE)
            MFXQueryIMPL(probe, &implementation);
        MFXClose(probe);
    }
    // The low byte holds the implementation type; the bits above it name the acceleration
    // interface and would defeat the comparison.
    switch (implementation & 0xFF) {
    case MFX_IMPL_HARDWARE2:
        return 1;
    case MFX_IMPL_HARDWARE3:
        return 2;
    case MFX_IMPL_HARDWARE4:
        return 3;
    default:
        return 0;
    }
}

CDecodingPipeline::CDecodingPipeline(IDecodeRender* render, CBufferBitstreamReader* reader, DeviceFactory deviceFactory,
                                     WaitClock& clock)
    : m_reader(reader)
    , m_render(render)
    , m_deviceFactory(std::move(deviceFactory))
    , m_clock(clock)
{
}

CDecodingPipeline::~CDecodingPipeline()
{
    Close();
}

mfxStatus CDecodingPipeline::Init(const DecodeParams* params)
{
    if (!params)
        return MFX_ERR_NULL_PTR;
    if (params->videoType != MFX_CODEC_AVC && params->videoType != MFX_CODEC_HEVC)
        return MFX_ERR_UNSUPPORTED;
    m_memType = params->memType;

    // Its failures are reported where they happen (none for a missing hardware implementation).
    const mfxStatus opened = OpenPipelineSession(params->useHWLib, "Decoded", &m_session, &m_version);
    if (opened != MFX_ERR_NONE)
        return opened;
    if (params->lowLatency && !versionAtLeast(m_version, 1, 3)) {
        consolePrint("error: Low Latency mode is not supported in the %d.%d API version\n", int(m_version.Major),
                     int(m_version.Minor));
        return MFX_ERR_UNSUPPORTED;
    }

    // Set well before the decoder is initialised because ReadStreamHeader and PrepareSurfaces
    // refuse to work without it, and CloseSession uses it to decide whether to close the decoder.
    m_decoderCreated = true;
    m_videoParams.mfx.CodecId = MFX_CODEC_AVC;
    FreeBitstream(&m_bitstream);
    if (InitBitstream(&m_bitstream, kInputBufferSize) != MFX_ERR_NONE) {
        printReturnOnError(MFX_ERR_MEMORY_ALLOC, kSourceName, __LINE__);
        return MFX_ERR_MEMORY_ALLOC;
    }
    // The order matters: the header fills the parameters from which the surfaces are sized, and
    // the allocator must exist before PrepareSurfaces asks it for frames.
    HWCODEC_CHECK(ReadStreamHeader(params));
    m_workMode = params->workMode;
    HWCODEC_CHECK(CreateFrameAllocator());
    HWCODEC_CHECK(PrepareSurfaces());

    const mfxU32 frameRate = params->maxFrameRate ? params->maxFrameRate : kDefaultFrameRate;
    // One frame interval, rounded up, but not below 10 ms: 30 fps gives 34 ms, 60 fps gives 17 ms,
    // and 144 fps would give 7 and is raised to 10.
    m_syncWaitMs = std::max(kShortestWaitMs, (1000 + frameRate - 1) / frameRate);
    const mfxStatus status = MFXVideoDECODE_Init(m_session, &m_videoParams);
    if (status == MFX_WRN_PARTIAL_ACCELERATION) {
        consolePrint("WARNING: partial acceleration\n");
        return MFX_ERR_NONE;
    }
    HWCODEC_CHECK(status);
    return status;
}

mfxStatus CDecodingPipeline::ReadStreamHeader(const DecodeParams* params)
{
    if (!m_decoderCreated)
        return MFX_ERR_NULL_PTR;
    mfxStatus status = m_reader->ReadFrame(&m_bitstream);
    // When the reader has no data there is nothing to parse, and its status goes on to the check
    // below.
    if (status != MFX_ERR_NOT_ENOUGH_BUFFER) {
        status = MFXVideoDECODE_DecodeHeader(m_session, &m_bitstream, &m_videoParams);
        if (status == MFX_ERR_MORE_DATA) {
            if (m_bitstream.DataLength == m_bitstream.MaxLength) {
                const mfxStatus grown = GrowBitstream(&m_bitstream, m_bitstream.MaxLength * 2);
                HWCODEC_CHECK(grown);
                return grown;
            }
            return MFX_ERR_MORE_DATA;
        }
        // For field pictures the height is doubled to that of the full frame, and the surface
        // height is then rounded up to a multiple of 16: a CropH of 540 becomes 1080 and Height
        // becomes 1088.
        if (m_bitstream.PicStruct == MFX_PICSTRUCT_FIELD_TFF || m_bitstream.PicStruct == MFX_PICSTRUCT_FIELD_BFF) {
            mfxFrameInfo& info = m_videoParams.mfx.FrameInfo;
            info.PicStruct = m_bitstream.PicStruct;
            info.CropH = mfxU16(info.CropH * 2);
            info.Height = mfxU16((info.CropH + 15) & ~15);
        }
        switch (params->rotation) {
        case 0:
            m_videoParams.mfx.Rotation = MFX_ROTATION_0;
            break;
        case 90:
            m_videoParams.mfx.Rotation = MFX_ROTATION_90;
            break;
        case 180:
            m_videoParams.mfx.Rotation = MFX_ROTATION_180;
            break;
        case 270:
            m_videoParams.mfx.Rotation = MFX_ROTATION_270;
            break;
        default:
            return MFX_ERR_UNSUPPORTED;
        }
    }
    if (status == MFX_WRN_PARTIAL_ACCELERATION)
        consolePrint("WARNING: partial acceleration\n");
    HWCODEC_CHECK(status);
    // The decoder must write to video memory because the pool's frames come from the VA allocator.
    m_videoParams.IOPattern = MFX_IOPATTERN_OUT_VIDEO_MEMORY;
    m_videoParams.AsyncDepth = params->asyncDepth;
    return MFX_ERR_NONE;
}

// The session has to know the VA display before the allocator is set up on it, and the display
// comes from the device, so the device is created first.
mfxStatus CDecodingPipeline::CreateFrameAllocator()
{
    HWCODEC_CHECK(CreateDevice());
    mfxHDL handle = nullptr;
    HWCODEC_CHECK(m_device->QueryHandle(MFX_HANDLE_VA_DISPLAY, &handle));
    HWCODEC_CHECK(MFXVideoCORE_SetHandle(m_session, MFX_HANDLE_VA_DISPLAY, handle));
    return SetUpVaAllocator(m_session, m_device.get(), &m_allocator, &m_allocatorParams);
}

mfxStatus CDecodingPipeline::CreateDevice()
{
    return CreatePipelineDevice(m_deviceFactory, m_session, m_workMode == 1 ? 1 : 0, &m_device);
}

mfxStatus CDecodingPipeline::PrepareSurfaces()
{
    if (!m_decoderCreated)
        return MFX_ERR_NULL_PTR;
    // The same structure is input and output, so the SDK's corrections take effect in the calls
    // that follow.
    HWCODEC_CHECK(MFXVideoDECODE_Query(m_session, &m_videoParams, &m_videoParams));
    mfxFrameAllocRequest request{};
    const mfxStatus status = MFXVideoDECODE_QueryIOSurf(m_session, &m_videoParams, &request);
    if (status == MFX_WRN_PARTIAL_ACCELERATION)
        consolePrint("WARNING: partial acceleration\n");
    HWCODEC_CHECK(status);
    if (request.NumFrameSuggested < m_videoParams.AsyncDepth)
        return MFX_ERR_MEMORY_ALLOC;
    const mfxU16 count = std::max<mfxU16>(request.NumFrameSuggested, 1);
    // Minimum and suggestion are made equal so that the request names a single count.
    request.NumFrameMin = request.NumFrameSuggested = count;
    HWCODEC_CHECK(m_allocator->Alloc(m_allocator->pthis, &request, &m_response));
    HWCODEC_CHECK(AllocateSurfaces(m_response.NumFrameActual));
    for (mfxU32 i = 0; i < m_response.NumFrameActual; ++i) {
        // Pool entry i and mids[i] belong together; the memory id is how the SDK and the allocator
        // find the video surface behind the entry.
        PoolSurface* surface = surfaceAt(i);
        surface->frame.Info = request.Info;
        surface->frame.Data.MemId = m_response.mids[i];
    }
    setFrameAccess(m_allocator.get());
    return MFX_ERR_NONE;
}

// Delivers at most one frame per call and goes round the loop again only when the decoder asks for
// another surface. Input that was not consumed stays in m_bitstream for the next call, and so do
// an unused work surface and the output record.
mfxStatus CDecodingPipeline::Run()
{
    mfxStatus status = m_reader->ReadFrame(&m_bitstream);
    while (status == MFX_ERR_NONE || status == MFX_ERR_MORE_SURFACE) {
        RecycleSurfaces();
        if (!m_workSurface)
            m_workSurface = TakeFreeSurface();
        // With no free surface the call ends before the decoder sees the input, so nothing is lost
        // and a later call can try again.
        if (!m_workSurface || m_videoParams.AsyncDepth == 0)
            return MFX_ERR_MORE_DATA;
        if (!m_outputRecord) {
            m_outputRecord = TakeOutputRecord();
            if (!m_outputRecord)
                return MFX_ERR_NOT_FOUND;
        }
        mfxFrameSurface1* output = nullptr;
        // Frames the decoder holds back leave first.
        status = MFXVideoDECODE_DecodeFrameAsync(m_session, nullptr, &m_workSurface->frame, &output,
                                                 &m_outputRecord->syncPoint);
        // Reached when no held frame came out, typically with MFX_ERR_MORE_DATA. If one did come
        // out, the bitstream is left untouched for the next call.
        if (status != MFX_ERR_NONE)
            status = MFXVideoDECODE_DecodeFrameAsync(m_session, &m_bitstream, &m_workSurface->frame, &output,
                                                     &m_outputRecord->syncPoint);
        // With these results the decoder may have taken the surface, so it joins the used ones and
        // the next round needs another. After other results it stays as the work surface.
        if (status == MFX_ERR_NONE || status == MFX_ERR_MORE_DATA || status == MFX_ERR_MORE_SURFACE) {
            AddUsedSurface(m_workSurface);
            m_workSurface = nullptr;
        }
        if (status == MFX_ERR_NONE) {
            // Bounded to about a frame interval: a frame that is not ready by then is dropped.
            status = MFXVideoCORE_SyncOperation(m_session, m_outputRecord->syncPoint, m_syncWaitMs);
            if (status == MFX_ERR_NONE && output) {
                PoolSurface* first = surfaceAt(0);
                PoolSurface* last = surfaceAt(surfaceCount() - 1);
                // The decoder returns a pointer to the frame inside a pool entry. The cast relies
                // on frame lying at the start of PoolSurface, and the range test on the pool being
                // one contiguous block. An output from elsewhere is rendered without a hold.
                auto* entry = reinterpret_cast<PoolSurface*>(output);
                std::shared_ptr<SurfaceHold> hold = entry >= first && entry <= last ? HoldSurface(entry) : nullptr;
                m_render->Render(output, m_allocator.get(), std::move(hold));
            }
            return status;
        }
        if (status != MFX_ERR_MORE_SURFACE)
            return status;
    }
    return status;
}

// Forgets the input not yet decoded but keeps the buffer; what waits in the reader is not touched.
void CDecodingPipeline::DiscardInput()
{
    m_bitstream.DataOffset = 0;
    m_bitstream.DataLength = 0;
}

// The session and its surfaces use the device's display, so they go before the reset. The
// allocator and the device object stay, and Init has to open a new session before Run can decode
// again.
mfxStatus CDecodingPipeline::ResetDevice()
{
    CloseSession();
    return m_device ? m_device->Reset() : MFX_ERR_NULL_PTR;
}

void CDecodingPipeline::ReleaseSurfaces()
{
    FreeSurfaces();
    // The pointer leads into the pool just freed, so it must not survive into the next Run.
    m_workSurface = nullptr;
    FreeOutputRecord(m_outputRecord);
    m_outputRecord = nullptr;
    if (m_allocator && m_response.mids)
        m_allocator->Free(m_allocator->pthis, &m_response);
}

void CDecodingPipeline::DeleteFrameAllocator()
{
    // The surfaces' access to the allocator is cut before it is destroyed. The parameters point at
    // the device without owning it, which is why the device is released last.
    setFrameAccess(nullptr);
    m_allocator.reset();
    m_allocatorParams.reset();
    m_device.reset();
}

void CDecodingPipeline::CloseSession()
{
    // The decoder is closed while its surfaces still exist, since it may be using them until then.
    // Clearing the flag and the session handle lets ResetDevice be followed by Close without
    // closing either twice.
    if (m_decoderCreated && m_session)
        MFXVideoDECODE_Close(m_session);
    m_decoderCreated = false;
    setFrameAccess(nullptr);
    ReleaseSurfaces();
    if (m_session)
        MFXClose(m_session);
    m_session = nullptr;
}

// The device goes last: the decoder, the surfaces and the session all use its display.
void CDecodingPipeline::Close()
{
    FreeBitstream(&m_bitstream);
    CloseSession();
    DeleteFrameAllocator();
}

} // namespace hwcodec
