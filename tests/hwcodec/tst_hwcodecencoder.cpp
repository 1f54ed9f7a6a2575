#include "hwcodec/codecs/h264/linux/h264_encoder_impl.h"
#include "tests/common/OutputCapture.h"
#include "tests/hwcodec/HwCodecTestSupport.h"
#include "tests/hwcodec/fakemfx/FakeMfx.h"

#include <QRegularExpression>
#include <QTest>

using Bytes = std::vector<uint8_t>;
using Fragments = QVector<QPair<int, int>>;
Q_DECLARE_METATYPE(Bytes)

// The engine's H.264 encoder through the facade and the encode pipeline, on the fake dispatcher
// and a device with surfaces in memory.
class TestHwCodecEncoder : public QObject
{
    Q_OBJECT

private:
    std::shared_ptr<hwtest::FakeDevice::State> m_device;
    std::unique_ptr<hwtest::FakeClock> m_clock;
    std::unique_ptr<H264EncoderImpl> m_encoder;
    hwtest::EncodedImages m_images;
    std::unique_ptr<StdoutCapture> m_console;

    static media::VideoCodec settings(uint16_t width = 64, uint16_t height = 48)
    {
        media::VideoCodec codec;
        codec.codecType = media::kVideoCodecH264;
        codec.width = width;
        codec.height = height;
        codec.startBitrate = 300;
        codec.targetBitrate = 500;
        codec.maxBitrate = 2500;
        codec.maxFramerate = 30;
        return codec;
    }

    // An I420 frame: luma rows hold their row number, U 100 + row, V 200 + row, and the padding
    // beyond each row holds 0xEE.
    // mark, when given, is the first luma byte, which tells the pictures apart.
    static media::VideoFrame frame(int width, int height, int64_t ntpMs, int padY = 0, int padUV = 0, uint8_t mark = 0)
    {
        auto buffer = media::PlanarBuffer::create(media::VideoFrameBuffer::Type::kI420, width, height, width + padY,
                                                  (width + 1) / 2 + padUV);
        for (int row = 0; row < height; ++row) {
            std::memset(buffer->dataY() + row * buffer->strideY(), 0xEE, size_t(buffer->strideY()));
            std::memset(buffer->dataY() + row * buffer->strideY(), row, size_t(width));
        }
        for (int row = 0; row < buffer->chromaHeight(); ++row) {
            std::memset(buffer->dataU() + row * buffer->strideU(), 0xEE, size_t(buffer->strideU()));
            std::memset(buffer->dataV() + row * buffer->strideV(), 0xEE, size_t(buffer->strideV()));
            std::memset(buffer->dataU() + row * buffer->strideU(), 100 + row, size_t(buffer->chromaWidth()));
            std::memset(buffer->dataV() + row * buffer->strideV(), 200 + row, size_t(buffer->chromaWidth()));
        }
        if (mark)
            buffer->dataY()[0] = mark;
        media::VideoFrame result;
        result.buffer = buffer;
        result.ntpTimeMs = ntpMs;
        result.timestamp = uint32_t(ntpMs * 90);
        result.renderTimeUs = ntpMs * 1000;
        return result;
    }

    int32_t encode(int64_t ntpMs, const std::vector<media::FrameType>* types = nullptr, int width = 64, int height = 48)
    {
        return m_encoder->Encode(frame(width, height, ntpMs), nullptr, types);
    }

private slots:
    void init()
    {
        fakemfx::reset();
        m_device = std::make_shared<hwtest::FakeDevice::State>();
        m_clock = std::make_unique<hwtest::FakeClock>();
        m_images.images.clear();
        m_console = std::make_unique<StdoutCapture>();
        m_encoder = std::make_unique<H264EncoderImpl>(hwtest::FakeDevice::factory(m_device), *m_clock);
        const media::VideoCodec codec = settings();
        QCOMPARE(m_encoder->InitEncode(&codec, 1, 1200), int(media::kCodecOk));
        m_encoder->RegisterEncodeCompleteCallback(&m_images);
    }
    void cleanup()
    {
        m_encoder.reset();
        QCOMPARE(m_device->liveSurfaces, 0);
        QCOMPARE(fakemfx::record().openSessions, 0);
        const QByteArray console = m_console->restore();
        if (QTest::currentTestFailed())
            std::fwrite(console.constData(), 1, size_t(console.size()), stderr);
        m_console.reset();
    }

