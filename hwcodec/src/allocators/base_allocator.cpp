/*
 * Routes the Media SDK's C callbacks to virtual methods and keeps the book of the frame sets
 * handed out. A request passes the derived class's CheckRequest, then either joins an existing
 * external decoder set or has CreateFrameSet make a new one. FreeFrameSet finds the set again and
 * calls ReleaseFrameSet once its last user is gone. The lists take no lock, so calls that change
 * them must not overlap.
 */
#include "hwcodec/src/allocators/base_allocator.h"

#include <cstring>

namespace hwcodec {

MFXFrameAllocator::MFXFrameAllocator()
{
    std::memset(reserved, 0, sizeof(reserved));
    // The callbacks get this pointer back as a void pointer and cast it to MFXFrameAllocator, so
    // it has to be stored as exactly that type.
    pthis = this;
    Alloc = Alloc_;
    Lock = Lock_;
    Unlock = Unlock_;
    GetHDL = GetHDL_;
    Free = Free_;
}

MFXFrameAllocator::~MFXFrameAllocator() = default;

mfxStatus MFXFrameAllocator::Alloc_(mfxHDL pthis, mfxFrameAllocRequest* request, mfxFrameAllocResponse* response)
{
    return pthis ? static_cast<MFXFrameAllocator*>(pthis)->AllocateFrames(request, response) : MFX_ERR_MEMORY_ALLOC;
}

mfxStatus MFXFrameAllocator::Lock_(mfxHDL pthis, mfxMemId mid, mfxFrameData* data)
{
    return pthis ? static_cast<MFXFrameAllocator*>(pthis)->LockFrameData(mid, data) : MFX_ERR_MEMORY_ALLOC;
}

mfxStatus MFXFrameAllocator::Unlock_(mfxHDL pthis, mfxMemId mid, mfxFrameData* data)
{
    return pthis ? static_cast<MFXFrameAllocator*>(pthis)->UnlockFrameData(mid, data) : MFX_ERR_MEMORY_ALLOC;
}

mfxStatus MFXFrameAllocator::GetHDL_(mfxHDL pthis, mfxMemId mid, mfxHDL* handle)
{
    return pthis ? static_cast<MFXFrameAllocator*>(pthis)->GetFrameHandle(mid, handle) : MFX_ERR_MEMORY_ALLOC;
}

mfxStatus MFXFrameAllocator::Free_(mfxHDL pthis, mfxFrameAllocResponse* response)
{
    return pthis ? static_cast<MFXFrameAllocator*>(pthis)->FreeFrameSet(response) : MFX_ERR_MEMORY_ALLOC;
}

BaseFrameAllocator::BaseFrameAllocator() = default;
BaseFrameAllocator::~BaseFrameAllocator() = default;

bool BaseFrameAllocator::sameSet(const mfxFrameAllocResponse& a, const mfxFrameAllocResponse& b)
{
    // Copies of a response share one mids array, so the first mid identifies the set. A response
    // whose mids pointer is null matches nothing.
    return a.mids && b.mids && a.mids[0] == b.mids[0] && a.NumFrameActual == b.NumFrameActual;
}

mfxU32 BaseFrameAllocator::sharedReferences(mfxU16 cropWidth, mfxU16 cropHeight) const
{
    for (const SharedResponse& shared : m_sharedSets) {
        if (shared.cropWidth == cropWidth && shared.cropHeight == cropHeight)
            return shared.references;
    }
    return 0;
}

mfxStatus BaseFrameAllocator::AllocateFrames(mfxFrameAllocRequest* request, mfxFrameAllocResponse* response)
{
    if (!request || !response || request->NumFrameSuggested == 0)
        return MFX_ERR_MEMORY_ALLOC;
    if (CheckRequest(request) != MFX_ERR_NONE)
        return MFX_ERR_UNSUPPORTED;

    const bool externalDecoderSet = (request->Type & MFX_MEMTYPE_EXTERNAL_FRAME) && (request->Type & MFX_MEMTYPE_FROM_DECODE);
    if (externalDecoderSet) {
        for (SharedResponse& shared : m_sharedSets) {
            if (shared.cropWidth == request->Info.CropW && shared.cropHeight == request->Info.CropH) {
                // A shared set cannot grow. If the first request made 12 frames for a crop size, a
                // later one for 10 gets the same 12 and raises the count to 2, while one for 16 is
                // refused.
                if (request->NumFrameSuggested > shared.response.NumFrameActual)
                    return MFX_ERR_MEMORY_ALLOC;
                ++shared.references;
                *response = shared.response;
                return MFX_ERR_NONE;
            }
        }
        const mfxStatus status = CreateFrameSet(request, response);
        if (status != MFX_ERR_NONE)
            return status;
        m_sharedSets.push_back({ *response, request->Info.CropW, request->Info.CropH, 1 });
        return MFX_ERR_NONE;
    }

    // The book entry is made before the surfaces, so recording a finished set needs no further
    // allocation; a failed creation takes the entry out again.
    m_privateSets.emplace_back();
    const mfxStatus status = CreateFrameSet(request, response);
    if (status != MFX_ERR_NONE) {
        m_privateSets.pop_back();
        return status;
    }
    m_privateSets.back() = *response;
    return MFX_ERR_NONE;
}

mfxStatus BaseFrameAllocator::FreeFrameSet(mfxFrameAllocResponse* response)
{
    if (!response)
        return MFX_ERR_INVALID_HANDLE;
    for (auto shared = m_sharedSets.begin(); shared != m_sharedSets.end(); ++shared) {
        if (sameSet(shared->response, *response)) {
            // With two references, the first free only lowers the count to 1 and leaves the
            // surfaces alone; the second releases them.
            if (--shared->references > 0)
                return MFX_ERR_NONE;
            const mfxStatus status = ReleaseFrameSet(response);
            m_sharedSets.erase(shared);
            return status;
        }
    }
    for (auto set = m_privateSets.begin(); set != m_privateSets.end(); ++set) {
        if (sameSet(*set, *response)) {
            const mfxStatus status = ReleaseFrameSet(response);
            m_privateSets.erase(set);
            return status;
        }
    }
    return MFX_ERR_INVALID_HANDLE;
}

mfxStatus BaseFrameAllocator::Shutdown()
{
    // Reference counts are ignored here, so no user of a shared set may still be working with its
    // frames.
    for (SharedResponse& shared : m_sharedSets)
        ReleaseFrameSet(&shared.response);
    m_sharedSets.clear();
    for (mfxFrameAllocResponse& set : m_privateSets)
        ReleaseFrameSet(&set);
    return MFX_ERR_NONE;
}

} // namespace hwcodec
