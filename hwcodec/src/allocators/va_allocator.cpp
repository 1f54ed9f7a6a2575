/*
 * Makes video memory surfaces for the Media SDK and gives it access to them through mids. Each mid
 * is the address of a FrameIdentity, which ties the SDK's handle pair to a surface id and the
 * format needed to lay out a lock. CreateFrameSet builds these records in one array, lock, unlock
 * and handle calls find their record from the mid alone, and ReleaseFrameSet takes the array down.
 * Setup has to supply the device before the first allocation.
 */
#include "hwcodec/src/allocators/va_allocator.h"

#include "hwcodec/src/va_device.h"

#include <va/va.h>

#include <new>
#include <vector>

namespace hwcodec {

namespace {
// One frame of a set: the pair the SDK sees, the surface its first member points at, and the
// device format of the set (what a lock lays out).
struct FrameIdentity {
    mfxHDLPair pair;
    mfxU32 surface;
    mfxU32 format;
};
// identityOf casts a mid straight back to its record, and ReleaseFrameSet frees the array through
// the first mid; both need the pair at offset 0.
static_assert(offsetof(FrameIdentity, pair) == 0, "a mid is the address of its pair");

FrameIdentity* identityOf(mfxMemId mid)
{
    return static_cast<FrameIdentity*>(mid);
}
} // namespace

VaFrameAllocator::VaFrameAllocator() = default;

VaFrameAllocator::~VaFrameAllocator()
{
    // Has to happen in this class: once the base destructor runs, virtual calls no longer reach
    // ReleaseFrameSet here.
    Shutdown();
}

mfxU32 VaFrameAllocator::deviceFormat(mfxU32 fourcc)
{
    switch (fourcc) {
    case MFX_FOURCC_NV12:
        return VA_FOURCC_NV12;
    case MFX_FOURCC_YV12:
        return VA_FOURCC_YV12;
    case MFX_FOURCC_YUY2:
        return VA_FOURCC_YUY2;
    case MFX_FOURCC_RGB4:
        return VA_FOURCC_BGRA;
    case MFX_FOURCC_A2RGB10:
        return VA_FOURCC_A2R10G10B10;
    default:
        // 24-bit RGB and palettes have no VA surfaces; P010 is not used by the pipelines.
        return 0;
    }
}

mfxStatus VaFrameAllocator::Setup(mfxAllocatorParams* params)
{
    // Null parameters or those of another allocator kind both come out of the cast as null and are
    // refused.
    auto* vaParams = dynamic_cast<VaAllocatorParams*>(params);
    if (!vaParams || !vaParams->device)
        return MFX_ERR_NOT_INITIALIZED;
    m_device = vaParams->device;
    m_surfaceUsage = vaParams->surfaceUsage;
    return MFX_ERR_NONE;
}

mfxStatus VaFrameAllocator::Shutdown()
{
    return BaseFrameAllocator::Shutdown();
}

mfxStatus VaFrameAllocator::CheckRequest(mfxFrameAllocRequest* request)
{
    if (!request)
        return MFX_ERR_NULL_PTR;
    const bool component = request->Type & 0x0F00;
    const bool videoMemory = request->Type & (MFX_MEMTYPE_VIDEO_MEMORY_DECODER_TARGET | MFX_MEMTYPE_VIDEO_MEMORY_PROCESSOR_TARGET);
    // Both conditions must hold: a video memory type with none of the 0x0F00 bits is refused, and
    // so are those bits without video memory.
    return component && videoMemory ? MFX_ERR_NONE : MFX_ERR_UNSUPPORTED;
}

mfxStatus VaFrameAllocator::CreateFrameSet(mfxFrameAllocRequest* request, mfxFrameAllocResponse* response)
{
    if (!request || !response)
        return MFX_ERR_NULL_PTR;
    const mfxU16 count = request->NumFrameSuggested;
    if (count == 0)
        return MFX_ERR_UNKNOWN;
    const mfxU32 format = deviceFormat(request->Info.FourCC);
    if (!format)
        return MFX_ERR_UNSUPPORTED;
    if (!(request->Type & (MFX_MEMTYPE_VIDEO_MEMORY_DECODER_TARGET | MFX_MEMTYPE_VIDEO_MEMORY_PROCESSOR_TARGET)))
        return MFX_ERR_UNSUPPORTED;
    if (!m_device)
        return MFX_ERR_MEMORY_ALLOC;

    auto* frames = new (std::nothrow) FrameIdentity[count]();
    auto* mids = new (std::nothrow) mfxMemId[count]();
    // Either array may be the one that failed; deleting a null pointer does nothing, so both are
    // simply deleted.
    if (!frames || !mids) {
        delete[] frames;
        delete[] mids;
        return MFX_ERR_MEMORY_ALLOC;
    }
    std::vector<mfxU32> surfaces(count);
    if (m_device->CreateSurfaces(format, request->Info.Width, request->Info.Height, m_surfaceUsage, count,
                                 surfaces.data())
        != MFX_ERR_NONE) {
        delete[] frames;
        delete[] mids;
        response->mids = nullptr;
        return MFX_ERR_MEMORY_ALLOC;
    }
    for (mfxU16 i = 0; i < count; ++i) {
        frames[i].surface = surfaces[i];
        frames[i].format = format;
        // Points into the record itself, so the array must not be moved or copied while the set is
        // alive.
        frames[i].pair.first = &frames[i].surface;
        mids[i] = &frames[i].pair;
    }
    response->mids = mids;
    response->NumFrameActual = count;
    return MFX_ERR_NONE;
}

mfxStatus VaFrameAllocator::ReleaseFrameSet(mfxFrameAllocResponse* response)
{
    if (!response)
        return MFX_ERR_NULL_PTR;
    if (response->mids) {
        // The ids are gathered first because they live in the records deleted below.
        std::vector<mfxU32> surfaces;
        for (mfxU16 i = 0; i < response->NumFrameActual; ++i) {
            if (response->mids[i] && identityOf(response->mids[i])->pair.first)
                surfaces.push_back(identityOf(response->mids[i])->surface);
        }
        if (m_device && !surfaces.empty())
            m_device->DestroySurfaces(surfaces.data(), mfxU32(surfaces.size()));
        // The first mid is the start of the array made in CreateFrameSet, so this one delete frees
        // the records of the whole set.
        delete[] identityOf(response->mids[0]);
        response->mids[0] = nullptr;
        delete[] response->mids;
        // A second release of the same response finds null here and does nothing.
        response->mids = nullptr;
    }
    return MFX_ERR_NONE;
}

mfxStatus VaFrameAllocator::LockFrameData(mfxMemId mid, mfxFrameData* data)
{
    if (!data || !mid)
        return MFX_ERR_NULL_PTR;
    FrameIdentity* frame = identityOf(mid);
    if (!frame->pair.first)
        return MFX_ERR_INVALID_HANDLE;
    if (!m_device)
        return MFX_ERR_LOCK_MEMORY;
    SurfaceMapping mapping;
    if (m_device->MapSurface(frame->surface, mapping) != MFX_ERR_NONE)
        return MFX_ERR_LOCK_MEMORY;

    mfxU8* const base = mapping.base;
    const size_t pitch = mapping.pitch;
    const size_t plane = size_t(mapping.planeHeight) * pitch;
    // The SDK splits the pitch into two 16-bit halves: 0x10040 is stored as high 1 and low 0x40,
    // and SurfaceHold::readNV12 joins them again.
    data->PitchHigh = mfxU16(mapping.pitch >> 16);
    data->PitchLow = mfxU16(mapping.pitch & 0xFFFF);
    switch (frame->format) {
    case VA_FOURCC_NV12:
        data->Y = base;
        // Interleaved chroma follows the luma plane. With pitch 64 and plane height 48, U is at
        // 3072 and V one byte on. U shares its storage with the UV member that readNV12 reads.
        data->U = base + plane;
        data->V = data->U + 1;
        break;
    case VA_FOURCC_YV12:
        data->Y = base;
        data->V = base + plane;
        // V comes before U, and each has half the pitch and half the rows, a quarter of the luma.
        // For a luma plane of 3072 bytes, V is at 3072 and U at 3840.
        data->U = data->V + plane / 4;
        break;
    case VA_FOURCC_YUY2:
        // Packed pixels repeat as Y, U, Y, V, so all three pointers start within the first four
        // bytes.
        data->Y = base;
        data->U = base + 1;
        data->V = base + 3;
        break;
    case VA_FOURCC_BGRA:
    case VA_FOURCC_A2R10G10B10:
        data->R = base + 2;
        data->G = base + 1;
        data->B = base;
        data->A = base + 3;
        break;
    default:
        // The surface is already mapped at this point, and a caller that sees a failed lock will
        // not unlock it.
        m_device->UnmapSurface(frame->surface);
        return MFX_ERR_LOCK_MEMORY;
    }
    return MFX_ERR_NONE;
}

mfxStatus VaFrameAllocator::UnlockFrameData(mfxMemId mid, mfxFrameData* data)
{
    if (!mid)
        return MFX_ERR_NULL_PTR;
    FrameIdentity* frame = identityOf(mid);
    if (!frame->pair.first)
        return MFX_ERR_INVALID_HANDLE;
    if (m_device)
        m_device->UnmapSurface(frame->surface);
    // The pointers die with the mapping, so they are cleared; a caller may also pass null and have
    // just the surface unmapped.
    if (data) {
        data->PitchHigh = 0;
        data->PitchLow = 0;
        data->Y = nullptr;
        data->U = nullptr;
        data->V = nullptr;
    }
    return MFX_ERR_NONE;
}

mfxStatus VaFrameAllocator::GetFrameHandle(mfxMemId mid, mfxHDL* handle)
{
    if (!mid || !handle)
        return MFX_ERR_NULL_PTR;
    *handle = identityOf(mid)->pair.first;
    return MFX_ERR_NONE;
}

} // namespace hwcodec
