/*
 * Feeds raw frames to the hardware encode facade and hands the resulting access units to the
 * engine's callback. InitEncode must succeed and a callback must be registered before Encode takes
 * a frame. Encode notes the frame's times and rotation in the m_input fields, pushes the packed
 * pixels into the facade's reader and runs it; the result comes back through OnEncodedBitstream,
 * which reads those same fields. They hold a single frame, so one frame must be finished before
 * the next is started.
 */
#include "hwcodec/codecs/h264/linux/h264_encoder_impl.h"

#include "app/Logging.h"
#include "hwcodec/src/private/buffered_readers.h"

#include <cstring>

namespace {
constexpr char kHistogram[] = "WebRTC.Video.H264EncoderImpl.Event";

// Bytes of an I420 picture with the chroma sides rounded up: 3x3 gives 9 + 2 * 2 * 2 = 17.
size_t i420Size(uint32_t width, uint32_t height)
{
    return size_t(width) * height + 2 * (size_t(width + 1) / 2) * (size_t(height + 1) / 2);
}

void warnNoCallback()
{
    LOG_WARN << "InitEncode() has been called, but a callback function "
                "has not been set with RegisterEncodeCompleteCallback()";
}

// The first 00 00 01 in [from, end) with at least three bytes left, and where its start code
// begins: one byte earlier when a 00 precedes it inside the range (a four-byte code). end when
// there is none.
const uint8_t* findStartCode(const uint8_t* from, const uint8_t* end, const uint8_t** codeStart)
{
    // Testing the distance left keeps p[2] inside the range. p[-1] is read only once p has moved
    // past from, so a zero before the range is never counted into the start code.
    for (const uint8_t* p = from; end - p >= 3; ++p) {
        if (p[0] == 0 && p[1] == 0 && p[2] == 1) {
            *codeStart = (p != from && p[-1] == 0) ? p - 1 : p;
            return p;
        }
    }
    return end;
}
} // namespace

H264EncoderImpl::H264EncoderImpl(hwcodec::DeviceFactory deviceFactory, hwcodec::WaitClock& clock)
    : m_deviceFactory(std::move(deviceFactory))
    , m_clock(clock)
{
}

H264EncoderImpl::~H264EncoderImpl()
{
    // The facade holds this object as its sink, so it is stopped and dropped while the members
    // used by the callback still exist.
    Release();
    m_inputBuffer.reset();
}

void H264EncoderImpl::reportInit()
{
    if (m_initReported)
        return;
    media::metrics::histogramEnumeration(kHistogram, 0, 16);
    m_initReported = true;
}

// Counts sample 1 for the first failure only; Release leaves the flag set, so the histogram shows
// objects that had an error, not errors.
void H264EncoderImpl::reportError()
{
    if (m_errorReported)
        return;
    media::metrics::histogramEnumeration(kHistogram, 1, 16);
    m_errorReported = true;
}

bool H264EncoderImpl::createFacade(uint32_t width, uint32_t height, uint32_t colorFormat)
{
    // The old facade goes first, so a failure below leaves none; Encode sees the null pointer and
    // tries again with the next frame it accepts.
    m_facade.reset();
    Fenwaro::Encode::EncodeSettings settings;
    settings.width = width;
    settings.height = height;
    settings.frameRate = uint32_t(m_maxFrameRate);
    settings.dstWidth = 0;
    settings.dstHeight = 0;
    settings.targetBitrate = m_targetBitrate;
    settings.maxBitrate = m_maxBitrate;
    settings.colorFormat = colorFormat;
    auto facade = std::make_unique<Fenwaro::Encode::Encoder>(m_deviceFactory, m_clock);
    if (!facade->Init(settings, this))
        return false;
    m_facade = std::move(facade);
    m_width = width;
    m_height = height;
    m_colorFormat = colorFormat;
    m_encodedBuffer.assign(i420Size(width, height), 0);
    m_encodedImage.buffer = m_encodedBuffer.data();
    m_encodedImage.size = m_encodedBuffer.size();
    m_encodedImage.encodedWidth = 0;
    m_encodedImage.encodedHeight = 0;
    m_encodedImage.length = 0;
    m_encodedImage.completeFrame = true;
    return true;
}

int32_t H264EncoderImpl::InitEncode(const media::VideoCodec* settings, int32_t, size_t)
{
    reportInit();
    // Bad settings are refused before Release, so an encoder already running stays as it was.
    if (!settings || settings->codecType != media::kVideoCodecH264 || settings->maxFramerate == 0 || settings->width == 0
        || settings->height == 0) {
        reportError();
        return media::kCodecErrParameter;
    }
    Release();
    m_maxFrameRate = float(settings->maxFramerate);
    m_targetBitrate = settings->targetBitrate ? settings->targetBitrate : settings->startBitrate;
    m_maxBitrate = settings->maxBitrate;
    // The layout of the coming frames is not known yet. I420 is assumed, and a first NV12 frame
    // makes Encode build the facade again.
    if (!createFacade(settings->width, settings->height, MFX_FOURCC_YV12)) {
        LOG_CRITICAL << "Failed to initialize OpenH264 encoder";
        Release();
        reportError();
        return media::kCodecError;
    }
    m_configured = true;
    return media::kCodecOk;
}

