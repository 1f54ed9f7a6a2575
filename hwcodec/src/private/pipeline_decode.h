#pragma once

// Decodes H.264 on the graphics hardware through the Media SDK and hands every decoded picture,
// a surface in video memory, to a render callback. One frame in flight, complete-frame input, at
// most one frame per run; everything runs on the caller's thread.

#include "hwcodec/src/CodecInterfaces.h"
#include "hwcodec/src/WaitClock.h"
#include "hwcodec/src/allocators/buffering.h"
#include "hwcodec/src/allocators/va_allocator.h"
#include "hwcodec/src/va_device.h"

#include <mfxvideo.h>

#include <memory>

namespace hwcodec {

class CBufferBitstreamReader;

struct DecodeParams {
    mfxU32 videoType = 0; // "AVC " or "HEVC"
    mfxU32 workMode = 0; // 1: rendering
    mfxU32 memType = 0; // 1: video memory
    bool useHWLib = false;
    bool lowLatency = false;
    mfxU32 maxFrameRate = 0; // frames per second; bounds the wait for a decoded frame
    mfxU32 rotation = 0; // 0, 90, 180 or 270
    mfxU16 asyncDepth = 0;
};

// The graphics adapter of the session's implementation: 0 for the first hardware adapter and the
// software implementation, 1 to 3 for the second to the fourth.
mfxU32 GetAdapterNumber(mfxSession session);

class CDecodingPipeline : public CBuffering
{
public:
    static constexpr mfxU32 kInputBufferSize = 1024 * 1024;

    CDecodingPipeline(IDecodeRender* render, CBufferBitstreamReader* reader,
                      DeviceFactory deviceFactory = defaultDeviceFactory(), WaitClock& clock = WaitClock::system());
    ~CDecodingPipeline() override;

    virtual mfxStatus Init(const DecodeParams* params);
    virtual mfxStatus Run();
    virtual void Close();
    // After a lost or failed device. The session and what it made on the device (the decoder,
    // the surfaces) are closed first, while the display still stands; only then is the device
    // reset. The pipeline is closed afterwards: it is built again, or dropped.
    virtual mfxStatus ResetDevice();
    // Drops the frame waiting in the decoder's input (one the decoder refused).
    void DiscardInput();

    const mfxVideoParam& videoParams() const { return m_videoParams; }
    const mfxBitstream& inputBitstream() const { return m_bitstream; }
    mfxVersion apiVersion() const { return m_version; }
    // How long a run waits for its decoded frame.
    mfxU32 syncWaitMs() const { return m_syncWaitMs; }

protected:
    virtual mfxStatus ReadStreamHeader(const DecodeParams* params);
    virtual mfxStatus CreateFrameAllocator();
    virtual mfxStatus CreateDevice();
    virtual mfxStatus PrepareSurfaces();
    virtual void ReleaseSurfaces();
    virtual void DeleteFrameAllocator();

private:
    // Closes the decoder, frees the surfaces and closes the session; the device stays.
    void CloseSession();

    CBufferBitstreamReader* m_reader;
    IDecodeRender* m_render;
    DeviceFactory m_deviceFactory;
    WaitClock& m_clock;
    mfxBitstream m_bitstream{};
    mfxSession m_session = nullptr;
    bool m_decoderCreated = false;
    mfxVideoParam m_videoParams{};
    std::unique_ptr<VaFrameAllocator> m_allocator;
    std::unique_ptr<VaAllocatorParams> m_allocatorParams;
    mfxU32 m_memType = 0;
    mfxFrameAllocResponse m_response{};
    PoolSurface* m_workSurface = nullptr;
    OutputRecord* m_outputRecord = nullptr;
    mfxU32 m_workMode = 0;
    std::unique_ptr<CHWDevice> m_device;
    mfxVersion m_version{};
    mfxU32 m_syncWaitMs = 0;
};

} // namespace hwcodec