    void frameCap_data()
    {
        QTest::addColumn<QVector<int>>("times");
        QTest::addColumn<int>("encoded");
        QTest::newRow("65 ms after: dropped") << QVector<int>{ 1000, 1065 } << 1;
        QTest::newRow("66 ms after: encoded") << QVector<int>{ 1000, 1066 } << 2;
        QTest::newRow("a dropped frame does not move the mark") << QVector<int>{ 1000, 1040, 1070 } << 2;
        QTest::newRow("30 fps halves") << QVector<int>{ 1000, 1033, 1066, 1100, 1133, 1166, 1200 } << 4;
        QTest::newRow("across the 32-bit wrap") << QVector<int>{ -40, 26 } << 2;
    }
    // At most one frame every 66 ms of capture time is encoded; the first always is.
    void frameCap()
    {
        QFETCH(QVector<int>, times);
        QFETCH(int, encoded);
        for (int time : times)
            QCOMPARE(encode(int64_t(uint32_t(time))), int(media::kCodecOk));
        QCOMPARE(int(m_images.images.size()), encoded);
    }

    // An empty frame is skipped after the cap has taken its time; a key-frame request is met with
    // a key frame at once, and later frames are left to the encoder again.
    void frameTypes()
    {
        const std::vector<media::FrameType> empty{ media::kEmptyFrame };
        const std::vector<media::FrameType> key{ media::kVideoFrameKey };
        const std::vector<media::FrameType> delta{ media::kVideoFrameDelta };
        QCOMPARE(encode(1000), int(media::kCodecOk));
        QCOMPARE(encode(1100, &empty), int(media::kCodecOk));
        QCOMPARE(encode(1150, &delta), int(media::kCodecOk));
        QCOMPARE(int(m_images.images.size()), 1);
        QCOMPARE(encode(1200, &key), int(media::kCodecOk));
        QCOMPARE(encode(1300, &delta), int(media::kCodecOk));
        QCOMPARE(int(m_images.images.size()), 3);
        QCOMPARE(m_images.images[0].image.frameType, media::kVideoFrameKey);
        QCOMPARE(m_images.images[1].image.frameType, media::kVideoFrameKey);
        QCOMPARE(m_images.images[2].image.frameType, media::kVideoFrameDelta);
        const mfxU16 idr = MFX_FRAMETYPE_I | MFX_FRAMETYPE_REF | MFX_FRAMETYPE_IDR;
        QCOMPARE(fakemfx::record().requestedFrameTypes, (std::vector<mfxU16>{ 0, idr, 0 }));
        QCOMPARE(m_images.images[1].image.timestamp, 1200u * 90);
        QCOMPARE(m_images.images[1].image.captureTimeMs, 1200);
        QCOMPARE(int(m_images.images[1].image.encodedWidth), 64);
        QVERIFY(m_console->restore().contains("Forcing keyFrame\n"));
    }

    void nalSplitting_data()
    {
        QTest::addColumn<Bytes>("stream");
        QTest::addColumn<Fragments>("fragments");
        QTest::newRow("SPS, PPS, slice") << hwtest::concat({ hwtest::nal(7, 8), hwtest::nal(8, 4), hwtest::nal(5, 20, false) })
                                         << Fragments{ { 4, 9 }, { 17, 5 }, { 25, 21 } };
        QTest::newRow("no start code") << Bytes{ 1, 2, 3, 4, 5 } << Fragments{};
        QTest::newRow("data before the first start code") << hwtest::concat({ Bytes{ 9, 9 }, hwtest::nal(1, 3, false) })
                                                          << Fragments{ { 5, 4 } };
        QTest::newRow("start code at the very end") << hwtest::concat({ hwtest::nal(1, 3), Bytes{ 0, 0, 1 } })
                                                    << Fragments{ { 4, 4 } };
    }
    void nalSplitting()
    {
        QFETCH(Bytes, stream);
        QFETCH(Fragments, fragments);
        const media::RTPFragmentationHeader header = H264EncoderImpl::splitNalUnits(stream.data(), stream.size());
        Fragments found;
        for (const auto& fragment : header.fragments)
            found.append({ int(fragment.offset), int(fragment.length) });
        QCOMPARE(found, fragments);
    }