int32_t H264EncoderImpl::RegisterEncodeCompleteCallback(media::EncodedImageCallback* callback)
{
    m_callback = callback;
    return media::kCodecOk;
}

int32_t H264EncoderImpl::Release()
{
    if (m_facade)
        m_facade->Stop();
    m_facade.reset();
    m_configured = false;
    m_encodedBuffer.clear();
    m_encodedBuffer.shrink_to_fit();
    m_encodedImage.buffer = nullptr;
    m_encodedImage.size = 0;
    m_encodedImage.length = 0;
    return media::kCodecOk;
}

int32_t H264EncoderImpl::Encode(const media::VideoFrame& frame, const media::CodecSpecificInfo*,
                                const std::vector<media::FrameType>* frameTypes)
{
    if (!m_configured) {
        reportError();
        return media::kCodecUninitialized;
    }
    if (!frame.buffer) {
        reportError();
        return media::kCodecErrParameter;
    }
    if (!m_callback) {
        warnNoCallback();
        reportError();
        return media::kCodecUninitialized;
    }

    // Only the low 32 bits are kept, and the unsigned difference survives their wrap: from
    // 0xFFFFFFF0 to 0x10 is 32 ms, so that frame is skipped. After a frame at 1000, one at 1050 is
    // dropped with kCodecOk and one at 1066 goes on. A stored 0 counts as no earlier frame.
    const uint32_t captureMs = uint32_t(frame.ntpTimeMs);
    if (m_lastAcceptedMs != 0 && uint32_t(captureMs - m_lastAcceptedMs) < kMinimumFrameIntervalMs)
        return media::kCodecOk;
    m_lastAcceptedMs = captureMs;

    bool forceKeyFrame = false;
    if (frameTypes && !frameTypes->empty()) {
        if (frameTypes->front() == media::kEmptyFrame)
            return media::kCodecOk;
        forceKeyFrame = frameTypes->front() == media::kVideoFrameKey;
    }

    // Only planar pixels are read; anything else is converted first, or refused.
    std::shared_ptr<const media::VideoFrameBuffer> buffer = frame.buffer;
    if (buffer->type() == media::VideoFrameBuffer::Type::kNative)
        buffer = buffer->toI420();
    const auto* planar = dynamic_cast<const media::PlanarBuffer*>(buffer.get());
    if (!planar) {
        reportError();
        return media::kCodecErrParameter;
    }
    const uint32_t width = uint32_t(planar->width());
    const uint32_t height = uint32_t(planar->height());
    const uint32_t format = planar->type() == media::VideoFrameBuffer::Type::kNV12 ? MFX_FOURCC_NV12 : MFX_FOURCC_YV12;
    // When a rebuild after a device loss fails, Encoder::Run drops its reader as well, so the
    // facade has to be replaced here before GetReader() is used below.
    if (!m_facade || !m_facade->isInitialized() || width != m_width || height != m_height || format != m_colorFormat) {
        // The encoder is set up for one size and layout: build it again for this frame's.
        if (!createFacade(width, height, format)) {
            LOG_CRITICAL << "Failed to initialize OpenH264 encoder for" << width << "x" << height;
            reportError();
            return media::kCodecError;
        }
        // A fresh encoder has no earlier picture to refer to, so its first frame is requested as a
        // key frame whatever the caller asked for.
        forceKeyFrame = true;
    }
    m_inputBuffer = buffer;

    // One block: the luma rows, then the chroma rows (halves truncated), each from its own
    // plane's stride.
    const uint32_t halfWidth = width / 2;
    const uint32_t halfHeight = height / 2;
    const bool nv12 = format == MFX_FOURCC_NV12;
    // For 5x5, I420 takes 25 + 2 * 2 * 2 = 33 bytes and NV12 takes 25 + 5 * 2 = 35. The copy loops
    // below must add up to exactly this, or out would run past the block.
    const size_t blockSize = size_t(width) * height + (nv12 ? size_t(width) * halfHeight : 2 * size_t(halfWidth) * halfHeight);
    m_block.resize(blockSize);
    uint8_t* out = m_block.data();
    for (uint32_t row = 0; row < height; ++row, out += width)
        std::memcpy(out, planar->dataY() + size_t(row) * planar->strideY(), width);
    if (nv12) {
        for (uint32_t row = 0; row < halfHeight; ++row, out += width)
            std::memcpy(out, planar->dataU() + size_t(row) * planar->strideU(), width);
    } else {
        for (uint32_t row = 0; row < halfHeight; ++row, out += halfWidth)
            std::memcpy(out, planar->dataU() + size_t(row) * planar->strideU(), halfWidth);
        for (uint32_t row = 0; row < halfHeight; ++row, out += halfWidth)
            std::memcpy(out, planar->dataV() + size_t(row) * planar->strideV(), halfWidth);
    }

    // These have to be set before Run, because OnEncodedBitstream copies them into the image
    // during that call.
    m_inputTimestamp = frame.timestamp;
    m_inputNtpMs = frame.ntpTimeMs;
    m_inputRenderUs = frame.renderTimeUs;
    m_inputRotation = frame.rotation;

    m_facade->GetReader()->PushData(m_block.data(), uint32_t(m_block.size()), forceKeyFrame);
    if (!m_facade->Run()) {
        // The device was lost: this frame yields nothing, and the engine is told.
        reportError();
        return media::kCodecError;
    }
    return media::kCodecOk;
}

