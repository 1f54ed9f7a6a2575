/*
 * Builds the common base of both pipelines in three steps that must run in order: session, device,
 * allocator. The device needs the open session to find its adapter, and the allocator needs both.
 * Results go into the caller's own variables, also when a later step fails, so the caller's close
 * has to release them.
 */
#include "hwcodec/src/private/pipeline_session.h"

#include "hwcodec/src/CodecConsole.h"
#include "hwcodec/src/private/pipeline_decode.h"

namespace hwcodec {

namespace {
constexpr char kSourceName[] = "src/private/pipeline_session";
} // namespace

mfxStatus OpenPipelineSession(bool useHWLib, const char* role, mfxSession* session, mfxVersion* version)
{
    // The fields are minor, then major: this asks for at least API 1.0. The version really in use
    // is queried below.
    mfxVersion requested{ { 0, 1 } };
    if (useHWLib) {
        if (MFXInit(MFX_IMPL_HARDWARE, &requested, session) != MFX_ERR_NONE) {
            MFXClose(*session);
            *session = nullptr;
            // Whatever MFXInit reported, the caller sees "unsupported" and can tell it from other
            // failures.
            return MFX_ERR_UNSUPPORTED;
        }
    } else {
        const mfxStatus status = MFXInit(MFX_IMPL_SOFTWARE, &requested, session);
        if (status != MFX_ERR_NONE) {
            MFXClose(*session);
            *session = nullptr;
        }
        HWCODEC_CHECK(status);
    }
    mfxIMPL implementation = MFX_IMPL_SOFTWARE;
    MFXQueryIMPL(*session, &implementation);
    // The low byte holds the implementation; higher bits say which graphics interface it goes
    // through.
    consolePrint("%s Fenwaro is using HW %s\n", role, (implementation & 0xFF) == MFX_IMPL_SOFTWARE ? "false" : "true");
    HWCODEC_CHECK(MFXQueryVersion(*session, version));
    consolePrint("%s API VERSION USED %u.%u\n", role, unsigned(version->Major), unsigned(version->Minor));
    return MFX_ERR_NONE;
}

mfxStatus CreatePipelineDevice(const DeviceFactory& factory, mfxSession session, mfxU16 views,
                               std::unique_ptr<CHWDevice>* device)
{
    *device = factory ? factory() : nullptr;
    if (!*device)
        return MFX_ERR_MEMORY_ALLOC;
    HWCODEC_CHECK((*device)->Create(nullptr, views, GetAdapterNumber(session)));
    return MFX_ERR_NONE;
}

mfxStatus SetUpVaAllocator(mfxSession session, CHWDevice* device, std::unique_ptr<VaFrameAllocator>* allocator,
                           std::unique_ptr<VaAllocatorParams>* params)
{
    *allocator = std::make_unique<VaFrameAllocator>();
    *params = std::make_unique<VaAllocatorParams>();
    (*params)->device = device;
    (*params)->surfaceUsage = 0;
    // The session keeps this pointer, so the allocator must outlive it.
    HWCODEC_CHECK(MFXVideoCORE_SetFrameAllocator(session, allocator->get()));
    HWCODEC_CHECK((*allocator)->Setup(params->get()));
    return MFX_ERR_NONE;
}

} // namespace hwcodec
