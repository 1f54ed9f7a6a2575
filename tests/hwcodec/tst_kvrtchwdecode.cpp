/*
 * Runs the RTC layer's H.264 decoder through its failures and, on FFmpeg's software decoder,
 * through a whole clip. An encoded clip goes in picture by picture; decoded frames come back
 * through the Frames callback, where their stamps, sizes and pixels are checked. A callback and
 * InitDecode are both needed before Decode, and an input with a size before the inner decoder
 * opens. The remaining tests cover the factory, the NV12 to RGB conversion and how a picture is
 * recovered from a frame buffer.
 */
#include "SoftwareH264.h"

#include "webrtc-sdk/src/hwdecode/Decoder.h"
#include "webrtc-sdk/src/hwdecode/VideoBuffer.h"

#include <QRegularExpression>
#include <QTest>

#include <cstring>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
#include <libavutil/log.h>
#include <libavutil/opt.h>
}

using SoftwareH264::Bytes;
using SoftwareH264::SoftwareDecoder;
using SoftwareH264::makeClip;

namespace {

// A decoder of a device type that does not exist.
class UnknownDeviceDecoder : public kvrtc::HWDecoder
{
public:
    UnknownDeviceDecoder()
        : HWDecoder(QStringLiteral("no-such-device"))
    {
    }

protected:
    // init() fails on the device name, so no frame gets as far as this.
    kvrtc::SurfacePtr transferFrame(AVFrame*) override { return nullptr; }
};

// Stores a copy of each frame, so the pictures can still be examined after Decode has returned.
struct Frames : media::DecodedImageCallback {
    std::vector<media::VideoFrame> frames;
    int32_t Decoded(media::VideoFrame& frame) override
    {
        frames.push_back(frame);
        return 0;
    }
};

// The result points into bytes without copying, so the vector must outlive the Decode call; the
// non-const reference keeps temporaries out. A width and height of 0 stand for an input that does
// not state its size.
media::EncodedImage image(Bytes& bytes, uint32_t timestamp, int width, int height)
{
    media::EncodedImage result;
    result.buffer = bytes.data();
    result.length = bytes.size();
    result.timestamp = timestamp;
    result.encodedWidth = uint32_t(width);
    result.encodedHeight = uint32_t(height);
    return result;
}

media::VideoCodec h264()
{
    media::VideoCodec codec;
    codec.codecType = media::kVideoCodecH264;
    return codec;
}
} // namespace

// The RTC layer's H.264 decoding over FFmpeg: its failures on a machine without a device, and
// its open-on-size, delivery and release on FFmpeg's software decoder.
class TestKvrtcHwDecode : public QObject
{
    Q_OBJECT

private slots:
    // The clip maker's encoder reports only what goes wrong.
    void initTestCase() { av_log_set_level(AV_LOG_ERROR); }

    void factory()
    {
        kvrtc::DecoderFactory factory;
        QVERIFY(!factory.CreateVideoDecoder(media::kVideoCodecVP8));
        media::VideoDecoder* decoder = factory.CreateVideoDecoderWithParams(media::kVideoCodecH264, nullptr);
        QVERIFY(decoder);
        QCOMPARE(QByteArray(decoder->ImplementationName()), QByteArray("KV Decoder HW"));
        media::VideoCodec vp8;
        vp8.codecType = media::kVideoCodecVP8;
        QCOMPARE(decoder->InitDecode(&vp8, 1), int(media::kCodecErrParameter));
        // Missing settings are accepted, while settings for another codec are refused.
        QCOMPARE(decoder->InitDecode(nullptr, 1), int(media::kCodecOk));
        factory.DestroyVideoDecoder(decoder);
        // The factory hands out raw pointers and takes them back here; null is allowed.
        factory.DestroyVideoDecoder(nullptr);
    }

