/*
 * Decodes H.264 packets on a hardware device through FFmpeg and keeps the newest picture as an RGB
 * surface. The calls go init(), open(), then decode() per packet, with frame() read in between.
 * init() picks the device's pixel format, which the format callback later offers to FFmpeg and
 * decode() compares with each picture. close() frees the codec context, so another init() is
 * needed before open() can succeed again.
 */
#include "webrtc-sdk/src/hwdecode/HWDecoder.h"

#include "app/Logging.h"

namespace kvrtc {

HWDecoder::HWDecoder(QString deviceName)
    : m_deviceName(std::move(deviceName))
{
}

// close() returns early when the decoder was never opened, so what init() alone allocated is freed
// here. After a close() that did run, both pointers are null and the two frees do nothing.
HWDecoder::~HWDecoder()
{
    close();
    m_frame.reset();
    avcodec_free_context(&m_context);
    av_buffer_unref(&m_hwDeviceContext);
}

AVPixelFormat HWDecoder::findHardwareFormat()
{
    m_hwType = av_hwdevice_find_type_by_name(m_deviceName.toUtf8().constData());
    if (m_hwType == AV_HWDEVICE_TYPE_NONE) {
        LOG_WARN << "Device type" << m_deviceName << "is not supported.";
        LOG_WARN << "Available device types:";
        for (AVHWDeviceType type = av_hwdevice_iterate_types(AV_HWDEVICE_TYPE_NONE); type != AV_HWDEVICE_TYPE_NONE;
             type = av_hwdevice_iterate_types(type))
            LOG_WARN << av_hwdevice_get_type_name(type);
        return AV_PIX_FMT_NONE;
    }
    // FFmpeg returns null past the last configuration, which ends this loop without a count.
    for (int index = 0;; ++index) {
        const AVCodecHWConfig* config = avcodec_get_hw_config(m_codec, index);
        if (!config) {
            LOG_WARN << "Decoder" << m_codec->name << "does not support device type" << av_hwdevice_get_type_name(m_hwType);
            return AV_PIX_FMT_NONE;
        }
        // The device-context method is required because createDeviceContext() hands the codec a
        // device through hw_device_ctx and sets up nothing else.
        if ((config->methods & AV_CODEC_HW_CONFIG_METHOD_HW_DEVICE_CTX) && config->device_type == m_hwType)
            return config->pix_fmt;
    }
}

int HWDecoder::createDeviceContext()
{
    av_buffer_unref(&m_hwDeviceContext);
    const int result = av_hwdevice_ctx_create(&m_hwDeviceContext, m_hwType, nullptr, nullptr, 0);
    if (result < 0) {
        LOG_WARN << "Failed to create specified HW device.";
        return result;
    }
    // The context gets a reference of its own, released with the context, while m_hwDeviceContext
    // keeps the other.
    m_context->hw_device_ctx = av_buffer_ref(m_hwDeviceContext);
    return result;
}

bool HWDecoder::init(const AVCodecContext* settings)
{
    if (!settings)
        return false;
    m_codec = avcodec_find_decoder(settings->codec_id);
    if (!m_codec)
        return false;
    // Needs m_codec from above, and sets m_hwType, which createDeviceContext() reads at the end.
    const AVPixelFormat format = findHardwareFormat();
    if (format == AV_PIX_FMT_NONE)
        return false;
    m_hwPixelFormat = format;
    avcodec_free_context(&m_context);
    m_context = avcodec_alloc_context3(nullptr);
    if (!m_context)
        return false;
    // The settings travel as codec parameters (FFmpeg 5 has no context copy), the threading as it is.
    AVCodecParameters* parameters = avcodec_parameters_alloc();
    int result = parameters ? avcodec_parameters_from_context(parameters, settings) : AVERROR(ENOMEM);
    if (result >= 0)
        result = avcodec_parameters_to_context(m_context, parameters);
    avcodec_parameters_free(&parameters);
    if (result < 0) {
        char text[64] = {};
        av_strerror(result, text, sizeof(text));
        LOG_WARN << "avcodec_copy_context error:" << text;
        return false;
    }
    m_context->thread_count = settings->thread_count;
    m_context->thread_type = settings->thread_type;
    // The static callback finds its way back to this object through opaque, so both are set before
    // the codec is opened.
    m_context->opaque = this;
    m_context->get_format = formatCallback;
    return createDeviceContext() >= 0;
}

AVPixelFormat HWDecoder::formatCallback(AVCodecContext* context, const AVPixelFormat* formats)
{
    // Without this flag FFmpeg may refuse hardware decoding for a Baseline stream when the device
    // doesn't list that profile.
    if (context->profile == FF_PROFILE_H264_BASELINE)
        context->hwaccel_flags |= AV_HWACCEL_FLAG_ALLOW_PROFILE_MISMATCH;
    const auto* decoder = static_cast<const HWDecoder*>(context->opaque);
    for (const AVPixelFormat* format = formats; *format != AV_PIX_FMT_NONE; ++format) {
        if (decoder && *format == decoder->m_hwPixelFormat)
            return *format;
    }
    // Returning no format makes decoding fail instead of continuing with a software format from
    // the list.
    LOG_WARN << "Failed to get HW surface format.";
    return AV_PIX_FMT_NONE;
}

bool HWDecoder::open()
{
    if (m_opened)
        return true;
    m_opened = m_context && avcodec_open2(m_context, m_codec, nullptr) == 0;
    return m_opened;
}

bool HWDecoder::decode(const AVPacket* packet)
{
    if (!m_opened) {
        qWarning() << Q_FUNC_INFO << "Decoder is closed!!";
        return false;
    }
    if (avcodec_send_packet(m_context, packet) < 0) {
        LOG_WARN << "Error during decoding";
        return false;
    }
    bool result = true;
    AVFrame* picture = nullptr;
    // One packet can yield no picture or several. Each is converted in turn and replaces the one
    // before, so after two pictures m_frame holds the second.
    for (;;) {
        av_frame_free(&picture);
        picture = av_frame_alloc();
        if (!picture) {
            result = false;
            break;
        }
        const int received = avcodec_receive_frame(m_context, picture);
        // The decoder wants more input. This may happen on the first pass, so a true result
        // doesn't promise a new picture: m_frame then stays as it was.
        if (received == AVERROR(EAGAIN))
            break;
        if (received < 0) {
            LOG_WARN << "Error while decoding";
            result = false;
            break;
        }
        if (picture->format == m_hwPixelFormat) {
            m_frame = transferFrame(picture);
        } else {
            LOG_WARN << "Unimplemented code.";
            m_frame = std::make_shared<SurfaceVaapi>();
        }
    }
    av_frame_free(&picture);
    return result;
}

void HWDecoder::close()
{
    if (!m_opened)
        return;
    m_opened = false;
    // Leaves an empty surface, not a null pointer, for callers of frame() after closing.
    m_frame = std::make_shared<SurfaceVaapi>();
    avcodec_free_context(&m_context);
    av_buffer_unref(&m_hwDeviceContext);
}

VaapiDecoder::VaapiDecoder()
    : HWDecoder(QStringLiteral("vaapi"))
{
}

SurfacePtr VaapiDecoder::transferFrame(AVFrame* picture)
{
    AVFrame* nv12 = av_frame_alloc();
    if (!nv12)
        return std::make_shared<SurfaceVaapi>();
    // Asks the transfer for NV12, the one layout SurfaceVaapi accepts. The frame has no buffers
    // yet, so FFmpeg allocates them.
    nv12->format = AV_PIX_FMT_NV12;
    SurfacePtr surface;
    // A failed transfer still gives a surface with the picture's size, but without pixels.
    if (av_hwframe_transfer_data(nv12, picture, 0) < 0)
        surface = std::make_shared<SurfaceVaapi>(nullptr, picture->width, picture->height);
    else
        surface = std::make_shared<SurfaceVaapi>(nv12, picture->width, picture->height);
    // Can be freed here because the surface's constructor has already converted the pixels into
    // its own memory.
    av_frame_free(&nv12);
    return surface;
}

} // namespace kvrtc
