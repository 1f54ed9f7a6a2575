/*
 * Answers the MFX calls from a script and logs what they were given, doing no real coding. Every
 * entry point holds the one lock while it runs; the codec ones check their pointers, take their
 * answer from g_script and leave their traces in g_record, both shared by the whole process. What
 * belongs to a single session (allocator table, decoder frame info, encoder frame count) sits in a
 * heap Session whose address is the mfxSession handle, made by MFXInit and deleted by MFXClose.
 * Decoding hands the work surface straight back as output, and encoding builds a small H.264 unit
 * by hand. The decoder's and encoder's Init must come before their frame calls, since they set the
 * session state those calls read.
 */
#include "tests/hwcodec/fakemfx/FakeMfx.h"

#include <mfxplugin.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

namespace fakemfx {

namespace {
// Owned through the opaque handle: MFXInit creates it, MFXClose deletes it, and sessionOf casts
// between the two. A handle used after its close points to freed memory.
struct Session {
    mfxIMPL implementation;
    // A copy of the caller's callback table, valid only once hasAllocator is set; its pthis still
    // points to the caller's object, which has to live as long as surfaces are encoded.
    mfxFrameAllocator allocator{};
    bool hasAllocator = false;
    // Set by the decoder's Init and copied onto every surface that comes out, so decoded frames
    // carry the size the caller initialised with rather than the script's.
    mfxFrameInfo decodeInfo{};
    // Zero means that the next frame is a key frame. Only a successfully written unit raises it.
    mfxU64 encodedFrames = 0;
};

// Overrides only the fields whose variable is set and leaves the rest of the script as it was.
// Text that is no number reads as 0 through atoi.
Script& scriptFromEnvironment(Script& script)
{
    if (const char* version = std::getenv("FAKEMFX_VERSION")) {
        const std::string text(version);
        const auto dot = text.find('.');
        // "1.6" gives major 1 and minor 6. With no dot, as in "2", substr takes the whole text as
        // the major number and the minor becomes 0.
        script.version.Major = mfxU16(std::atoi(text.substr(0, dot).c_str()));
        script.version.Minor = dot == std::string::npos ? 0 : mfxU16(std::atoi(text.substr(dot + 1).c_str()));
    }
    if (const char* status = std::getenv("FAKEMFX_INIT"))
        script.initStatus = mfxStatus(std::atoi(status));
    return script;
}

Script g_script;
Record g_record;
// Set once the environment has been read or a test has called reset, so that the variables are
// applied at most once and never over a test's own script.
bool g_scriptRead = false;
// Only its address is used, as a non-null sync point; the value is never read.
int g_syncToken = 0;

// Reads the environment on first use rather than at load, so the first caller of script() triggers
// it. The flag has no guard of its own and relies on the callers holding lock().
Script& current()
{
    if (!g_scriptRead) {
        scriptFromEnvironment(g_script);
        g_scriptRead = true;
    }
    return g_script;
}

Session* sessionOf(mfxSession session)
{
    return reinterpret_cast<Session*>(session);
}

// Looks for a NAL unit of the wanted type in the unread part of the bitstream. It matches the
// three-byte start code 0 0 1, which also finds the four-byte form because that one ends in the
// same three bytes. The type is the low five bits of the next byte: 0x67 & 0x1F is 7, a sequence
// parameter set.
bool holdsNal(const mfxBitstream* bitstream, int wanted)
{
    if (!bitstream || !bitstream->Data)
        return false;
    const mfxU8* data = bitstream->Data + bitstream->DataOffset;
    // The bound is written as i + 3 < DataLength because the length is unsigned: DataLength - 3
    // would wrap for data shorter than three bytes. Exactly four bytes give one comparison.
    for (mfxU32 i = 0; i + 3 < bitstream->DataLength; ++i) {
        if (data[i] == 0 && data[i + 1] == 0 && data[i + 2] == 1 && (data[i + 3] & 0x1F) == wanted)
            return true;
    }
    return false;
}

// Takes the next scripted result, one per call, and falls back to the given status once the queue
// is empty. A script of one failure therefore fails one call and lets the following ones through.
mfxStatus pop(std::deque<mfxStatus>& results, mfxStatus otherwise)
{
    if (results.empty())
        return otherwise;
    const mfxStatus status = results.front();
    results.pop_front();
    return status;
}
} // namespace

Script& script()
{
    return current();
}

Record& record()
{
    return g_record;
}

// Recursive because a thread already inside an entry point may take it again: the encoder calls
// the allocator's callbacks with the lock held, and note() locks too. As a function-local static
// it is built on first use, whatever the order of static initialisation.
std::recursive_mutex& lock()
{
    static std::recursive_mutex mutex;
    return mutex;
}

// Marks the environment as read, so a test that resets gets the plain defaults even when the
// variables are set. Sessions still open are left alone while openSessions restarts at 0, so close
// them first if the count matters.
void reset()
{
    g_script = Script();
    g_record = Record();
    g_scriptRead = true;
}

void note(const char* call)
{
    const std::lock_guard<std::recursive_mutex> guard(lock());
    g_record.calls.emplace_back(call);
}

} // namespace fakemfx

