#pragma once

// H.264 decoding with FFmpeg on a hardware device of one type. The newest picture is copied out
// to RGB at once (transferFrame), so the device's surface goes back to FFmpeg when the frame is
// freed.

#include "webrtc-sdk/src/hwdecode/SurfaceVaapi.h"

#include <QString>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/hwcontext.h>
}

namespace kvrtc {

class HWDecoder
{
public:
    explicit HWDecoder(QString deviceName);
    virtual ~HWDecoder();
    HWDecoder(const HWDecoder&) = delete;
    HWDecoder& operator=(const HWDecoder&) = delete;

    // Finds the device type and its decoder configuration, copies the settings and makes the
    // device. False (with a warning) when any of it fails.
    bool init(const AVCodecContext* settings);
    bool open();
    bool isOpen() const { return m_opened; }
    bool decode(const AVPacket* packet);
    SurfacePtr frame() const { return m_frame; }
    void close();

    AVPixelFormat hwPixelFormat() const { return m_hwPixelFormat; }
    const QString& deviceName() const { return m_deviceName; }

protected:
    // The picture of a frame in the device's format, as RGB.
    virtual SurfacePtr transferFrame(AVFrame* picture) = 0;
    // The pixel format of the device's pictures for this codec; AV_PIX_FMT_NONE with a warning
    // when the device type or its configuration is missing.
    virtual AVPixelFormat findHardwareFormat();
    // Gives the context its device; a negative FFmpeg code on failure.
    virtual int createDeviceContext();

    AVCodecContext* context() const { return m_context; }

private:
    static AVPixelFormat formatCallback(AVCodecContext* context, const AVPixelFormat* formats);

    QString m_deviceName;
    AVHWDeviceType m_hwType = AV_HWDEVICE_TYPE_NONE;
    const AVCodec* m_codec = nullptr;
    AVBufferRef* m_hwDeviceContext = nullptr;
    AVCodecContext* m_context = nullptr;
    SurfacePtr m_frame;
    bool m_opened = false;
    // One per decoder: decoders of several device kinds may live side by side.
    AVPixelFormat m_hwPixelFormat = AV_PIX_FMT_NONE;
};

// FFmpeg's "vaapi" device: the picture is transferred to system memory as NV12 and converted.
class VaapiDecoder : public HWDecoder
{
public:
    VaapiDecoder();

protected:
    SurfacePtr transferFrame(AVFrame* picture) override;
};

} // namespace kvrtc