    // No VA-API device here: the first sized input fails to make the device, and every input
    // after it meets a closed decoder.
    void vaapiWithoutDevice()
    {
        if (QFile::exists(QStringLiteral("/dev/dri/renderD128")))
            QSKIP("This machine has a render node");
        std::vector<Bytes> clip = makeClip(64, 48, 2, 10);
        // The clip comes back short when FFmpeg lacks the encoder, so this stops the test before
        // it indexes into the clip.
        QVERIFY2(clip.size() == 2, "no x264 encoder in this FFmpeg");
        kvrtc::Decoder decoder;
        Frames frames;
        const media::VideoCodec codec = h264();
        decoder.InitDecode(&codec, 1);
        // Expected warnings are registered before the call that prints them, and QTest fails the
        // test if one does not appear.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("has not been set with RegisterDecodeCompleteCallback"));
        QCOMPARE(decoder.Decode(image(clip[0], 1, 64, 48), false, nullptr, nullptr, 0), int(media::kCodecUninitialized));
        decoder.RegisterDecodeCompleteCallback(&frames);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Failed to create specified HW device."));
        QCOMPARE(decoder.Decode(image(clip[0], 1, 64, 48), false, nullptr, nullptr, 0), int(media::kCodecError));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("HWDecoder::decode.*Decoder is closed!!"));
        // Without a size there is no new attempt to open the device, so the message is the closed
        // decoder's and not the device's.
        QCOMPARE(decoder.Decode(image(clip[1], 2, 0, 0), false, nullptr, nullptr, 0), int(media::kCodecError));
        QVERIFY(frames.frames.empty());
        QCOMPARE(decoder.hwDecoder()->deviceName(), QString("vaapi"));
    }

    void unknownDeviceType()
    {
        UnknownDeviceDecoder decoder;
        AVCodecContext* settings = avcodec_alloc_context3(nullptr);
        settings->codec_id = AV_CODEC_ID_H264;
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Device type \"no-such-device\" is not supported."));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Available device types:"));
        // The list of device types depends on how FFmpeg was built, so the expected lines are
        // taken from FFmpeg itself, in its own order.
        for (AVHWDeviceType type = av_hwdevice_iterate_types(AV_HWDEVICE_TYPE_NONE); type != AV_HWDEVICE_TYPE_NONE;
             type = av_hwdevice_iterate_types(type))
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(av_hwdevice_get_type_name(type)));
        QVERIFY(!decoder.init(settings));
        QVERIFY(!decoder.open());
        // The settings still belong to the caller after the failed init.
        avcodec_free_context(&settings);
    }

    // Inputs without a size fail until one with a size opens the decoder; a later size change
    // keeps it open; every picture arrives as RGB with its input's time stamp; Release sends one
    // empty picture and closes.
    void openOnSizeAndRelease()
    {
        std::vector<Bytes> clip = makeClip(64, 48, 12, 10);
        QVERIFY2(clip.size() == 12, "no x264 encoder in this FFmpeg");
        auto software = std::make_unique<SoftwareDecoder>();
        // Ownership moves into the decoder on the next line; this plain pointer is kept to ask
        // about the open state and is valid as long as the decoder lives.
        SoftwareDecoder* hw = software.get();
        kvrtc::Decoder decoder(std::move(software));
        Frames frames;
        decoder.RegisterDecodeCompleteCallback(&frames);
        // The callback is set but InitDecode has not run, which is enough to refuse the input.
        QCOMPARE(decoder.Decode(image(clip[0], 100, 64, 48), false, nullptr, nullptr, 0), int(media::kCodecUninitialized));
        const media::VideoCodec codec = h264();
        QCOMPARE(decoder.InitDecode(&codec, 1), int(media::kCodecOk));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Decoder is closed!!"));
        QCOMPARE(decoder.Decode(image(clip[0], 100, 0, 0), false, nullptr, nullptr, 0), int(media::kCodecError));
        QVERIFY(!hw->isOpen());

        for (size_t i = 0; i < clip.size(); ++i) {
            // Input 0 states 64 x 48 and opens the decoder, input 5 claims 32 x 48, and the rest
            // state no size. The pictures must stay 64 wide throughout, since the stream itself
            // has not changed.
            const int width = i == 5 ? 32 : (i == 0 ? 64 : 0);
            QCOMPARE(decoder.Decode(image(clip[i], uint32_t(100 + i), width, width ? 48 : 0), false, nullptr, nullptr,
                                    int64_t(i)),
                     int(media::kCodecOk));
        }
        QVERIFY(hw->isOpen());
        // Twelve inputs give twelve pictures at once; none is held back for a later input.
        QCOMPARE(int(frames.frames.size()), 12);
        for (size_t i = 0; i < frames.frames.size(); ++i) {
            const media::VideoFrame& frame = frames.frames[i];
            QCOMPARE(frame.timestamp, uint32_t(100 + i));
            // The last argument of Decode is in milliseconds and the frame's render time in
            // microseconds.
            QCOMPARE(frame.renderTimeUs, int64_t(i) * 1000);
            const kvrtc::SurfacePtr picture = kvrtc::VideoBuffer::frameOf(frame.buffer.get());
            QVERIFY(picture);
            QCOMPARE(picture->width(), 64);
            QCOMPARE(int(picture->pixels().size()), 64 * 48 * 3);
        }
        // Grey (128) at the bottom right, 298 x 112 >> 8 = 130 in each channel, give or take the
        // encoder's rounding.
        const auto& pixels = kvrtc::VideoBuffer::frameOf(frames.frames.back().buffer.get())->pixels();
        // Three bytes per pixel put the bottom right one at 9216 - 3 = 9213.
        const size_t last = pixels.size() - 3;
        for (int channel = 0; channel < 3; ++channel)
            QVERIFY2(qAbs(int(pixels[last + size_t(channel)]) - 130) <= 3, qPrintable(QString::number(pixels[last])));

        frames.frames.clear();
        QCOMPARE(decoder.Release(), int(media::kCodecOk));
        QCOMPARE(decoder.Release(), int(media::kCodecOk));
        // The list was cleared first, so both frames come from Release: calling it again on a
        // closed decoder succeeds and sends another empty picture.
        QCOMPARE(int(frames.frames.size()), 2);
        for (const media::VideoFrame& frame : frames.frames) {
            QCOMPARE(frame.buffer->width(), 0);
            QVERIFY(kvrtc::VideoBuffer::frameOf(frame.buffer.get())->pixels().empty());
        }
        QVERIFY(!hw->isOpen());
    }

    void conversion_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("luma");
        QTest::addColumn<int>("u");
        QTest::addColumn<int>("v");
        QTest::addColumn<bool>("converted");
        QTest::addColumn<QVector<int>>("rgb");
        QTest::newRow("black") << 2 << 2 << 16 << 128 << 128 << true << QVector<int>{ 0, 0, 0 };
        QTest::newRow("white") << 2 << 2 << 235 << 128 << 128 << true << QVector<int>{ 255, 255, 255 };
        // Luma 0 lies below the black level of 16 and gives a negative value, about -19. Without
        // clamping, it would wrap to a bright byte.
        QTest::newRow("below black") << 4 << 2 << 0 << 128 << 128 << true << QVector<int>{ 0, 0, 0 };
        // With the usual integer factors, red is (298 x 65 + 409 x 112) >> 8 = 254, within the
        // tolerance of 1, while green and blue come out just below zero and are clamped.
        QTest::newRow("red") << 2 << 2 << 81 << 90 << 240 << true << QVector<int>{ 255, 0, 0 };
        // NV12 shares one chroma pair among 2 x 2 pixels, so a picture with an odd width or a
        // single row is refused.
        QTest::newRow("odd width") << 3 << 2 << 16 << 128 << 128 << false << QVector<int>{};
        QTest::newRow("one row") << 2 << 1 << 16 << 128 << 128 << false << QVector<int>{};
    }
    // BT.601, limited range.
    void conversion()
    {
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(int, luma);
        QFETCH(int, u);
        QFETCH(int, v);
        QFETCH(bool, converted);
        QFETCH(QVector<int>, rgb);
        Bytes nv12(size_t(width * height), uint8_t(luma));
        // The max gives the one-row picture a chroma pair too: 2 x 1 / 2 = 1. The refused sizes
        // thus still have chroma bytes behind their luma.
        for (int i = 0; i < width * std::max(height / 2, 1) / 2; ++i) {
            nv12.push_back(uint8_t(u));
            nv12.push_back(uint8_t(v));
        }
        // The 7s reveal any write: a refused conversion must leave the output untouched.
        Bytes out(size_t(width * height * 3), 7);
        QCOMPARE(kvrtc::convertNV12ToRGB24(nv12.data(), width, height, out.data()), converted);
        if (!converted) {
            QVERIFY(std::all_of(out.begin(), out.end(), [](uint8_t byte) { return byte == 7; }));
            return;
        }
        for (size_t pixel = 0; pixel < out.size(); pixel += 3) {
            QVERIFY2(qAbs(out[pixel] - rgb[0]) <= 1 && qAbs(out[pixel + 1] - rgb[1]) <= 1 && qAbs(out[pixel + 2] - rgb[2]) <= 1,
                     qPrintable(QString("%1 %2 %3").arg(out[pixel]).arg(out[pixel + 1]).arg(out[pixel + 2])));
        }
        QVERIFY(!kvrtc::convertNV12ToRGB24(nullptr, width, height, out.data()));
    }

    // A picture is taken only out of a buffer of its own kind.
    void buffersCarryTheirKind()
    {
        auto picture = std::make_shared<kvrtc::SurfaceVaapi>();
        kvrtc::VideoBuffer buffer(picture);
        QCOMPARE(kvrtc::VideoBuffer::frameOf(&buffer), kvrtc::SurfacePtr(picture));
        // The native handle is the buffer object itself, not the picture in it.
        QCOMPARE(buffer.nativeHandle(), static_cast<void*>(&buffer));
        // Another native buffer with a handle of its own, as the engine's hardware decoder gives.
        struct OtherNative : media::VideoFrameBuffer {
            Type type() const override { return Type::kNative; }
            int width() const override { return 2; }
            int height() const override { return 2; }
            // Type is kNative here as well, but the handle leads to an int. frameOf has to go by
            // the kind before it uses the handle, or it would read that int as a VideoBuffer.
            int nativeKind() const override { return media::kNativeMfxSurface; }
            void* nativeHandle() const override { return const_cast<int*>(&memId); }
            int memId = 42;
        } other;
        QVERIFY(!kvrtc::VideoBuffer::frameOf(&other));
        auto planar = media::PlanarBuffer::create(media::VideoFrameBuffer::Type::kI420, 2, 2);
        QVERIFY(!kvrtc::VideoBuffer::frameOf(planar.get()));
        QVERIFY(!kvrtc::VideoBuffer::frameOf(nullptr));
    }
};

QTEST_GUILESS_MAIN(TestKvrtcHwDecode)
#include "tst_kvrtchwdecode.moc"