using namespace fakemfx;

extern "C" {

// The call and the requested implementation are recorded before anything can fail, so refused
// attempts show up as well; openSessions counts only the successes.
mfxStatus MFXInit(mfxIMPL implementation, mfxVersion*, mfxSession* session)
{
    const std::lock_guard<std::recursive_mutex> guard(fakemfx::lock());
    record().calls.emplace_back("MFXInit");
    record().initImplementations.push_back(implementation);
    if (!session)
        return MFX_ERR_NULL_PTR;
    *session = nullptr;
    // The caller's handle is already null here, so a scripted failure leaves it nothing to close.
    if (script().initStatus != MFX_ERR_NONE)
        return script().initStatus;
    *session = reinterpret_cast<mfxSession>(new Session{ implementation });
    ++record().openSessions;
    return MFX_ERR_NONE;
}

mfxStatus MFXClose(mfxSession session)
{
    const std::lock_guard<std::recursive_mutex> guard(fakemfx::lock());
    record().calls.emplace_back("MFXClose");
    // Counts every close, even one with a null session, while openSessions falls only for a real
    // one. A test can thus tell a surplus close from a missing one.
    ++record().closes;
    if (!session)
        return MFX_ERR_INVALID_HANDLE;
    delete sessionOf(session);
    --record().openSessions;
    return MFX_ERR_NONE;
}

// Reports the script's implementation and not the one asked for in MFXInit, which lets a test
// claim software where hardware was requested.
mfxStatus MFXQueryIMPL(mfxSession session, mfxIMPL* implementation)
{
    const std::lock_guard<std::recursive_mutex> guard(fakemfx::lock());
    if (!session || !implementation)
        return MFX_ERR_INVALID_HANDLE;
    *implementation = script().implementation;
    return MFX_ERR_NONE;
}

mfxStatus MFXQueryVersion(mfxSession session, mfxVersion* version)
{
    const std::lock_guard<std::recursive_mutex> guard(fakemfx::lock());
    if (!session || !version)
        return MFX_ERR_INVALID_HANDLE;
    // The version is written only on success; on a scripted failure the caller's value stays as it
    // was.
    if (script().queryVersionStatus != MFX_ERR_NONE)
        return script().queryVersionStatus;
    *version = script().version;
    return MFX_ERR_NONE;
}

mfxStatus MFXVideoCORE_SetHandle(mfxSession session, mfxHandleType type, mfxHDL handle)
{
    const std::lock_guard<std::recursive_mutex> guard(fakemfx::lock());
    if (!session)
        return MFX_ERR_INVALID_HANDLE;
    // Recorded before the null check, so a test can see that a null handle was passed even though
    // the call is refused.
    record().handleType = type;
    record().handle = handle;
    return handle ? MFX_ERR_NONE : MFX_ERR_NULL_PTR;
}

mfxStatus MFXVideoCORE_SetFrameAllocator(mfxSession session, mfxFrameAllocator* allocator)
{
    const std::lock_guard<std::recursive_mutex> guard(fakemfx::lock());
    if (!session || !allocator)
        return MFX_ERR_NULL_PTR;
    // Copies the table of callbacks, so the caller's struct may go away afterwards, but not the
    // object behind pthis.
    sessionOf(session)->allocator = *allocator;
    sessionOf(session)->hasAllocator = true;
    return MFX_ERR_NONE;
}

// Completes at once: the wait is recorded and never slept. Scripted results come off one per call,
// so a run of busy answers followed by success needs one queue entry for each busy answer.
mfxStatus MFXVideoCORE_SyncOperation(mfxSession session, mfxSyncPoint syncPoint, mfxU32 wait)
{
    const std::lock_guard<std::recursive_mutex> guard(fakemfx::lock());
    if (!session || !syncPoint)
        return MFX_ERR_NULL_PTR;
    record().syncWaits.push_back(wait);
    return pop(script().syncResults, MFX_ERR_NONE);
}

// ---------------------------------------------------------------- decode

mfxStatus MFXVideoDECODE_DecodeHeader(mfxSession session, mfxBitstream* bitstream, mfxVideoParam* params)
{
    const std::lock_guard<std::recursive_mutex> guard(fakemfx::lock());
    if (!session || !bitstream || !params)
        return MFX_ERR_NULL_PTR;
    // Without a sequence parameter set there is no header to report, so the caller has to bring
    // more data. The set is only looked for, not parsed: the sizes below come from the script.
    if (!holdsNal(bitstream, 7))
        return MFX_ERR_MORE_DATA;
    mfxFrameInfo& info = params->mfx.FrameInfo;
    info.FourCC = MFX_FOURCC_NV12;
    info.ChromaFormat = MFX_CHROMAFORMAT_YUV420;
    info.PicStruct = MFX_PICSTRUCT_PROGRESSIVE;
    // The coded size and the visible crop differ on purpose: by default 1088 rows are coded and
    // 1080 shown. DataOffset and DataLength are not touched, so the same bytes can go on to
    // DecodeFrameAsync.
    info.Width = script().width;
    info.Height = script().height;
    info.CropW = script().cropWidth;
    info.CropH = script().cropHeight;
    params->mfx.CodecId = MFX_CODEC_AVC;
    return MFX_ERR_NONE;
}

mfxStatus MFXVideoDECODE_Query(mfxSession session, mfxVideoParam* in, mfxVideoParam* out)
{
    const std::lock_guard<std::recursive_mutex> guard(fakemfx::lock());
    if (!session || !out)
        return MFX_ERR_NULL_PTR;
    // Accepts any parameters by echoing them. The caller may pass one struct as both input and
    // output, in which case there is nothing to copy.
    if (in && in != out)
        *out = *in;
    return MFX_ERR_NONE;
}

mfxStatus MFXVideoDECODE_QueryIOSurf(mfxSession session, mfxVideoParam* params, mfxFrameAllocRequest* request)
{
    const std::lock_guard<std::recursive_mutex> guard(fakemfx::lock());
    if (!session || !params || !request)
        return MFX_ERR_NULL_PTR;
    // Minimum and suggestion are the same number, so a test knows the size of the set whichever
    // one the caller follows.
    request->NumFrameMin = request->NumFrameSuggested = script().decodeSurfaces;
    request->Info = params->mfx.FrameInfo;
    request->Type = MFX_MEMTYPE_EXTERNAL_FRAME | MFX_MEMTYPE_FROM_DECODE | MFX_MEMTYPE_VIDEO_MEMORY_DECODER_TARGET;
    return MFX_ERR_NONE;
}

mfxStatus MFXVideoDECODE_Init(mfxSession session, mfxVideoParam* params)
{
    const std::lock_guard<std::recursive_mutex> guard(fakemfx::lock());
    record().calls.emplace_back("MFXVideoDECODE_Init");
    if (!session || !params)
        return MFX_ERR_NULL_PTR;
    // Counted before the scripted status is returned, so failed initialisations are included.
    ++record().decodeInits;
    sessionOf(session)->decodeInfo = params->mfx.FrameInfo;
    return script().decodeInitStatus;
}

mfxStatus MFXVideoDECODE_DecodeFrameAsync(mfxSession session, mfxBitstream* bitstream, mfxFrameSurface1* work,
                                          mfxFrameSurface1** output, mfxSyncPoint* syncPoint)
{
    const std::lock_guard<std::recursive_mutex> guard(fakemfx::lock());
    if (!session || !work || !output || !syncPoint)
        return MFX_ERR_NULL_PTR;
    // Nothing is held back in this decoder.
    if (!bitstream || bitstream->DataLength == 0)
        return MFX_ERR_MORE_DATA;
    // Taken only after the empty-input check, so calls without data use up no scripted result. A
    // forced status returns before the bitstream is consumed, and the caller can offer the same
    // bytes again.
    const mfxStatus forced = pop(script().decodeResults, MFX_ERR_NONE);
    if (forced != MFX_ERR_NONE)
        return forced;
    // A surface still in use cannot be decoded into. The data stays unconsumed, so the caller
    // retries with another surface.
    if (work->Data.Locked)
        return MFX_ERR_MORE_SURFACE;
    if (script().corruptFill) {
        // Four equal bytes in a row mark the frame as corrupt; std::search returns the end of the
        // range when they are absent. The refused bytes are neither consumed nor recorded, so
        // offering them again gives the same answer.
        const mfxU8 fill[4] = { script().corruptFill, script().corruptFill, script().corruptFill, script().corruptFill };
        const mfxU8* begin = bitstream->Data + bitstream->DataOffset;
        if (std::search(begin, begin + bitstream->DataLength, fill, fill + 4) != begin + bitstream->DataLength)
            return MFX_ERR_UNDEFINED_BEHAVIOR;
    }
    record().workSurfaces.push_back(work);
    // The bytes must be copied before the offset moves on below, since data is worked out from it.
    const mfxU8* data = bitstream->Data + bitstream->DataOffset;
    record().decodedFrames.emplace_back(data, data + bitstream->DataLength);
    record().decodedTimeStamps.push_back(bitstream->TimeStamp);
    // Takes everything in the bitstream as one frame: offset 10 with length 90 becomes offset 100
    // with length 0.
    bitstream->DataOffset += bitstream->DataLength;
    bitstream->DataLength = 0;
    // No pixels are written. The output is the caller's own work surface with the size and time
    // stamp filled in.
    work->Info = sessionOf(session)->decodeInfo;
    work->Data.TimeStamp = bitstream->TimeStamp;
    *output = work;
    *syncPoint = reinterpret_cast<mfxSyncPoint>(&g_syncToken);
    return MFX_ERR_NONE;
}

mfxStatus MFXVideoDECODE_Close(mfxSession session)
{
    const std::lock_guard<std::recursive_mutex> guard(fakemfx::lock());
    record().calls.emplace_back("MFXVideoDECODE_Close");
    return session ? MFX_ERR_NONE : MFX_ERR_INVALID_HANDLE;
}

// ---------------------------------------------------------------- encode

mfxStatus MFXVideoENCODE_QueryIOSurf(mfxSession session, mfxVideoParam* params, mfxFrameAllocRequest* request)
{
    const std::lock_guard<std::recursive_mutex> guard(fakemfx::lock());
    if (!session || !params || !request)
        return MFX_ERR_NULL_PTR;
    request->NumFrameMin = request->NumFrameSuggested = script().encodeSurfaces;
    request->Info = params->mfx.FrameInfo;
    request->Type = MFX_MEMTYPE_EXTERNAL_FRAME | MFX_MEMTYPE_FROM_ENCODE | MFX_MEMTYPE_VIDEO_MEMORY_DECODER_TARGET;
    return MFX_ERR_NONE;
}

mfxStatus MFXVideoENCODE_Init(mfxSession session, mfxVideoParam* params)
{
    const std::lock_guard<std::recursive_mutex> guard(fakemfx::lock());
    record().calls.emplace_back("MFXVideoENCODE_Init");
    if (!session || !params)
        return MFX_ERR_NULL_PTR;
    ++record().encodeInits;
    // A struct copy for GetVideoParam and the tests. ExtParam is nulled because its buffers belong
    // to the caller and may be gone by the time the record is read; NumExtParam keeps its count.
    record().encodeParams = *params;
    record().encodeParams.ExtParam = nullptr;
    record().hasCodingOption2 = false;
    for (mfxU16 i = 0; i < params->NumExtParam; ++i) {
        const mfxExtBuffer* buffer = params->ExtParam[i];
        // Each extension buffer starts with a common header, and its BufferId says which full
        // struct lies behind it. The first kind is copied whole; for the second only its presence
        // is noted.
        if (buffer->BufferId == MFX_EXTBUFF_CODING_OPTION)
            std::memcpy(&record().codingOption, buffer, sizeof(mfxExtCodingOption));
        if (buffer->BufferId == MFX_EXTBUFF_CODING_OPTION2)
            record().hasCodingOption2 = true;
    }
    // Makes the first frame after every Init a key frame.
    sessionOf(session)->encodedFrames = 0;
    return script().encodeInitStatus;
}

mfxStatus MFXVideoENCODE_GetVideoParam(mfxSession session, mfxVideoParam* params)
{
    const std::lock_guard<std::recursive_mutex> guard(fakemfx::lock());
    if (!session || !params)
        return MFX_ERR_NULL_PTR;
    params->mfx = record().encodeParams.mfx;
    params->IOPattern = record().encodeParams.IOPattern;
    params->AsyncDepth = record().encodeParams.AsyncDepth;
    // Written after the copy of mfx, which would otherwise overwrite it with the value from Init.
    // A test sets it to steer how large a bitstream buffer the caller is told to provide.
    params->mfx.BufferSizeInKB = script().bufferSizeInKB;
    return MFX_ERR_NONE;
}

mfxStatus MFXVideoENCODE_Reset(mfxSession session, mfxVideoParam* params)
{
    const std::lock_guard<std::recursive_mutex> guard(fakemfx::lock());
    if (!session || !params)
        return MFX_ERR_NULL_PTR;
    // Only the new rate is kept. The parameters from Init and the frame count stay, so
    // GetVideoParam still reports the old rate and no key frame follows from a reset.
    record().resetKbps.push_back(params->mfx.TargetKbps);
    return script().resetStatus;
}

mfxStatus MFXVideoENCODE_EncodeFrameAsync(mfxSession session, mfxEncodeCtrl* control, mfxFrameSurface1* surface,
                                          mfxBitstream* bitstream, mfxSyncPoint* syncPoint)
{
    const std::lock_guard<std::recursive_mutex> guard(fakemfx::lock());
    if (!session || !bitstream || !syncPoint)
        return MFX_ERR_NULL_PTR;
    // One entry per call that passes the pointer checks, even if a scripted status then refuses
    // the frame; 0 stands for a call without a control.
    record().requestedFrameTypes.push_back(control ? control->FrameType : 0);
    const mfxStatus forced = pop(script().encodeResults, MFX_ERR_NONE);
    if (forced != MFX_ERR_NONE)
        return forced;
    Session* state = sessionOf(session);
    // Nothing here lowers the count again, so a caller that waits for unlocked surfaces runs out
    // of them.
    if (surface && script().holdSurfaces)
        ++surface->Data.Locked;
    if (surface && state->hasAllocator) {
        mfxFrameData data{};
        mfxFrameAllocator& allocator = state->allocator;
        // Reads the picture through the caller's allocator, which shows what was really in the
        // surface at this moment. If the lock fails the picture is left out and encoding goes on.
        if (allocator.Lock(allocator.pthis, surface->Data.MemId, &data) == MFX_ERR_NONE) {
            // The pitch is split over two 16-bit fields: 2048 is low 2048 and high 0, while 65536
            // is low 0 and high 1.
            const mfxU32 pitch = (mfxU32(data.PitchHigh) << 16) | data.PitchLow;
            const mfxU16 width = surface->Info.CropW;
            const mfxU16 height = surface->Info.CropH;
            std::vector<mfxU8> picture;
            // Copies the visible width of each row and drops the padding up to the pitch. Luma has
            // height rows and the interleaved chroma half as many of the same width, so a 64x64
            // crop gives 4096 + 2048 = 6144 bytes.
            for (mfxU16 row = 0; row < height; ++row)
                picture.insert(picture.end(), data.Y + size_t(row) * pitch, data.Y + size_t(row) * pitch + width);
            for (mfxU16 row = 0; row < height / 2; ++row)
                picture.insert(picture.end(), data.UV + size_t(row) * pitch, data.UV + size_t(row) * pitch + width);
            record().encodedPictures.push_back(std::move(picture));
            allocator.Unlock(allocator.pthis, surface->Data.MemId, &data);
        }
    }
    const mfxU16 keyType = MFX_FRAMETYPE_I | MFX_FRAMETYPE_REF | MFX_FRAMETYPE_IDR;
    // A key frame comes first after Init or whenever the control asks for an IDR; no interval is
    // applied.
    const bool key = state->encodedFrames == 0 || (control && (control->FrameType & MFX_FRAMETYPE_IDR));
    std::vector<mfxU8> unit;
    if (!script().nextAccessUnit.empty()) {
        // The swap leaves the script's bytes empty, so they serve for one frame only. FrameType
        // below still follows key, whatever these bytes hold.
        unit.swap(script().nextAccessUnit);
    } else {
        // Parameter sets go ahead of key frames only. With the default script a key unit is 4 + 8
        // + 8 + 4 + 100 = 124 bytes and any other 4 + 100 = 104.
        if (key) {
            unit.insert(unit.end(), { 0, 0, 0, 1 });
            unit.insert(unit.end(), script().sequenceParameterSet.begin(), script().sequenceParameterSet.end());
            unit.insert(unit.end(), { 0, 0, 0, 1, 0x68, 0xce, 0x3c, 0x80 });
        }
        // The low five bits of the header byte give the slice type: 0x65 is 5, an IDR slice, and
        // 0x41 is 1, a non-IDR one. The 0xAB filling holds no zero bytes, so it cannot imitate a
        // start code.
        unit.insert(unit.end(), { 0, 0, 1, mfxU8(key ? 0x65 : 0x41) });
        unit.insert(unit.end(), script().payloadSize, mfxU8(0xAB));
    }
    // Compares with the room left behind data already in the buffer, as the unit is appended. On
    // refusal the frame count does not rise, so a first frame tried again is still a key frame.
    if (bitstream->MaxLength - bitstream->DataOffset - bitstream->DataLength < unit.size())
        return MFX_ERR_NOT_ENOUGH_BUFFER;
    std::memcpy(bitstream->Data + bitstream->DataOffset + bitstream->DataLength, unit.data(), unit.size());
    bitstream->DataLength += mfxU32(unit.size());
    bitstream->FrameType = key ? keyType : mfxU16(MFX_FRAMETYPE_P | MFX_FRAMETYPE_REF);
    ++state->encodedFrames;
    *syncPoint = reinterpret_cast<mfxSyncPoint>(&g_syncToken);
    return MFX_ERR_NONE;
}

mfxStatus MFXVideoENCODE_Close(mfxSession session)
{
    const std::lock_guard<std::recursive_mutex> guard(fakemfx::lock());
    record().calls.emplace_back("MFXVideoENCODE_Close");
    return session ? MFX_ERR_NONE : MFX_ERR_INVALID_HANDLE;
}

} // extern "C"

