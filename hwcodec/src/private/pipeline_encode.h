#pragma once

// Encodes raw frames into H.264 on the graphics hardware through the Media SDK, one frame per
// run: the pushed frame is loaded into a video-memory surface, encoded, waited for and handed to
// the render callback. One frame in flight, no B-frames, key frames on request, the bitrate
// changed in place. Every wait is bounded to about a frame interval; a frame that cannot be
// encoded in that time is dropped. Everything runs on the caller's thread.

#include "hwcodec/src/CodecInterfaces.h"
#include "hwcodec/src/WaitClock.h"
#include "hwcodec/src/allocators/va_allocator.h"
#include "hwcodec/src/va_device.h"

#include <mfxvideo.h>

#include <memory>
#include <vector>

namespace hwcodec {

class CBufferedYUVReader;

struct EncodeParams {
    mfxU16 targetUsage = 0;
    mfxU32 codecId = 0;
    mfxU32 colorFormat = 0; // of the pushed frames: "YV12" (I420 plane order) or "NV12"
    mfxU16 picStruct = 0;
    mfxU16 width = 0;
    mfxU16 height = 0;
    double frameRate = 0; // bounds the waits; the encoder itself runs at 15/1
    mfxU16 bitrate = 0; // kbps
    mfxU16 maxBitrate = 0; // kbps
    mfxU32 numViews = 0;
    mfxU16 dstWidth = 0;
    mfxU16 dstHeight = 0;
    mfxU32 memType = 0;
    bool useHWLib = false;
    mfxU16 asyncDepth = 0;
    mfxU16 rateControlMethod = 0;
};

class CEncodingPipeline
{
public:
    CEncodingPipeline(IEncodeRender* render, CBufferedYUVReader* reader,
                      DeviceFactory deviceFactory = defaultDeviceFactory(), WaitClock& clock = WaitClock::system());
    virtual ~CEncodingPipeline();
    CEncodingPipeline(const CEncodingPipeline&) = delete;
    CEncodingPipeline& operator=(const CEncodingPipeline&) = delete;

    virtual mfxStatus Init(const EncodeParams* params);
    virtual mfxStatus Run();
    virtual void Close();
    // After a lost or failed device. The session and what it made on the device (the encoder,
    // the surfaces) are closed first, while the display still stands; only then is the device
    // reset. The pipeline is closed afterwards and is built again.
    virtual mfxStatus ResetDevice();

    int bitrate() const { return m_bitrate; }
    const mfxVideoParam& encoderParams() const { return m_encoderParams; }
    const mfxBitstream& outputBitstream() const { return m_output; }
    mfxVersion apiVersion() const { return m_version; }
    // How long a run waits for a surface, for the device and for its encoded frame.
    int frameWaitMs() const { return m_frameWaitMs; }

protected:
    virtual mfxStatus SetEncoderParams(const EncodeParams* params);
    virtual mfxStatus CreateFrameAllocator();
    virtual void DeleteFrameAllocator();
    virtual mfxStatus CreateDevice();
    virtual void DeleteDevice();
    virtual mfxStatus PrepareSurfaces();
    virtual void ReleaseSurfaces();

private:
    // Closes the encoder, frees the surfaces and closes the session; the device stays.
    void CloseSession();
    mfxStatus ApplyBitrateChange();
    mfxStatus LoadFrame(mfxFrameSurface1* surface, mfxEncodeCtrl& control);
    mfxStatus ReplaceOutputStorage();
    // A frame still in flight from an earlier run that timed out: wait for it once more and drop
    // its output. False while it is still in flight.
    bool finishPending();

    int m_bitrate = 0;
    CBufferedYUVReader* m_reader;
    IEncodeRender* m_render;
    DeviceFactory m_deviceFactory;
    WaitClock& m_clock;
    mfxSession m_session = nullptr;
    bool m_encoderCreated = false;
    mfxVideoParam m_params{};
    mfxBitstream m_output{};
    mfxVideoParam m_encoderParams{};
    std::unique_ptr<VaFrameAllocator> m_allocator;
    std::unique_ptr<VaAllocatorParams> m_allocatorParams;
    mfxU32 m_memType = 0;
    bool m_externalAlloc = false;
    std::vector<mfxFrameSurface1> m_surfaces;
    mfxFrameAllocResponse m_response{};
    mfxExtEncoderResetOption m_resetOption{};
    mfxExtBuffer* m_resetExtensions[1] = {};
    mfxExtCodingOption m_codingOption{};
    mfxExtCodingOption2 m_codingOption2{};
    mfxExtBuffer* m_extensions[2] = {};
    std::unique_ptr<CHWDevice> m_device;
    mfxVersion m_version{};
    int m_frameWaitMs = 0;
    mfxSyncPoint m_pending = nullptr;
};

} // namespace hwcodec
