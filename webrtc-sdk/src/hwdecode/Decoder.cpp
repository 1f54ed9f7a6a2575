/*
 * Feeds H.264 input to a hardware decoder and hands the pictures to a registered callback.
 * InitDecode builds the FFmpeg context, Decode opens the closed hardware with it when an input
 * brings a new picture size, and deliver wraps the surface with the times kept from that Decode.
 * The callback and the context must both be there before Decode, which otherwise answers that the
 * decoder is uninitialised.
 */
#include "webrtc-sdk/src/hwdecode/Decoder.h"

#include "app/Logging.h"
#include "webrtc-sdk/src/hwdecode/VideoBuffer.h"

extern "C" {
#include <libavcodec/avcodec.h>
}

namespace kvrtc {

Decoder::Decoder()
    : Decoder(std::make_unique<VaapiDecoder>())
{
}

Decoder::Decoder(std::unique_ptr<HWDecoder> hwDecoder)
    : m_hwDecoder(std::move(hwDecoder))
{
}

Decoder::~Decoder()
{
    m_callback = nullptr;
    // The hardware decoder was given the context in init, so it goes before the context is freed.
    m_hwDecoder.reset();
    avcodec_free_context(&m_context);
}

int32_t Decoder::InitDecode(const media::VideoCodec* codecSettings, int32_t)
{
    // Null settings are accepted and treated as H.264.
    if (codecSettings && codecSettings->codecType != media::kVideoCodecH264)
        return media::kCodecErrParameter;
    AVCodecContext* context = avcodec_alloc_context3(nullptr);
    if (!context)
        return media::kCodecError;
    avcodec_free_context(&m_context);
    m_context = context;
    m_context->codec_type = AVMEDIA_TYPE_VIDEO;
    m_context->codec_id = AV_CODEC_ID_H264;
    m_context->thread_count = 12;
    // Frame threading would hold back pictures, about one for each thread; slice threading adds no
    // such delay.
    m_context->thread_type = FF_THREAD_SLICE;
    return media::kCodecOk;
}

int32_t Decoder::Decode(const media::EncodedImage& input, bool, const media::RTPFragmentationHeader*,
                        const media::CodecSpecificInfo*, int64_t renderTimeMs)
{
    if (!m_callback) {
        LOG_WARN << "InitDecode() has been called, but a callback function has not been set with "
                    "RegisterDecodeCompleteCallback()";
        return media::kCodecUninitialized;
    }
    if (!m_context)
        return media::kCodecUninitialized;
    if (input.encodedWidth && input.encodedHeight
        && (int(input.encodedWidth) != m_context->width || int(input.encodedHeight) != m_context->height)) {
        m_context->width = int(input.encodedWidth);
        m_context->height = int(input.encodedHeight);
        if (!m_hwDecoder->isOpen() && !(m_hwDecoder->init(m_context) && m_hwDecoder->open()))
            return media::kCodecError;
    }
    m_timestamp = input.timestamp;
    m_renderTimeMs = renderTimeMs;

    AVPacket* packet = av_packet_alloc();
    if (!packet)
        return media::kCodecError;
    // The packet borrows the caller's bytes without a buffer reference, so freeing the packet
    // leaves them alone.
    packet->data = input.buffer;
    packet->size = int(input.length);
    const bool decoded = m_hwDecoder->decode(packet);
    av_packet_free(&packet);
    if (!decoded)
        return media::kCodecError;
    deliver(m_hwDecoder->frame());
    return media::kCodecOk;
}

void Decoder::deliver(SurfacePtr frame)
{
    if (!m_callback)
        return;
    media::VideoFrame video;
    video.buffer = std::make_shared<VideoBuffer>(std::move(frame));
    video.timestamp = m_timestamp;
    // Milliseconds to microseconds: 40 becomes 40000.
    video.renderTimeUs = m_renderTimeMs * 1000;
    video.rotation = media::kVideoRotation_0;
    m_callback->Decoded(video);
}

int32_t Decoder::RegisterDecodeCompleteCallback(media::DecodedImageCallback* callback)
{
    m_callback = callback;
    return media::kCodecOk;
}

int32_t Decoder::Release()
{
    // A surface without a picture goes out before the close, with the times of the last Decode;
    // without a callback nothing is sent.
    deliver(std::make_shared<SurfaceVaapi>());
    m_hwDecoder->close();
    return media::kCodecOk;
}

media::VideoDecoder* DecoderFactory::CreateVideoDecoder(media::VideoCodecType type)
{
    // The caller owns the new decoder.
    return type == media::kVideoCodecH264 ? new Decoder() : nullptr;
}

media::VideoDecoder* DecoderFactory::CreateVideoDecoderWithParams(media::VideoCodecType type, const void*)
{
    return CreateVideoDecoder(type);
}

void DecoderFactory::DestroyVideoDecoder(media::VideoDecoder* decoder)
{
    delete decoder;
}

} // namespace kvrtc