    // The engine gets the encoder's access unit with one fragment per NAL unit.
    void encodedImageCarriesFragments()
    {
        QCOMPARE(encode(1000), int(media::kCodecOk));
        const auto& image = m_images.images.at(0);
        QCOMPARE(int(image.fragmentation.fragments.size()), 3);
        QCOMPARE(int(image.fragmentation.fragments[2].length), 1 + 100);
        QCOMPARE(int(image.bytes.size()), 12 + 8 + 4 + 100);
    }

    // An encoded frame larger than the image's buffer (a whole I420 picture) gets a larger buffer.
    void largeFrameGrowsTheBuffer()
    {
        fakemfx::script().nextAccessUnit = hwtest::concat({ hwtest::nal(5, 9000, false, 0x42) });
        QCOMPARE(encode(1000), int(media::kCodecOk));
        const auto& image = m_images.images.at(0);
        QCOMPARE(int(image.image.length), 9004);
        QVERIFY2(image.image.size >= image.image.length, qPrintable(QString::number(image.image.size)));
        QCOMPARE(int(image.bytes.back()), 0x42);
    }

    // Rows are read with their planes' strides: the padding never reaches the encoder.
    void planesAreCopiedWithTheirStrides()
    {
        QCOMPARE(m_encoder->Encode(frame(64, 48, 1000, 32, 16), nullptr, nullptr), int(media::kCodecOk));
        const Bytes& picture = fakemfx::record().encodedPictures.at(0);
        QCOMPARE(int(picture.size()), 64 * 48 + 64 * 24);
        for (int row = 0; row < 48; ++row)
            QCOMPARE(int(picture[size_t(row) * 64 + 63]), row);
        const uint8_t* uv = picture.data() + 64 * 48;
        for (int row = 0; row < 24; ++row) {
            QCOMPARE(int(uv[row * 64]), 100 + row);
            QCOMPARE(int(uv[row * 64 + 63]), 200 + row);
        }
    }

    // NV12 frames (from a camera branch that gives them) go in as they are, rows with their
    // strides; the encoder is built again for that layout.
    void nv12Input()
    {
        auto buffer = media::PlanarBuffer::create(media::VideoFrameBuffer::Type::kNV12, 32, 16, 48, 40);
        for (int row = 0; row < 16; ++row) {
            std::memset(buffer->dataY() + row * buffer->strideY(), 0xEE, 48);
            std::memset(buffer->dataY() + row * buffer->strideY(), row, 32);
        }
        for (int row = 0; row < 8; ++row) {
            uint8_t* uv = buffer->dataU() + row * buffer->strideU();
            std::memset(uv, 0xEE, 40);
            for (int column = 0; column < 16; ++column) {
                uv[2 * column] = uint8_t(100 + row);
                uv[2 * column + 1] = uint8_t(200 + row);
            }
        }
        media::VideoFrame nv12;
        nv12.buffer = buffer;
        nv12.ntpTimeMs = 1000;
        QCOMPARE(m_encoder->Encode(nv12, nullptr, nullptr), int(media::kCodecOk));
        QCOMPARE(int(m_images.images.size()), 1);
        QCOMPARE(fakemfx::record().encodeInits, 2);
        const Bytes& picture = fakemfx::record().encodedPictures.at(0);
        QCOMPARE(int(picture.size()), 32 * 16 + 32 * 8);
        QCOMPARE(int(picture[15 * 32 + 31]), 15);
        QCOMPARE(int(picture[32 * 16 + 7 * 32 + 30]), 107);
        QCOMPARE(int(picture[32 * 16 + 7 * 32 + 31]), 207);
    }

    // A frame of another size builds the encoder again at that size, starting with a key frame.
    void otherSizeReinitialises()
    {
        QCOMPARE(encode(1000), int(media::kCodecOk));
        QCOMPARE(encode(1100, nullptr, 32, 16), int(media::kCodecOk));
        QCOMPARE(int(m_images.images.size()), 2);
        QCOMPARE(fakemfx::record().encodeInits, 2);
        QCOMPARE(int(fakemfx::record().encodeParams.mfx.FrameInfo.CropW), 32);
        QCOMPARE(int(m_images.images[1].image.encodedWidth), 32);
        QCOMPARE(int(m_images.images[1].image.encodedHeight), 16);
        QCOMPARE(m_images.images[1].image.frameType, media::kVideoFrameKey);
        QCOMPARE(fakemfx::record().encodedPictures.back().size(), size_t(32 * 16 * 3 / 2));
    }

