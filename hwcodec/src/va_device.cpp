#include "hwcodec/src/va_device.h"

#include <va/va.h>
#include <va/va_drm.h>

#include <fcntl.h>
#include <unistd.h>

namespace hwcodec {

namespace {
mfxU32 chromaFormatOf(mfxU32 format)
{
    switch (format) {
    case VA_FOURCC_NV12:
    case VA_FOURCC_YV12:
        return VA_RT_FORMAT_YUV420;
    case VA_FOURCC_YUY2:
        return VA_RT_FORMAT_YUV422;
    case VA_FOURCC_BGRA:
        return VA_RT_FORMAT_RGB32;
    case VA_FOURCC_A2R10G10B10:
        return VA_RT_FORMAT_RGB32_10;
    default:
        return 0;
    }
}
} // namespace

CHWDevice::~CHWDevice() = default;

CVaDevice::CVaDevice(std::string renderNodeFolder)
    : m_folder(std::move(renderNodeFolder))
{
}

CVaDevice::~CVaDevice()
{
    Shutdown();
}

mfxStatus CVaDevice::Create(mfxHDL /*window*/, mfxU16 views, mfxU32 adapter)
{
    if (views > 2)
        return MFX_ERR_UNSUPPORTED;
    m_views = views;
    m_renderNode = m_folder + "/renderD" + std::to_string(128 + adapter);
    return openDisplay();
}

mfxStatus CVaDevice::openDisplay()
{
    m_fd = ::open(m_renderNode.c_str(), O_RDWR | O_CLOEXEC);
    if (m_fd < 0)
        return MFX_ERR_DEVICE_FAILED;
    m_display = vaGetDisplayDRM(m_fd);
    if (!m_display)
        return MFX_ERR_NULL_PTR;
    int major = 0;
    int minor = 0;
    if (vaInitialize(m_display, &major, &minor) != VA_STATUS_SUCCESS) {
        // A display that never initialised is terminated all the same, to free what it holds.
        vaTerminate(m_display);
        m_display = nullptr;
        return MFX_ERR_NULL_PTR;
    }
    return MFX_ERR_NONE;
}

void CVaDevice::closeDisplay()
{
    std::lock_guard<std::mutex> guard(m_mappedLock);
    for (const auto& [surface, mapped] : m_mapped) {
        vaUnmapBuffer(m_display, mapped.buffer);
        vaDestroyImage(m_display, mapped.image);
    }
    m_mapped.clear();
    if (m_display)
        vaTerminate(m_display);
    m_display = nullptr;
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

// A display has no reset of its own: a lost device is given a fresh display on the same node.
// Whatever was made on the old one (surfaces, the SDK's session) is gone with it; the facade
// builds its pipeline again.
mfxStatus CVaDevice::Reset()
{
    if (!m_display)
        return MFX_ERR_NULL_PTR;
    closeDisplay();
    return openDisplay() == MFX_ERR_NONE ? MFX_ERR_NONE : MFX_ERR_UNDEFINED_BEHAVIOR;
}

mfxStatus CVaDevice::QueryHandle(mfxHandleType type, mfxHDL* handle)
{
    if (type != MFX_HANDLE_VA_DISPLAY || !handle || !m_display)
        return MFX_ERR_UNSUPPORTED;
    *handle = m_display;
    return MFX_ERR_NONE;
}

void CVaDevice::Shutdown()
{
    closeDisplay();
}

mfxStatus CVaDevice::CreateSurfaces(mfxU32 format, mfxU16 width, mfxU16 height, mfxU32 /*usage*/, mfxU32 count,
                                    mfxU32* surfaces)
{
    const mfxU32 chroma = chromaFormatOf(format);
    if (!m_display || !chroma)
        return MFX_ERR_UNSUPPORTED;
    VASurfaceAttrib attribute{};
    attribute.type = VASurfaceAttribPixelFormat;
    attribute.flags = VA_SURFACE_ATTRIB_SETTABLE;
    attribute.value.type = VAGenericValueTypeInteger;
    attribute.value.value.i = int(format);
    static_assert(sizeof(VASurfaceID) == sizeof(mfxU32), "surface ids are 32-bit");
    const VAStatus status = vaCreateSurfaces(m_display, chroma, width, height, reinterpret_cast<VASurfaceID*>(surfaces),
                                             count, &attribute, 1);
    return status == VA_STATUS_SUCCESS ? MFX_ERR_NONE : MFX_ERR_MEMORY_ALLOC;
}

void CVaDevice::DestroySurfaces(const mfxU32* surfaces, mfxU32 count)
{
    if (!m_display || count == 0)
        return;
    for (mfxU32 i = 0; i < count; ++i)
        UnmapSurface(surfaces[i]);
    std::lock_guard<std::mutex> guard(m_mappedLock);
    vaDestroySurfaces(m_display, const_cast<VASurfaceID*>(reinterpret_cast<const VASurfaceID*>(surfaces)), int(count));
}

mfxStatus CVaDevice::MapSurface(mfxU32 surface, SurfaceMapping& mapping)
{
    std::lock_guard<std::mutex> guard(m_mappedLock);
    if (!m_display)
        return MFX_ERR_NOT_INITIALIZED;
    if (m_mapped.count(surface))
        return MFX_ERR_LOCK_MEMORY;
    if (vaSyncSurface(m_display, surface) != VA_STATUS_SUCCESS)
        return MFX_ERR_LOCK_MEMORY;
    VAImage image{};
    if (vaDeriveImage(m_display, surface, &image) != VA_STATUS_SUCCESS)
        return MFX_ERR_LOCK_MEMORY;
    void* bits = nullptr;
    if (vaMapBuffer(m_display, image.buf, &bits) != VA_STATUS_SUCCESS || !bits || image.pitches[0] == 0) {
        vaDestroyImage(m_display, image.image_id);
        return MFX_ERR_LOCK_MEMORY;
    }
    mapping.base = static_cast<mfxU8*>(bits) + image.offsets[0];
    mapping.pitch = image.pitches[0];
    mapping.planeHeight = image.num_planes > 1 ? (image.offsets[1] - image.offsets[0]) / image.pitches[0] : image.height;
    m_mapped[surface] = { image.image_id, image.buf };
    return MFX_ERR_NONE;
}

void CVaDevice::UnmapSurface(mfxU32 surface)
{
    std::lock_guard<std::mutex> guard(m_mappedLock);
    const auto found = m_mapped.find(surface);
    if (found == m_mapped.end())
        return;
    vaUnmapBuffer(m_display, found->second.buffer);
    vaDestroyImage(m_display, found->second.image);
    m_mapped.erase(found);
}

} // namespace hwcodec

namespace hwcodec {
DeviceFactory defaultDeviceFactory()
{
    return [] { return std::unique_ptr<CHWDevice>(new CVaDevice()); };
}
} // namespace hwcodec
