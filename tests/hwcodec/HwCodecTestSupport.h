#pragma once

// What the hardware codec's tests share: a device with surfaces in memory, a clock whose sleep
// only moves its time on, Annex B frames made to order, and callbacks that keep what they get.

#include "hwcodec/engine/VideoCodecInterface.h"
#include "hwcodec/src/WaitClock.h"
#include "hwcodec/src/va_device.h"
#include "tests/hwcodec/fakemfx/FakeMfx.h"

#include <va/va.h>

#include <cstring>
#include <map>
#include <memory>
#include <vector>

namespace hwtest {

// A device whose surfaces are plain memory: NV12 and YV12 with a pitch of the width rounded up
// to 64 and the chroma planes right after the luma plane.
class FakeDevice : public hwcodec::CHWDevice
{
public:
    struct State {
        int creates = 0;
        int resets = 0;
        mfxU16 views = 0;
        mfxU32 adapter = 0;
        mfxStatus createStatus = MFX_ERR_NONE;
        mfxStatus resetStatus = MFX_ERR_NONE;
        bool failSurfaces = false;
        // The next this many maps (surface locks) fail.
        int failMaps = 0;
        int liveSurfaces = 0;
        int mapped = 0;
    };

    explicit FakeDevice(std::shared_ptr<State> state = std::make_shared<State>())
        : m_state(std::move(state))
    {
    }
    ~FakeDevice() override { fakemfx::note("device shut down"); }

    mfxStatus Create(mfxHDL, mfxU16 views, mfxU32 adapter) override
    {
        ++m_state->creates;
        m_state->views = views;
        m_state->adapter = adapter;
        if (views > 2)
            return MFX_ERR_UNSUPPORTED;
        return m_state->createStatus;
    }
    // A reset gives the device a fresh display: what was made on the old one is gone.
    mfxStatus Reset() override
    {
        ++m_state->resets;
        fakemfx::note("device reset");
        return m_state->resetStatus;
    }
    mfxStatus QueryHandle(mfxHandleType type, mfxHDL* handle) override
    {
        if (type != MFX_HANDLE_VA_DISPLAY || !handle)
            return MFX_ERR_UNSUPPORTED;
        *handle = &m_display;
        return MFX_ERR_NONE;
    }
    void Shutdown() override {}

    mfxStatus CreateSurfaces(mfxU32 format, mfxU16 width, mfxU16 height, mfxU32, mfxU32 count, mfxU32* surfaces) override
    {
        if (m_state->failSurfaces)
            return MFX_ERR_MEMORY_ALLOC;
        for (mfxU32 i = 0; i < count; ++i) {
            Surface surface;
            surface.format = format;
            surface.pitch = (mfxU32(width) + 63) & ~63u;
            surface.height = height;
            surface.bytes.assign(size_t(surface.pitch) * height * 2, 0);
            surfaces[i] = m_next;
            m_surfaces[m_next++] = std::move(surface);
            ++m_state->liveSurfaces;
        }
        return MFX_ERR_NONE;
    }
    void DestroySurfaces(const mfxU32* surfaces, mfxU32 count) override
    {
        if (count > 0)
            fakemfx::note("device destroys surfaces");
        for (mfxU32 i = 0; i < count; ++i)
            m_state->liveSurfaces -= int(m_surfaces.erase(surfaces[i]));
    }
    mfxStatus MapSurface(mfxU32 id, hwcodec::SurfaceMapping& mapping) override
    {
        const auto found = m_surfaces.find(id);
        if (found == m_surfaces.end())
            return MFX_ERR_LOCK_MEMORY;
        if (m_state->failMaps > 0) {
            --m_state->failMaps;
            return MFX_ERR_LOCK_MEMORY;
        }
        mapping.base = found->second.bytes.data();
        mapping.pitch = found->second.pitch;
        mapping.planeHeight = found->second.height;
        ++m_state->mapped;
        return MFX_ERR_NONE;
    }
    void UnmapSurface(mfxU32 id) override
    {
        if (m_surfaces.count(id))
            --m_state->mapped;
    }

    // A device factory for the pipelines that hands out devices sharing this state.
    static hwcodec::DeviceFactory factory(std::shared_ptr<State> state)
    {
        return [state] { return std::unique_ptr<hwcodec::CHWDevice>(new FakeDevice(state)); };
    }

private:
    struct Surface {
        mfxU32 format = 0;
        mfxU32 pitch = 0;
        mfxU32 height = 0;
        std::vector<mfxU8> bytes;
    };
    std::shared_ptr<State> m_state;
    int m_display = 0;
    mfxU32 m_next = 1;
    std::map<mfxU32, Surface> m_surfaces;
};

class FakeClock : public hwcodec::WaitClock
{
public:
    int64_t nowMs() override { return m_now; }
    void sleepMs(int milliseconds) override
    {
        m_now += milliseconds;
        m_slept += milliseconds;
    }
    int64_t slept() const { return m_slept; }

private:
    int64_t m_now = 1000;
    int64_t m_slept = 0;
};

// Annex B pieces.
inline std::vector<uint8_t> nal(int type, size_t payload = 8, bool fourByteCode = true, uint8_t fill = 0x55)
{
    std::vector<uint8_t> bytes = fourByteCode ? std::vector<uint8_t>{ 0, 0, 0, 1 } : std::vector<uint8_t>{ 0, 0, 1 };
    bytes.push_back(uint8_t(0x60 | type));
    bytes.insert(bytes.end(), payload, fill);
    return bytes;
}
inline std::vector<uint8_t> concat(std::initializer_list<std::vector<uint8_t>> parts)
{
    std::vector<uint8_t> bytes;
    for (const auto& part : parts)
        bytes.insert(bytes.end(), part.begin(), part.end());
    return bytes;
}
// A key frame: sequence and picture parameter sets and one IDR slice.
inline std::vector<uint8_t> keyFrame(size_t payload = 32, uint8_t fill = 0x11)
{
    return concat({ nal(7, 8), nal(8, 4), nal(5, payload, false, fill) });
}
inline std::vector<uint8_t> deltaFrame(size_t payload = 32, uint8_t fill = 0x22)
{
    return nal(1, payload, true, fill);
}

struct DecodedFrames : media::DecodedImageCallback {
    std::vector<media::VideoFrame> frames;
    int32_t Decoded(media::VideoFrame& frame) override
    {
        frames.push_back(frame);
        return 0;
    }
};

struct EncodedImages : media::EncodedImageCallback {
    struct Image {
        std::vector<uint8_t> bytes;
        media::EncodedImage image;
        media::RTPFragmentationHeader fragmentation;
    };
    std::vector<Image> images;
    int32_t OnEncodedImage(const media::EncodedImage& image, const media::CodecSpecificInfo*,
                           const media::RTPFragmentationHeader* fragmentation) override
    {
        Image copy{ std::vector<uint8_t>(image.buffer, image.buffer + image.length), image,
                    fragmentation ? *fragmentation : media::RTPFragmentationHeader() };
        images.push_back(std::move(copy));
        return 0;
    }
};

} // namespace hwtest