// The rest of what FFmpeg's libraries take from the dispatcher (they bind every symbol at load),
// so that the fake can stand in for the real one in a whole program. The codec does not use them.
extern "C" {
// Clears the handle before refusing, so the caller is not left with a stale one to use or close.
mfxStatus MFXInitEx(mfxInitParam, mfxSession* session)
{
    const std::lock_guard<std::recursive_mutex> guard(fakemfx::lock());
    if (session)
        *session = nullptr;
    return MFX_ERR_UNSUPPORTED;
}
mfxStatus MFXJoinSession(mfxSession, mfxSession)
{
    const std::lock_guard<std::recursive_mutex> guard(fakemfx::lock());
    return MFX_ERR_UNSUPPORTED;
}
mfxStatus MFXVideoCORE_GetHandle(mfxSession, mfxHandleType, mfxHDL*)
{
    const std::lock_guard<std::recursive_mutex> guard(fakemfx::lock());
    return MFX_ERR_UNSUPPORTED;
}
mfxStatus MFXVideoENCODE_Query(mfxSession, mfxVideoParam*, mfxVideoParam*)
{
    const std::lock_guard<std::recursive_mutex> guard(fakemfx::lock());
    return MFX_ERR_UNSUPPORTED;
}
mfxStatus MFXVideoUSER_Load(mfxSession, const mfxPluginUID*, mfxU32)
{
    const std::lock_guard<std::recursive_mutex> guard(fakemfx::lock());
    return MFX_ERR_UNSUPPORTED;
}
mfxStatus MFXVideoVPP_Init(mfxSession, mfxVideoParam*)
{
    const std::lock_guard<std::recursive_mutex> guard(fakemfx::lock());
    return MFX_ERR_UNSUPPORTED;
}
mfxStatus MFXVideoVPP_Close(mfxSession)
{
    const std::lock_guard<std::recursive_mutex> guard(fakemfx::lock());
    return MFX_ERR_UNSUPPORTED;
}
mfxStatus MFXVideoVPP_RunFrameVPPAsync(mfxSession, mfxFrameSurface1*, mfxFrameSurface1*, mfxExtVppAuxData*, mfxSyncPoint*)
{
    const std::lock_guard<std::recursive_mutex> guard(fakemfx::lock());
    return MFX_ERR_UNSUPPORTED;
}
} // extern "C"