// Goes from start code to start code; a unit runs from just behind its code to where the next one
// begins, or to the end. For 00 00 00 01 67 AA 00 00 01 68 the fragments are offset 4 length 2 and
// offset 9 length 1. Null data, or bytes without a start code, give an empty header.
media::RTPFragmentationHeader H264EncoderImpl::splitNalUnits(const uint8_t* data, size_t length)
{
    media::RTPFragmentationHeader header;
    if (!data)
        return header;
    const uint8_t* const begin = data;
    const uint8_t* const end = data + length;
    const uint8_t* cursor = begin;
    for (;;) {
        const uint8_t* codeStart = nullptr;
        const uint8_t* code = findStartCode(cursor, end, &codeStart);
        if (code == end)
            break;
        const uint8_t* nal = code + 3;
        // A start code that closes the stream has no unit behind it and adds no fragment.
        if (nal >= end)
            break;
        const uint8_t* nextStart = nullptr;
        const uint8_t* next = findStartCode(nal, end, &nextStart);
        const uint8_t* nalEnd = next == end ? end : nextStart;
        media::RTPFragmentationHeader::Fragment fragment;
        fragment.offset = size_t(nal - begin);
        fragment.length = size_t(nalEnd - nal);
        if (fragment.length > kMaxNalSize)
            LOG_INFO << "MAX_NAL_SIZE Reached: " << fragment.length;
        header.fragments.push_back(fragment);
        // The search resumes on the next start code, not behind it, so that the next round finds
        // it as its own.
        cursor = nalEnd;
        if (next == end)
            break;
    }
    return header;
}

void H264EncoderImpl::OnEncodedBitstream(const hwcodec::EncodedBitstream& bitstream)
{
    if (!m_callback) {
        warnNoCallback();
        reportError();
        return;
    }
    // The image holds a whole I420 picture, which an encoded frame hardly ever passes; one that
    // does gets a larger buffer rather than a copy past the end.
    if (bitstream.length > m_encodedBuffer.size()) {
        m_encodedBuffer.resize(bitstream.length);
        m_encodedImage.buffer = m_encodedBuffer.data();
        m_encodedImage.size = m_encodedBuffer.size();
    }
    if (bitstream.length)
        std::memcpy(m_encodedBuffer.data(), bitstream.data, bitstream.length);
    m_encodedImage.length = bitstream.length;
    m_encodedImage.frameType = bitstream.keyFrame ? media::kVideoFrameKey : media::kVideoFrameDelta;
    m_encodedImage.encodedWidth = m_inputBuffer ? uint32_t(m_inputBuffer->width()) : 0;
    m_encodedImage.encodedHeight = m_inputBuffer ? uint32_t(m_inputBuffer->height()) : 0;
    m_encodedImage.timestamp = m_inputTimestamp;
    m_encodedImage.ntpTimeMs = m_inputNtpMs;
    m_encodedImage.captureTimeMs = m_inputRenderUs / 1000;
    m_encodedImage.rotation = m_inputRotation;

    // Split from the copy, so that the offsets fit the buffer the callback gets. The fragments and
    // info are locals and end with this call.
    const media::RTPFragmentationHeader fragmentation = splitNalUnits(m_encodedBuffer.data(), m_encodedImage.length);
    // An empty bitstream updates the image but does not reach the callback.
    if (m_encodedImage.length > 0) {
        media::CodecSpecificInfo info;
        info.codecType = media::kVideoCodecH264;
        info.h264PacketizationMode = 0;
        m_callback->OnEncodedImage(m_encodedImage, &info, &fragmentation);
    }
}

int32_t H264EncoderImpl::SetChannelParameters(uint32_t, int64_t)
{
    return media::kCodecOk;
}

// A zero is refused before anything changes. The new values are kept for the next createFacade,
// and a facade that already exists gets them through its reader.
int32_t H264EncoderImpl::SetRates(uint32_t bitrateKbps, uint32_t frameRate)
{
    if (bitrateKbps == 0 || frameRate == 0)
        return media::kCodecErrParameter;
    m_targetBitrate = bitrateKbps;
    m_maxFrameRate = float(frameRate);
    if (m_facade)
        m_facade->SetRates(int(frameRate), int(bitrateKbps));
    return media::kCodecOk;
}

// The switch is ignored and success returned.
int32_t H264EncoderImpl::SetPeriodicKeyFrames(bool)
{
    return media::kCodecOk;
}
