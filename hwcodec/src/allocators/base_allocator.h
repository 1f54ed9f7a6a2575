#pragma once

// The frame allocator's layers: MFXFrameAllocator turns the Media SDK's callback table into
// virtual operations, BaseFrameAllocator keeps the book of allocated sets and shares the external
// decoder sets, and the device's allocator (VaFrameAllocator) makes, locks and releases surfaces.

#include <mfxvideo.h>

#include <cstddef>
#include <list>

namespace hwcodec {

// Parameters of an allocator's Setup; each allocator has its own kind.
struct mfxAllocatorParams {
    virtual ~mfxAllocatorParams() = default;
};

class MFXFrameAllocator : public mfxFrameAllocator
{
public:
    MFXFrameAllocator();
    virtual ~MFXFrameAllocator();
    MFXFrameAllocator(const MFXFrameAllocator&) = delete;
    MFXFrameAllocator& operator=(const MFXFrameAllocator&) = delete;

    virtual mfxStatus Setup(mfxAllocatorParams* params) = 0;
    virtual mfxStatus Shutdown() = 0;
    virtual mfxStatus AllocateFrames(mfxFrameAllocRequest* request, mfxFrameAllocResponse* response) = 0;
    virtual mfxStatus LockFrameData(mfxMemId mid, mfxFrameData* data) = 0;
    virtual mfxStatus UnlockFrameData(mfxMemId mid, mfxFrameData* data) = 0;
    virtual mfxStatus GetFrameHandle(mfxMemId mid, mfxHDL* handle) = 0;
    virtual mfxStatus FreeFrameSet(mfxFrameAllocResponse* response) = 0;

private:
    static mfxStatus MFX_CDECL Alloc_(mfxHDL pthis, mfxFrameAllocRequest* request, mfxFrameAllocResponse* response);
    static mfxStatus MFX_CDECL Lock_(mfxHDL pthis, mfxMemId mid, mfxFrameData* data);
    static mfxStatus MFX_CDECL Unlock_(mfxHDL pthis, mfxMemId mid, mfxFrameData* data);
    static mfxStatus MFX_CDECL GetHDL_(mfxHDL pthis, mfxMemId mid, mfxHDL* handle);
    static mfxStatus MFX_CDECL Free_(mfxHDL pthis, mfxFrameAllocResponse* response);
};

class BaseFrameAllocator : public MFXFrameAllocator
{
public:
    BaseFrameAllocator();
    ~BaseFrameAllocator() override;

    mfxStatus AllocateFrames(mfxFrameAllocRequest* request, mfxFrameAllocResponse* response) override;
    mfxStatus FreeFrameSet(mfxFrameAllocResponse* response) override;
    mfxStatus Shutdown() override;

    // The book, for tests and diagnostics.
    size_t privateSetCount() const { return m_privateSets.size(); }
    size_t sharedSetCount() const { return m_sharedSets.size(); }
    // The reference count of the shared set of that crop size, 0 when there is none.
    mfxU32 sharedReferences(mfxU16 cropWidth, mfxU16 cropHeight) const;

protected:
    virtual mfxStatus CheckRequest(mfxFrameAllocRequest* request) = 0;
    virtual mfxStatus ReleaseFrameSet(mfxFrameAllocResponse* response) = 0;
    virtual mfxStatus CreateFrameSet(mfxFrameAllocRequest* request, mfxFrameAllocResponse* response) = 0;

private:
    struct SharedResponse {
        mfxFrameAllocResponse response;
        mfxU16 cropWidth;
        mfxU16 cropHeight;
        mfxU32 references;
    };

    static bool sameSet(const mfxFrameAllocResponse& a, const mfxFrameAllocResponse& b);

    std::list<mfxFrameAllocResponse> m_privateSets;
    std::list<SharedResponse> m_sharedSets;
};

} // namespace hwcodec
