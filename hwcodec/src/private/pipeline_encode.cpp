/*
 * Carries pushed pictures from the reader through a Media SDK session to the render callback, with
 * one output bitstream reused from run to run. Init must succeed before Run: it opens the session,
 * then sets up device, allocator, parameters, surfaces and encoder in that order. A run first
 * settles a frame left in m_pending, then applies a new bitrate, loads a surface, submits it and
 * waits for the result. Flags on the reader carry requests: new rates come in through them, and
 * key-frame demands are raised and cleared here. Teardown ends the session before the allocator
 * and the device.
 */
#include "hwcodec/src/private/pipeline_encode.h"

#include "hwcodec/src/CodecConsole.h"
#include "hwcodec/src/private/buffered_readers.h"
#include "hwcodec/src/private/pipeline_session.h"
#include "hwcodec/src/sample_utils.h"

#include <algorithm>
#include <cstring>

namespace hwcodec {

namespace {
constexpr char kSourceName[] = "src/private/pipeline_encode";
constexpr double kDefaultFrameRate = 15;
constexpr int kShortestWaitMs = 10;
// The three bits together mark an IDR frame, where a decoder can start afresh. The same mask asks
// for one and recognises one in the output.
constexpr mfxU16 kKeyFrameType = MFX_FRAMETYPE_I | MFX_FRAMETYPE_REF | MFX_FRAMETYPE_IDR;

// Adding alignment - 1 and clearing the low bits rounds up, which works for powers of two only:
// 1080 with 16 gives 1095, then 1088.
mfxU16 alignUp(mfxU16 value, mfxU16 alignment)
{
    return mfxU16((value + alignment - 1) & ~(alignment - 1));
}
} // namespace

CEncodingPipeline::CEncodingPipeline(IEncodeRender* render, CBufferedYUVReader* reader, DeviceFactory deviceFactory,
                                     WaitClock& clock)
    : m_reader(reader)
    , m_render(render)
    , m_deviceFactory(std::move(deviceFactory))
    , m_clock(clock)
{
    // The SDK recognises an extension buffer by the id and size in its header, so both must be set
    // before a parameter list points to it.
    m_resetOption.Header.BufferId = MFX_EXTBUFF_ENCODER_RESET_OPTION;
    m_resetOption.Header.BufferSz = sizeof(m_resetOption);
    m_codingOption.Header.BufferId = MFX_EXTBUFF_CODING_OPTION;
    m_codingOption.Header.BufferSz = sizeof(m_codingOption);
    m_codingOption2.Header.BufferId = MFX_EXTBUFF_CODING_OPTION2;
    m_codingOption2.Header.BufferSz = sizeof(m_codingOption2);
}

CEncodingPipeline::~CEncodingPipeline()
{
    // Inside a destructor the virtual call runs this class's Close, not an override; a derived
    // class must release its own things itself.
    Close();
}

mfxStatus CEncodingPipeline::Init(const EncodeParams* params)
{
    if (!params)
        return MFX_ERR_NULL_PTR;
    HWCODEC_CHECK(m_reader->Init(params->colorFormat, params->numViews));

    // Its failures are reported where they happen (none for a missing hardware implementation).
    const mfxStatus opened = OpenPipelineSession(params->useHWLib, "Encoded", &m_session, &m_version);
    if (opened != MFX_ERR_NONE)
        return opened;

    m_memType = params->memType;
    HWCODEC_CHECK(CreateFrameAllocator());
    SetEncoderParams(params);
    // Set before the encoder is really initialised, because PrepareSurfaces refuses to work
    // without it. If a later step fails, closing the session therefore closes the encoder too.
    m_encoderCreated = true;
    HWCODEC_CHECK(PrepareSurfaces());

    const mfxStatus status = MFXVideoENCODE_Init(m_session, &m_params);
    if (status != MFX_ERR_NONE)
        consolePrint("Encoder init status: %d\n", int(status));
    if (status == MFX_WRN_PARTIAL_ACCELERATION)
        consolePrint("WARNING: partial acceleration\n");
    HWCODEC_CHECK(status);

    // What the encoder settled on may differ from what was asked, so it is read back. Its buffer
    // size then sizes the output: 500 gives 500 * 1000 = 500000 bytes.
    std::memset(&m_encoderParams, 0, sizeof(m_encoderParams));
    HWCODEC_CHECK(MFXVideoENCODE_GetVideoParam(m_session, &m_encoderParams));
    FreeBitstream(&m_output);
    InitBitstream(&m_output, mfxU32(m_encoderParams.mfx.BufferSizeInKB) * 1000);

    const double frameRate = params->frameRate > 0 ? params->frameRate : kDefaultFrameRate;
    // The frame interval rounded to whole milliseconds, but at least 10: 15 frames per second give
    // 67, 30 give 33, and 120 would give 8 and so wait 10.
    m_frameWaitMs = std::max(kShortestWaitMs, int(1000 / frameRate + 0.5));
    return MFX_ERR_NONE;
}

// Fills m_params for the surface query and the encoder's init. It reads m_version, so the session
// must be open by then.
mfxStatus CEncodingPipeline::SetEncoderParams(const EncodeParams* params)
{
    m_bitrate = params->bitrate;
    mfxInfoMFX& mfx = m_params.mfx;
    mfx.CodecId = params->codecId;
    mfx.CodecProfile = MFX_PROFILE_AVC_HIGH;
    mfx.CodecLevel = MFX_LEVEL_AVC_4;
    mfx.TargetUsage = params->targetUsage;
    mfx.RateControlMethod = params->rateControlMethod;
    mfx.TargetKbps = params->bitrate;
    mfx.MaxKbps = params->bitrate;
    mfx.EncodedOrder = 0;
    // At 15 frames per second 3000 frames last 200 seconds, so in between key frames come on
    // request. A reference distance of 1 means no B-frames and no reordering delay; with
    // IdrInterval 0 an I-frame of the GOP is an IDR frame.
    mfx.GopPicSize = 3000;
    mfx.GopRefDist = 1;
    mfx.GopOptFlag = MFX_GOP_CLOSED;
    mfx.IdrInterval = 0;
    mfx.NumSlice = 1;
    mfx.NumRefFrame = 1;

    mfxFrameInfo& info = mfx.FrameInfo;
    info.FourCC = MFX_FOURCC_NV12;
    info.ChromaFormat = MFX_CHROMAFORMAT_YUV420;
    info.PicStruct = params->picStruct;
    // H.264 codes whole 16x16 macroblocks, and interlaced pictures need the height in pairs of
    // them: 720 lines stay 720 when progressive and become 736 otherwise. The crop fields keep the
    // true size, so the padding is not shown.
    info.Width = alignUp(params->dstWidth, 16);
    info.Height = alignUp(params->dstHeight, params->picStruct == MFX_PICSTRUCT_PROGRESSIVE ? 16 : 32);
    info.CropX = 0;
    info.CropY = 0;
    info.CropW = params->dstWidth;
    info.CropH = params->dstHeight;
    info.FrameRateExtN = 15;
    info.FrameRateExtD = 1;

    m_params.IOPattern = MFX_IOPATTERN_IN_VIDEO_MEMORY;
    m_params.AsyncDepth = params->asyncDepth;

    // With a single buffered frame the far end's decoder need not hold pictures back for
    // reordering.
    m_codingOption.MaxDecFrameBuffering = 1;
    m_codingOption.AUDelimiter = MFX_CODINGOPTION_OFF;
    m_codingOption.PicTimingSEI = MFX_CODINGOPTION_OFF;
    m_codingOption.RecoveryPointSEI = MFX_CODINGOPTION_ON;
    if (versionAtLeast(m_version, 1, 3))
        m_codingOption.NalHrdConformance = MFX_CODINGOPTION_OFF;
    // The list and both buffers are members because m_params goes on pointing at them after this
    // method returns.
    m_extensions[0] = &m_codingOption2.Header;
    m_extensions[1] = &m_codingOption.Header;
    m_params.ExtParam = m_extensions;
    m_params.NumExtParam = 2;
    return MFX_ERR_NONE;
}

// The device comes first, as its display is what the session and the allocator work on. A hardware
// session is given that display before any surface is requested.
mfxStatus CEncodingPipeline::CreateFrameAllocator()
{
    HWCODEC_CHECK(CreateDevice());
    mfxHDL handle = nullptr;
    HWCODEC_CHECK(m_device->QueryHandle(MFX_HANDLE_VA_DISPLAY, &handle));
    mfxIMPL implementation = MFX_IMPL_SOFTWARE;
    MFXQueryIMPL(m_session, &implementation);
    if (implementation != MFX_IMPL_SOFTWARE)
        HWCODEC_CHECK(MFXVideoCORE_SetHandle(m_session, MFX_HANDLE_VA_DISPLAY, handle));
    // Frames are loaded through the allocator's own mapping of its surfaces.
    m_externalAlloc = true;
    return SetUpVaAllocator(m_session, m_device.get(), &m_allocator, &m_allocatorParams);
}

mfxStatus CEncodingPipeline::CreateDevice()
{
    return CreatePipelineDevice(m_deviceFactory, m_session, 0, &m_device);
}

// Asks the encoder how many input surfaces it wants and has them allocated, with one m_surfaces
// entry per memory id. The SDK is later handed pointers to these entries, so the vector must not
// change size while the encoder is open.
mfxStatus CEncodingPipeline::PrepareSurfaces()
{
    if (!m_encoderCreated)
        return MFX_ERR_NOT_INITIALIZED;
    mfxFrameAllocRequest request{};
    HWCODEC_CHECK(MFXVideoENCODE_QueryIOSurf(m_session, &m_params, &request));
    if (request.NumFrameSuggested < m_params.AsyncDepth)
        return MFX_ERR_MEMORY_ALLOC;
    request.NumFrameMin = request.NumFrameSuggested;
    request.Info = m_params.mfx.FrameInfo;
    HWCODEC_CHECK(m_allocator->Alloc(m_allocator->pthis, &request, &m_response));
    m_surfaces.assign(m_response.NumFrameActual, mfxFrameSurface1{});
    for (mfxU16 i = 0; i < m_response.NumFrameActual; ++i) {
        m_surfaces[i].Info = m_params.mfx.FrameInfo;
        m_surfaces[i].Data.MemId = m_response.mids[i];
    }
    return MFX_ERR_NONE;
}

// Starts from the encoder's present settings and changes only the two rates. Run calls it after
// finishPending, so no timed-out frame is in flight during the reset. The SDK's rate fields have
// 16 bits, so m_bitrate must not exceed 65535.
mfxStatus CEncodingPipeline::ApplyBitrateChange()
{
    mfxVideoParam params{};
    MFXVideoENCODE_GetVideoParam(m_session, &params);
    params.mfx.TargetKbps = mfxU16(m_bitrate);
    params.mfx.MaxKbps = mfxU16(m_bitrate);
    // Clearing the buffer wipes its header as well, hence the id and size again.
    std::memset(&m_resetOption, 0, sizeof(m_resetOption));
    m_resetOption.Header.BufferId = MFX_EXTBUFF_ENCODER_RESET_OPTION;
    m_resetOption.Header.BufferSz = sizeof(m_resetOption);
    // Off keeps the present sequence going, so a new rate does not cost a key frame.
    m_resetOption.StartNewSequence = MFX_CODINGOPTION_OFF;
    m_resetExtensions[0] = &m_resetOption.Header;
    params.ExtParam = m_resetExtensions;
    params.NumExtParam = 1;
    return MFXVideoENCODE_Reset(m_session, &params);
}

bool CEncodingPipeline::finishPending()
{
    if (!m_pending)
        return true;
    // Any other result, an error included, ends the wait. The late bytes are then cleared, so that
    // they do not end up in front of the next picture's.
    if (MFXVideoCORE_SyncOperation(m_session, m_pending, mfxU32(m_frameWaitMs)) == MFX_WRN_IN_EXECUTION)
        return false;
    m_pending = nullptr;
    m_output.DataLength = 0;
    m_output.DataOffset = 0;
    return true;
}

// Locking puts the surface's plane addresses into surface->Data, through which the reader writes
// the picture. A key-frame request reaches the encoder through control, which otherwise leaves the
// frame type to it.
mfxStatus CEncodingPipeline::LoadFrame(mfxFrameSurface1* surface, mfxEncodeCtrl& control)
{
    if (m_externalAlloc) {
        const mfxStatus locked = m_allocator->Lock(m_allocator->pthis, surface->Data.MemId, &surface->Data);
        if (locked != MFX_ERR_NONE) {
            // The frame cannot be encoded: it goes, so that the next run takes the next picture
            // and not this one under a later time stamp.
            m_reader->DropFrame();
            return locked;
        }
    }
    surface->Info.FrameId.ViewId = 0;
    bool keyFrame = false;
    const mfxStatus loaded = m_reader->LoadFrame(surface, keyFrame);
    if (keyFrame) {
        consolePrint("Forcing keyFrame\n");
        control.FrameType = kKeyFrameType;
    }
    if (m_externalAlloc) {
        // Unlocked even after a failed load, or the surface would stay mapped; the load's own
        // error takes precedence over the unlock's.
        const mfxStatus unlocked = m_allocator->Unlock(m_allocator->pthis, surface->Data.MemId, &surface->Data);
        if (loaded != MFX_ERR_NONE)
            return loaded;
        return unlocked;
    }
    return loaded;
}

// Swaps in a buffer of the size the encoder reports now. The old data is not kept: Run gives up
// the frame that did not fit, and the next run meets the new buffer.
mfxStatus CEncodingPipeline::ReplaceOutputStorage()
{
    FreeBitstream(&m_output);
    std::memset(&m_encoderParams, 0, sizeof(m_encoderParams));
    HWCODEC_CHECK(MFXVideoENCODE_GetVideoParam(m_session, &m_encoderParams));
    if (m_encoderParams.mfx.BufferSizeInKB == 0)
        printReturnOnError(MFX_ERR_NOT_INITIALIZED, kSourceName, __LINE__);
    else
        InitBitstream(&m_output, mfxU32(m_encoderParams.mfx.BufferSizeInKB) * 1000);
    return MFX_ERR_NONE;
}

mfxStatus CEncodingPipeline::Run()
{
    if (!m_encoderCreated)
        return MFX_ERR_NOT_INITIALIZED;
    mfxEncodeCtrl control{};
    mfxSyncPoint syncPoint = nullptr;

    if (!finishPending()) {
        // The frame before is still being encoded: this one is dropped, not queued behind it.
        m_reader->DropFrame();
        return MFX_WRN_IN_EXECUTION;
    }
    // The encoder reset option exists since API 1.7; an older runtime keeps its first bitrate. The
    // flag is cleared before use, so a request is tried once, and a rate of 0 changes nothing.
    if (versionAtLeast(m_version, 1, 7)) {
        const bool changed = m_reader->m_ratesChanged;
        m_reader->m_ratesChanged = false;
        if (changed && m_reader->m_bitrate > 0) {
            m_bitrate = m_reader->m_bitrate;
            const mfxStatus reset = ApplyBitrateChange();
            if (reset != MFX_ERR_NONE)
                consolePrint("Encoder Reset result: %d\n", int(reset));
        }
    }

    const mfxU16 index = WaitForFreeSurface(m_surfaces.data(), mfxU16(m_surfaces.size()), m_frameWaitMs, m_clock);
    if (index == kNoFreeSurface) {
        printReturnOnError(MFX_ERR_MEMORY_ALLOC, kSourceName, __LINE__);
        m_reader->DropFrame();
        return MFX_ERR_MEMORY_ALLOC;
    }
    mfxFrameSurface1* surface = &m_surfaces[index];
    const mfxStatus loaded = LoadFrame(surface, control);
    if (loaded != MFX_ERR_NONE)
        return loaded;

    // This deadline covers the submit loop alone. The waits for an earlier frame, for a surface
    // and for the result each have their own m_frameWaitMs, so at 67 ms a run can last about four
    // times that.
    const int64_t deadline = m_clock.nowMs() + m_frameWaitMs;
    mfxStatus status;
    for (;;) {
        status = MFXVideoENCODE_EncodeFrameAsync(m_session, &control, surface, &m_output, &syncPoint);
        if (status > MFX_ERR_NONE) {
            // A warning with a sync point means the frame was accepted and its output will come.
            // Without one it was not taken, and the same surface is offered again until the
            // deadline.
            if (syncPoint)
                break;
            if (m_clock.nowMs() >= deadline)
                return status;
            if (status == MFX_WRN_DEVICE_BUSY)
                m_clock.sleepMs(1);
            continue;
        }
        if (status == MFX_ERR_NONE || status == MFX_ERR_MORE_BITSTREAM)
            break;
        if (status == MFX_ERR_NOT_ENOUGH_BUFFER) {
            HWCODEC_CHECK(ReplaceOutputStorage());
            printReturnOnError(MFX_ERR_NOT_ENOUGH_BUFFER, kSourceName, __LINE__);
            return MFX_ERR_NOT_ENOUGH_BUFFER;
        }
        return status;
    }

    status = MFXVideoCORE_SyncOperation(m_session, syncPoint, mfxU32(m_frameWaitMs));
    if (status == MFX_WRN_IN_EXECUTION) {
        // Not ready within a frame interval: the frame is dropped, and the next run waits for it
        // to leave the output before it encodes again. The far end misses a reference with it,
        // so the next frame is a key frame.
        m_pending = syncPoint;
        m_reader->m_keyFrameRequest = true;
        return status;
    }
    if (status != MFX_ERR_NONE)
        return status;

    EncodedBitstream encoded;
    encoded.data = m_output.Data + m_output.DataOffset;
    encoded.length = m_output.DataLength;
    // All three bits must match, so an I-frame that is not IDR leaves the request standing.
    encoded.keyFrame = (m_output.FrameType & kKeyFrameType) == kKeyFrameType;
    if (encoded.keyFrame)
        m_reader->m_keyFrameRequest = false;
    // The callback gets a pointer into m_output, which later runs overwrite, so the bytes must be
    // used or copied before Render returns.
    m_render->Render(encoded);
    m_output.DataLength = 0;
    m_output.DataOffset = 0;
    return MFX_ERR_NONE;
}

// Gives MFX_ERR_NULL_PTR when there is no device, as before Init or after Close.
mfxStatus CEncodingPipeline::ResetDevice()
{
    CloseSession();
    return m_device ? m_device->Reset() : MFX_ERR_NULL_PTR;
}

void CEncodingPipeline::ReleaseSurfaces()
{
    m_surfaces.clear();
    if (m_allocator && m_response.mids)
        m_allocator->Free(m_allocator->pthis, &m_response);
}

void CEncodingPipeline::DeleteDevice()
{
    m_device.reset();
}

void CEncodingPipeline::DeleteFrameAllocator()
{
    // The allocator's parameters hold a plain pointer to the device, so both go before it.
    m_allocator.reset();
    m_allocatorParams.reset();
    DeleteDevice();
}

void CEncodingPipeline::CloseSession()
{
    // The encoder has to let go of the surfaces before they are freed, and it can only be closed
    // while its session is open. A sync point means nothing outside its session, so m_pending is
    // dropped too.
    if (m_encoderCreated && m_session)
        MFXVideoENCODE_Close(m_session);
    m_encoderCreated = false;
    m_pending = nullptr;
    ReleaseSurfaces();
    if (m_session)
        MFXClose(m_session);
    m_session = nullptr;
}

// The device goes last: the encoder, the surfaces and the session all use its display.
void CEncodingPipeline::Close()
{
    CloseSession();
    DeleteFrameAllocator();
    FreeBitstream(&m_output);
}

} // namespace hwcodec