    // An odd width keeps its luma; each chroma plane gives (w / 2) x (h / 2) bytes.
    void oddWidth()
    {
        m_encoder->Release();
        const media::VideoCodec codec = settings(641, 48);
        QCOMPARE(m_encoder->InitEncode(&codec, 1, 1200), int(media::kCodecOk));
        m_console->restore();
        m_console = std::make_unique<StdoutCapture>();
        QCOMPARE(encode(1000, nullptr, 641, 48), int(media::kCodecOk));
        QVERIFY(m_console->restore().contains(QByteArray("Creating CircularBuffer for Frame: ")
                                              + QByteArray::number(641 * 48 + 2 * 320 * 24)));
        const mfxFrameInfo& info = fakemfx::record().encodeParams.mfx.FrameInfo;
        QCOMPARE(int(info.Width), 656);
        QCOMPARE(int(info.CropW), 641);
    }

    // After a lost device the pipeline is built again; the frame that met the loss is reported
    // as an error, and the next one is encoded, as a key frame.
    void deviceLossRebuilds()
    {
        QCOMPARE(encode(1000), int(media::kCodecOk));
        fakemfx::script().encodeResults.push_back(MFX_ERR_DEVICE_LOST);
        QCOMPARE(encode(1100), int(media::kCodecError));
        QCOMPARE(m_device->resets, 1);
        QCOMPARE(fakemfx::record().encodeInits, 2);
        QCOMPARE(encode(1200), int(media::kCodecOk));
        QCOMPARE(int(m_images.images.size()), 2);
        QCOMPARE(m_images.images[1].image.frameType, media::kVideoFrameKey);
        QVERIFY(m_console->restore().contains("Hardware device was lost or returned an unexpected error. Recovering..."));
    }

