#pragma once

// H.264 for the tests of the layer's decoder on a machine without a hardware device: clips made
// with FFmpeg's x264 encoder, and FFmpeg's software decoder behind the hardware decoder's class.

#include "webrtc-sdk/src/hwdecode/HWDecoder.h"

#include <cstring>
#include <functional>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
#include <libavutil/opt.h>
}

namespace SoftwareH264 {

using Bytes = std::vector<uint8_t>;

// The tests' picture for frame i: grey with a darker square that moves and a red band over its
// left eighth.
inline void paintTestPicture(AVFrame* frame, int i)
{
    const int width = frame->width;
    const int height = frame->height;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            frame->data[0][y * frame->linesize[0] + x] = (x >= i && x < i + 16 && y < 16) ? 60 : 128;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width / 8; ++x)
            frame->data[0][y * frame->linesize[0] + x] = 81;
    }
    for (int y = 0; y < height / 2; ++y) {
        std::memset(frame->data[1] + y * frame->linesize[1], 128, size_t(width / 2));
        std::memset(frame->data[2] + y * frame->linesize[2], 128, size_t(width / 2));
        for (int x = 0; x < width / 16; ++x) {
            frame->data[1][y * frame->linesize[1] + x] = 90;
            frame->data[2][y * frame->linesize[2] + x] = 240;
        }
    }
}

// What a clip shows and the bit rate it is made at.
struct ClipSettings
{
    // Paints frame i of the clip into the writable YUV 4:2:0 frame.
    std::function<void(AVFrame* frame, int i)> paint = paintTestPicture;
    // The bit rate x264 aims at in bits per second; 0 leaves it to x264.
    int64_t bitRate = 0;
};

// Annex B access units of a clip made here with FFmpeg's x264 encoder (preset ultrafast, tuned
// for zero latency, Baseline profile), a key frame every keyInterval frames. Width and height
// even.
inline std::vector<Bytes> makeClip(int width, int height, int frames, int keyInterval, const ClipSettings& settings = {})
{
    std::vector<Bytes> units;
    const AVCodec* codec = avcodec_find_encoder_by_name("libx264");
    if (!codec)
        return units;
    AVCodecContext* context = avcodec_alloc_context3(codec);
    context->width = width;
    context->height = height;
    context->pix_fmt = AV_PIX_FMT_YUV420P;
    context->time_base = AVRational{ 1, 30 };
    context->gop_size = keyInterval;
    context->max_b_frames = 0;
    if (settings.bitRate > 0)
        context->bit_rate = settings.bitRate;
    av_opt_set(context->priv_data, "preset", "ultrafast", 0);
    av_opt_set(context->priv_data, "tune", "zerolatency", 0);
    av_opt_set(context->priv_data, "profile", "baseline", 0);
    if (avcodec_open2(context, codec, nullptr) < 0) {
        avcodec_free_context(&context);
        return units;
    }
    AVFrame* frame = av_frame_alloc();
    frame->format = AV_PIX_FMT_YUV420P;
    frame->width = width;
    frame->height = height;
    av_frame_get_buffer(frame, 0);
    AVPacket* packet = av_packet_alloc();
    auto drain = [&] {
        while (avcodec_receive_packet(context, packet) == 0) {
            units.emplace_back(packet->data, packet->data + packet->size);
            av_packet_unref(packet);
        }
    };
    for (int i = 0; i < frames; ++i) {
        av_frame_make_writable(frame);
        settings.paint(frame, i);
        frame->pts = i;
        avcodec_send_frame(context, frame);
        drain();
    }
    avcodec_send_frame(context, nullptr);
    drain();
    av_packet_free(&packet);
    av_frame_free(&frame);
    avcodec_free_context(&context);
    return units;
}

// FFmpeg's software decoding behind the hardware decoder's steps: no device, and pictures in
// YUV 4:2:0 copied into NV12 (where the device's are downloaded) and converted to RGB as the
// device's are.
class SoftwareDecoder : public kvrtc::HWDecoder
{
public:
    // onPicture, when given, sees every picture as it is made.
    explicit SoftwareDecoder(std::function<void(const kvrtc::SurfacePtr&)> onPicture = {})
        : HWDecoder(QStringLiteral("software"))
        , m_onPicture(std::move(onPicture))
    {
    }

protected:
    AVPixelFormat findHardwareFormat() override { return AV_PIX_FMT_YUV420P; }
    int createDeviceContext() override { return 0; }
    kvrtc::SurfacePtr transferFrame(AVFrame* picture) override
    {
        AVFrame* nv12 = av_frame_alloc();
        nv12->format = AV_PIX_FMT_NV12;
        nv12->width = picture->width;
        nv12->height = picture->height;
        av_frame_get_buffer(nv12, 0);
        for (int y = 0; y < picture->height; ++y)
            std::memcpy(nv12->data[0] + y * nv12->linesize[0], picture->data[0] + y * picture->linesize[0], size_t(picture->width));
        for (int y = 0; y < picture->height / 2; ++y) {
            for (int x = 0; x < picture->width / 2; ++x) {
                nv12->data[1][y * nv12->linesize[1] + 2 * x] = picture->data[1][y * picture->linesize[1] + x];
                nv12->data[1][y * nv12->linesize[1] + 2 * x + 1] = picture->data[2][y * picture->linesize[2] + x];
            }
        }
        auto surface = std::make_shared<kvrtc::SurfaceVaapi>(nv12, picture->width, picture->height);
        av_frame_free(&nv12);
        if (m_onPicture)
            m_onPicture(surface);
        return surface;
    }

private:
    std::function<void(const kvrtc::SurfacePtr&)> m_onPicture;
};

} // namespace SoftwareH264
