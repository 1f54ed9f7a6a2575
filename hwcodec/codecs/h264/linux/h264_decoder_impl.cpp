/*
 * Decodes H.264 by passing each encoded frame through the decode facade and handing the resulting
 * surfaces to the registered callback. Decode checks its input, decodeStep pushes the bytes into
 * the facade's reader and runs it, and the sink turns surfaces into frames, with its timestamp
 * queue linking the two ends. InitDecode and RegisterDecodeCompleteCallback must both come before
 * Decode, in either order. Release drops facade and sink, after which InitDecode is needed again.
 */
#include "hwcodec/codecs/h264/linux/h264_decoder_impl.h"

#include "app/Logging.h"
#include "hwcodec/src/private/buffered_readers.h"

#include <algorithm>
#include <limits>

namespace {
// Event 0 is recorded at the first InitDecode and event 1 at the first reported error, each at
// most once per decoder object, since Release leaves both flags set.
constexpr char kHistogram[] = "WebRTC.Video.H264DecoderImpl.Event";
}

DecodedSurfaceBuffer::DecodedSurfaceBuffer(mfxMemId memId, int width, int height, std::shared_ptr<hwcodec::SurfaceHold> hold)
    : m_memId(memId)
    , m_width(width)
    , m_height(height)
    , m_hold(std::move(hold))
{
}

std::shared_ptr<const media::VideoFrameBuffer> DecodedSurfaceBuffer::toI420() const
{
    std::vector<mfxU8> pixels;
    int width = 0;
    int height = 0;
    if (!m_hold || !m_hold->readNV12(pixels, width, height))
        return nullptr;
    // NV12 chroma is stored in byte pairs, so an odd width needs one more byte per row: 5 gives 6,
    // while 4 stays 4.
    const int stride = width + (width & 1);
    auto nv12 = media::PlanarBuffer::create(media::VideoFrameBuffer::Type::kNV12, width, height, stride, stride);
    if (!nv12)
        return nullptr;
    // One copy fills luma and chroma together, which relies on readNV12 packing its rows with this
    // same stride and the chroma directly after the luma.
    std::copy(pixels.begin(), pixels.end(), nv12->dataY());
    return nv12->toI420();
}

H264DecoderSink::H264DecoderSink(media::DecodedImageCallback* callback)
    : m_callback(callback)
{
}

uint32_t H264DecoderSink::takeTimestamp(const mfxFrameSurface1& surface)
{
    const mfxU64 stamp = surface.Data.TimeStamp;
    if (stamp <= std::numeric_limits<uint32_t>::max()) {
        const auto found = std::find(m_timestamps.begin(), m_timestamps.end(), uint32_t(stamp));
        if (found != m_timestamps.end()) {
            // With 100, 200 and 300 queued, a surface stamped 200 removes 100 and 200 and leaves
            // 300 for the next one.
            m_timestamps.erase(m_timestamps.begin(), found + 1);
            return uint32_t(stamp);
        }
    }
    if (m_timestamps.empty())
        return stamp <= std::numeric_limits<uint32_t>::max() ? uint32_t(stamp) : 0;
    const uint32_t oldest = m_timestamps.front();
    m_timestamps.pop_front();
    return oldest;
}

void H264DecoderSink::OnDecodedSurface(mfxFrameSurface1* surface, std::shared_ptr<hwcodec::SurfaceHold> hold)
{
    if (!surface)
        return;
    const mfxFrameInfo& info = surface->Info;
    // Coded sizes are padded to whole macroblocks: a picture of 1080 lines is decoded as 1088 with
    // CropH 1080, and the crop is the size to show.
    const bool cropped = info.CropW && info.CropH;
    const int width = cropped ? info.CropW : info.Width;
    const int height = cropped ? info.CropH : info.Height;
    // Taken before the callback is checked, so a surface nobody receives still removes its entry
    // from the queue.
    const uint32_t timestamp = takeTimestamp(*surface);
    if (!m_callback)
        return;
    media::VideoFrame frame;
    frame.buffer = std::make_shared<DecodedSurfaceBuffer>(surface->Data.MemId, width, height, std::move(hold));
    frame.timestamp = timestamp;
    frame.renderTimeUs = media::currentTimeMs() * 1000;
    frame.rotation = media::kVideoRotation_0;
    m_callback->Decoded(frame);
}

