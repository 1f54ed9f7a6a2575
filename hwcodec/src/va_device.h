#pragma once

// The graphics device of a pipeline: a VA-API display on a render node of the kernel's DRM
// driver. The pipeline hands the display to its Media SDK session (MFX_HANDLE_VA_DISPLAY) and
// the device to its frame allocator, which makes every video-memory surface through it. The
// device never draws or presents.

#include <mfxstructures.h>

#include <map>
#include <mutex>
#include <string>

namespace hwcodec {

// One mapped surface: the address of its first plane, the rows' pitch and the height of the
// luma plane as laid out in memory (the chroma planes follow it).
struct SurfaceMapping {
    mfxU8* base = nullptr;
    mfxU32 pitch = 0;
    mfxU32 planeHeight = 0;
};

class CHWDevice
{
public:
    virtual ~CHWDevice();
    // window: unused on this platform; views: at most 2; adapter: the render node's index.
    virtual mfxStatus Create(mfxHDL window, mfxU16 views, mfxU32 adapter) = 0;
    virtual mfxStatus Reset() = 0;
    // MFX_HANDLE_VA_DISPLAY only; the handle stays the device's.
    virtual mfxStatus QueryHandle(mfxHandleType type, mfxHDL* handle) = 0;
    virtual void Shutdown() = 0;

    // The device's video surfaces, for the frame allocator. Formats are VA four-character codes.
    virtual mfxStatus CreateSurfaces(mfxU32 format, mfxU16 width, mfxU16 height, mfxU32 usage, mfxU32 count,
                                     mfxU32* surfaces) = 0;
    virtual void DestroySurfaces(const mfxU32* surfaces, mfxU32 count) = 0;
    virtual mfxStatus MapSurface(mfxU32 surface, SurfaceMapping& mapping) = 0;
    virtual void UnmapSurface(mfxU32 surface) = 0;
};

class CVaDevice : public CHWDevice
{
public:
    // Render nodes are looked for as "<folder>/renderD<128 + adapter>".
    explicit CVaDevice(std::string renderNodeFolder = "/dev/dri");
    ~CVaDevice() override;

    mfxStatus Create(mfxHDL window, mfxU16 views, mfxU32 adapter) override;
    mfxStatus Reset() override;
    mfxStatus QueryHandle(mfxHandleType type, mfxHDL* handle) override;
    void Shutdown() override;

    mfxStatus CreateSurfaces(mfxU32 format, mfxU16 width, mfxU16 height, mfxU32 usage, mfxU32 count,
                             mfxU32* surfaces) override;
    void DestroySurfaces(const mfxU32* surfaces, mfxU32 count) override;
    mfxStatus MapSurface(mfxU32 surface, SurfaceMapping& mapping) override;
    void UnmapSurface(mfxU32 surface) override;

    std::string renderNode() const { return m_renderNode; }

private:
    mfxStatus openDisplay();
    void closeDisplay();

    struct MappedImage {
        mfxU32 image;
        mfxU32 buffer;
    };

    std::string m_folder;
    std::string m_renderNode;
    int m_fd = -1;
    void* m_display = nullptr;
    mfxU16 m_views = 0;
    // Decoded frames are read on the threads that hold them.
    std::mutex m_mappedLock;
    std::map<mfxU32, MappedImage> m_mapped;
};

} // namespace hwcodec

#include <functional>
#include <memory>

namespace hwcodec {
// Makes a pipeline's device; the program's makes a CVaDevice, tests hand in their own.
using DeviceFactory = std::function<std::unique_ptr<CHWDevice>()>;
DeviceFactory defaultDeviceFactory();
} // namespace hwcodec