    // A device that cannot be brought back is an error for every frame until it can.
    void deviceLossWithoutRecovery()
    {
        QCOMPARE(encode(1000), int(media::kCodecOk));
        fakemfx::script().encodeResults.push_back(MFX_ERR_DEVICE_FAILED);
        fakemfx::script().encodeInitStatus = MFX_ERR_UNSUPPORTED;
        QCOMPARE(encode(1100), int(media::kCodecError));
        QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("Failed to initialize OpenH264 encoder for 64 x 48"));
        QCOMPARE(encode(1200), int(media::kCodecError));
        fakemfx::script().encodeInitStatus = MFX_ERR_NONE;
        QCOMPARE(encode(1300), int(media::kCodecOk));
        QCOMPARE(int(m_images.images.size()), 2);
    }

    void unloadableFrameIsDropped_data()
    {
        QTest::addColumn<QVector<int>>("failingLocks"); // the frames (from 1) whose surface lock fails
        QTest::addColumn<QVector<int>>("encoded");      // the frames whose pictures are encoded
        QTest::newRow("one lock fails") << QVector<int>{ 2 } << QVector<int>{ 1, 3, 4, 5, 6 };
        QTest::newRow("two in a row") << QVector<int>{ 2, 3 } << QVector<int>{ 1, 4, 5, 6 };
        QTest::newRow("three apart") << QVector<int>{ 2, 4, 6 } << QVector<int>{ 1, 3, 5 };
        QTest::newRow("the first") << QVector<int>{ 1 } << QVector<int>{ 2, 3, 4, 5, 6 };
    }
    // A frame whose surface cannot be locked is not encoded and goes from the ring: every encoded
    // frame carries its own picture under its own time stamp, none an older one.
    void unloadableFrameIsDropped()
    {
        QFETCH(QVector<int>, failingLocks);
        QFETCH(QVector<int>, encoded);
        for (int n = 1; n <= 6; ++n) {
            m_device->failMaps = failingLocks.contains(n) ? 1 : 0;
            const media::VideoFrame input = frame(64, 48, 1000 + 100 * n, 0, 0, uint8_t(n));
            QCOMPARE(m_encoder->Encode(input, nullptr, nullptr), int(media::kCodecOk));
        }
        QCOMPARE(m_device->failMaps, 0);
        QCOMPARE(m_device->mapped, 0);
        QVector<int> pictures;
        QVector<int> stamped;
        for (const std::vector<mfxU8>& picture : fakemfx::record().encodedPictures)
            pictures.append(picture.at(0));
        for (const auto& image : m_images.images)
            stamped.append(int((image.image.timestamp / 90 - 1000) / 100));
        // As text, so that a failure shows the frames.
        auto frames = [](const QVector<int>& numbers) {
            QStringList text;
            for (int number : numbers)
                text.append(QString::number(number));
            return text.join(' ');
        };
        QCOMPARE(frames(pictures), frames(encoded));
        QCOMPARE(frames(stamped), frames(encoded));
    }

    // With every surface held by the encoder, a frame waits about one frame interval, then it is
    // dropped.
    void surfaceWaitIsBounded()
    {
        fakemfx::script().holdSurfaces = true;
        fakemfx::script().encodeSurfaces = 1;
        m_encoder->Release();
        const media::VideoCodec codec = settings();
        QCOMPARE(m_encoder->InitEncode(&codec, 1, 1200), int(media::kCodecOk));
        QCOMPARE(encode(1000), int(media::kCodecOk));
        QCOMPARE(encode(1100), int(media::kCodecOk));
        QCOMPARE(int(m_images.images.size()), 1);
        QVERIFY2(m_clock->slept() >= 33 && m_clock->slept() <= 50, qPrintable(QString::number(m_clock->slept())));
    }

    // A frame not ready within a frame interval is dropped; the next run waits for it to leave the
    // encoder and then encodes its own frame, as a key frame, since the far end missed one.
    void syncWaitIsBounded()
    {
        fakemfx::script().syncResults.push_back(MFX_WRN_IN_EXECUTION);
        QCOMPARE(encode(1000), int(media::kCodecOk));
        QCOMPARE(int(m_images.images.size()), 0);
        QCOMPARE(encode(1100), int(media::kCodecOk));
        QCOMPARE(int(m_images.images.size()), 1);
        QCOMPARE(fakemfx::record().syncWaits, (std::vector<mfxU32>{ 33, 33, 33 }));
        QCOMPARE(m_images.images[0].image.frameType, media::kVideoFrameKey);
    }

    // A full output buffer is replaced by the encoder's size, and that frame is dropped.
    void outputTooSmall()
    {
        fakemfx::script().encodeResults.push_back(MFX_ERR_NOT_ENOUGH_BUFFER);
        QCOMPARE(encode(1000), int(media::kCodecOk));
        QCOMPARE(encode(1100), int(media::kCodecOk));
        QCOMPARE(int(m_images.images.size()), 1);
    }

    void rates_data()
    {
        QTest::addColumn<int>("major");
        QTest::addColumn<int>("minor");
        QTest::addColumn<int>("bitrate");
        QTest::addColumn<std::vector<mfxU16>>("resets");
        QTest::newRow("applied with 1.7") << 1 << 7 << 800 << std::vector<mfxU16>{ 800 };
        QTest::newRow("never with 1.6") << 1 << 6 << 800 << std::vector<mfxU16>{};
        QTest::newRow("applied with 2.0") << 2 << 0 << 800 << std::vector<mfxU16>{ 800 };
    }
    // A new bitrate reaches the encoder at its next frame without a new sequence.
    void rates()
    {
        QFETCH(int, major);
        QFETCH(int, minor);
        QFETCH(int, bitrate);
        QFETCH(std::vector<mfxU16>, resets);
        fakemfx::script().version.Major = mfxU16(major);
        fakemfx::script().version.Minor = mfxU16(minor);
        m_encoder->Release();
        const media::VideoCodec codec = settings();
        QCOMPARE(m_encoder->InitEncode(&codec, 1, 1200), int(media::kCodecOk));
        QCOMPARE(m_encoder->SetRates(0, 30), int(media::kCodecErrParameter));
        QCOMPARE(m_encoder->SetRates(uint32_t(bitrate), 0), int(media::kCodecErrParameter));
        QCOMPARE(m_encoder->SetRates(uint32_t(bitrate), 30), int(media::kCodecOk));
        QCOMPARE(encode(1000), int(media::kCodecOk));
        QCOMPARE(fakemfx::record().resetKbps, resets);
    }

    // What the encoder is set up with.
    void encoderSettings()
    {
        const mfxVideoParam& params = fakemfx::record().encodeParams;
        QCOMPARE(int(params.mfx.CodecProfile), int(MFX_PROFILE_AVC_HIGH));
        QCOMPARE(int(params.mfx.GopPicSize), 3000);
        QCOMPARE(int(params.mfx.GopRefDist), 1);
        QCOMPARE(int(params.mfx.NumRefFrame), 1);
        QCOMPARE(int(params.mfx.TargetKbps), 500);
        QCOMPARE(int(params.mfx.RateControlMethod), int(MFX_RATECONTROL_VBR));
        QCOMPARE(int(params.mfx.FrameInfo.FrameRateExtN), 15);
        QCOMPARE(int(params.IOPattern), int(MFX_IOPATTERN_IN_VIDEO_MEMORY));
        QCOMPARE(int(params.AsyncDepth), 1);
        const mfxExtCodingOption& option = fakemfx::record().codingOption;
        QCOMPARE(int(option.MaxDecFrameBuffering), 1);
        QCOMPARE(int(option.AUDelimiter), int(MFX_CODINGOPTION_OFF));
        QCOMPARE(int(option.RecoveryPointSEI), int(MFX_CODINGOPTION_ON));
        QCOMPARE(int(option.NalHrdConformance), int(MFX_CODINGOPTION_OFF));
        QVERIFY(fakemfx::record().hasCodingOption2);
        QCOMPARE(int(fakemfx::record().handleType), int(MFX_HANDLE_VA_DISPLAY));
        QCOMPARE(int(m_device->views), 0);
    }

    void refusals_data()
    {
        QTest::addColumn<int>("codecType");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("frameRate");
        QTest::newRow("VP8") << int(media::kVideoCodecVP8) << 64 << 30;
        QTest::newRow("no width") << int(media::kVideoCodecH264) << 0 << 30;
        QTest::newRow("no frame rate") << int(media::kVideoCodecH264) << 64 << 0;
    }
    void refusals()
    {
        QFETCH(int, codecType);
        QFETCH(int, width);
        QFETCH(int, frameRate);
        H264EncoderImpl encoder(hwtest::FakeDevice::factory(m_device), *m_clock);
        media::VideoCodec codec = settings();
        codec.codecType = media::VideoCodecType(codecType);
        codec.width = uint16_t(width);
        codec.maxFramerate = uint32_t(frameRate);
        QCOMPARE(encoder.InitEncode(&codec, 1, 1200), int(media::kCodecErrParameter));
        QCOMPARE(encoder.InitEncode(nullptr, 1, 1200), int(media::kCodecErrParameter));
        QCOMPARE(encoder.Encode(frame(64, 48, 1000), nullptr, nullptr), int(media::kCodecUninitialized));
    }

    void missingCallbackOrBuffer()
    {
        H264EncoderImpl encoder(hwtest::FakeDevice::factory(m_device), *m_clock);
        const media::VideoCodec codec = settings();
        QCOMPARE(encoder.InitEncode(&codec, 1, 1200), int(media::kCodecOk));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("has not been set with RegisterEncodeCompleteCallback"));
        QCOMPARE(encoder.Encode(frame(64, 48, 1000), nullptr, nullptr), int(media::kCodecUninitialized));
        media::VideoFrame empty;
        QCOMPARE(m_encoder->Encode(empty, nullptr, nullptr), int(media::kCodecErrParameter));
        // A buffer that is neither I420 nor NV12 and gives no I420 is refused, never read.
        struct Opaque : media::VideoFrameBuffer {
            Type type() const override { return Type::kNative; }
            int width() const override { return 64; }
            int height() const override { return 48; }
        };
        media::VideoFrame opaque;
        opaque.buffer = std::make_shared<Opaque>();
        opaque.ntpTimeMs = 5000;
        QCOMPARE(m_encoder->Encode(opaque, nullptr, nullptr), int(media::kCodecErrParameter));
        QCOMPARE(media::metrics::sampleCount("WebRTC.Video.H264EncoderImpl.Event", 0) > 0, true);
    }
};

QTEST_MAIN(TestHwCodecEncoder)
#include "tst_hwcodecencoder.moc"