H264DecoderImpl::H264DecoderImpl(hwcodec::DeviceFactory deviceFactory, hwcodec::WaitClock& clock)
    : m_deviceFactory(std::move(deviceFactory))
    , m_clock(clock)
{
}

H264DecoderImpl::~H264DecoderImpl()
{
    Release();
}

void H264DecoderImpl::reportError()
{
    if (m_errorReported)
        return;
    media::metrics::histogramEnumeration(kHistogram, 1, 16);
    m_errorReported = true;
}

int32_t H264DecoderImpl::InitDecode(const media::VideoCodec* settings, int32_t)
{
    if (!m_initReported) {
        media::metrics::histogramEnumeration(kHistogram, 0, 16);
        m_initReported = true;
    }
    if (settings && settings->codecType != media::kVideoCodecH264) {
        reportError();
        return media::kCodecErrParameter;
    }
    if (!settings)
        return media::kCodecUninitialized;
    // A repeated call keeps the existing facade and the earlier frame rate; new settings take
    // effect only after Release.
    if (m_initialized)
        return media::kCodecOk;
    m_sink = std::make_unique<H264DecoderSink>(m_callback);
    m_facade = std::make_unique<Fenwaro::Decode::Decoder>(m_deviceFactory, m_clock);
    m_waitingForKeyFrame = true;
    m_maxFrameRate = int(settings->maxFramerate);
    m_initialized = true;
    return media::kCodecOk;
}

int32_t H264DecoderImpl::RegisterDecodeCompleteCallback(media::DecodedImageCallback* callback)
{
    m_callback = callback;
    if (m_sink && callback)
        m_sink->setCallback(callback);
    return media::kCodecOk;
}

int32_t H264DecoderImpl::Release()
{
    // The facade goes before the sink because Init handed it a plain pointer to the sink.
    if (m_facade)
        m_facade->Stop();
    m_facade.reset();
    m_sink.reset();
    m_initialized = false;
    return media::kCodecOk;
}

bool H264DecoderImpl::decodeStep(const media::EncodedImage& input)
{
    if (m_waitingForKeyFrame) {
        if (input.frameType != media::kVideoFrameKey || !input.completeFrame)
            return false;
        m_waitingForKeyFrame = false;
    }
    hwcodec::CH264BufferedFrameReader* reader = m_facade->GetReader();
    if (reader->PushData(input.buffer, uint32_t(input.length), input.timestamp) != MFX_ERR_NONE)
        return false;
    // Queued before Run, which may deliver this frame's surface, and after the push, so that a
    // refused frame leaves no entry.
    m_sink->queueTimestamp(input.timestamp);
    if (!m_facade->Init(m_maxFrameRate, m_sink.get()))
        return false;
    if (!m_facade->Run()) {
        // The device was lost or the stream changed: nothing can be decoded before the next key
        // frame, which builds the pipeline again.
        reader->Resynchronise();
        // The frames still queued will not be delivered, and their stamps would otherwise be given
        // to later surfaces.
        m_sink->clearTimestamps();
        m_waitingForKeyFrame = true;
        return false;
    }
    return true;
}

int32_t H264DecoderImpl::Decode(const media::EncodedImage& input, bool, const media::RTPFragmentationHeader*,
                                const media::CodecSpecificInfo* info, int64_t)
{
    if (!m_initialized) {
        reportError();
        return media::kCodecUninitialized;
    }
    if (!m_callback) {
        LOG_WARN << "InitDecode() has been called, but a callback function has not been set with "
                    "RegisterDecodeCompleteCallback()";
        reportError();
        return media::kCodecUninitialized;
    }
    if (!input.buffer || input.length == 0) {
        reportError();
        return media::kCodecErrParameter;
    }
    if (info && info->codecType != media::kVideoCodecH264) {
        reportError();
        return media::kCodecErrParameter;
    }
    // Keeps the cast to uint32_t in decodeStep from truncating the length.
    if (input.length > size_t(std::numeric_limits<int32_t>::max())) {
        reportError();
        return media::kCodecError;
    }
    if (!decodeStep(input)) {
        LOG_CRITICAL << "Hw decoder return an error";
        return media::kCodecError;
    }
    return media::kCodecOk;
}
