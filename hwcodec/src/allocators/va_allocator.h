#pragma once

#include "hwcodec/src/allocators/base_allocator.h"

namespace hwcodec {

class CHWDevice;

struct VaAllocatorParams : mfxAllocatorParams {
    // The device whose surfaces the allocator makes; not owned, outlives the allocator.
    CHWDevice* device = nullptr;
    mfxU32 surfaceUsage = 0;
};

// Frames in the video memory of the pipeline's device. Every frame is known to the Media SDK by
// an mfxMemId that points at an mfxHDLPair whose first member points at the frame's VA surface id;
// the pairs of one set lie in one block, and the response's mids point at them in order.
class VaFrameAllocator : public BaseFrameAllocator
{
public:
    VaFrameAllocator();
    ~VaFrameAllocator() override;

    mfxStatus Setup(mfxAllocatorParams* params) override;
    mfxStatus Shutdown() override;
    mfxStatus LockFrameData(mfxMemId mid, mfxFrameData* data) override;
    mfxStatus UnlockFrameData(mfxMemId mid, mfxFrameData* data) override;
    mfxStatus GetFrameHandle(mfxMemId mid, mfxHDL* handle) override;

    // The device's format for a Media SDK FourCC, 0 when the allocator refuses it.
    static mfxU32 deviceFormat(mfxU32 fourcc);

protected:
    mfxStatus CheckRequest(mfxFrameAllocRequest* request) override;
    mfxStatus ReleaseFrameSet(mfxFrameAllocResponse* response) override;
    mfxStatus CreateFrameSet(mfxFrameAllocRequest* request, mfxFrameAllocResponse* response) override;

private:
    CHWDevice* m_device = nullptr;
    mfxU32 m_surfaceUsage = 0;
};

} // namespace hwcodec
