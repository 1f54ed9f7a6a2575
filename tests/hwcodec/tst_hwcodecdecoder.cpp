#include "hwcodec/codecs/h264/linux/h264_decoder_impl.h"
#include "hwcodec/src/private/buffered_readers.h"
#include "tests/common/OutputCapture.h"
#include "tests/hwcodec/HwCodecTestSupport.h"
#include "tests/hwcodec/fakemfx/FakeMfx.h"

#include <QRegularExpression>
#include <QTest>

using Bytes = std::vector<uint8_t>;

// The engine's own H.264 decoder through the facade and the decode pipeline, on the fake
// dispatcher and a device with surfaces in memory.
class TestHwCodecDecoder : public QObject
{
    Q_OBJECT

private:
    std::shared_ptr<hwtest::FakeDevice::State> m_device;
    std::unique_ptr<hwtest::FakeClock> m_clock;
    std::unique_ptr<H264DecoderImpl> m_decoder;
    hwtest::DecodedFrames m_frames;
    std::unique_ptr<StdoutCapture> m_console;
    Bytes m_data;

    static media::VideoCodec settings(uint32_t frameRate = 30)
    {
        media::VideoCodec codec;
        codec.codecType = media::kVideoCodecH264;
        codec.maxFramerate = frameRate;
        return codec;
    }

    int32_t decode(const Bytes& bytes, uint32_t timestamp, media::FrameType type, bool complete = true)
    {
        m_data = bytes;
        media::EncodedImage image;
        image.buffer = m_data.data();
        image.length = m_data.size();
        image.size = m_data.size();
        image.timestamp = timestamp;
        image.frameType = type;
        image.completeFrame = complete;
        return m_decoder->Decode(image, false, nullptr, nullptr, 0);
    }
    int32_t key(uint32_t timestamp) { return decode(hwtest::keyFrame(), timestamp, media::kVideoFrameKey); }
    int32_t delta(uint32_t timestamp) { return decode(hwtest::deltaFrame(), timestamp, media::kVideoFrameDelta); }

    QVector<uint32_t> timestamps() const
    {
        QVector<uint32_t> result;
        for (const media::VideoFrame& frame : m_frames.frames)
            result.append(frame.timestamp);
        return result;
    }

private slots:
    void init()
    {
        fakemfx::reset();
        m_device = std::make_shared<hwtest::FakeDevice::State>();
        m_clock = std::make_unique<hwtest::FakeClock>();
        m_frames.frames.clear();
        m_console = std::make_unique<StdoutCapture>();
        m_decoder = std::make_unique<H264DecoderImpl>(hwtest::FakeDevice::factory(m_device), *m_clock);
        const media::VideoCodec codec = settings();
        QCOMPARE(m_decoder->InitDecode(&codec, 1), int(media::kCodecOk));
        m_decoder->RegisterDecodeCompleteCallback(&m_frames);
    }
    void cleanup()
    {
        m_frames.frames.clear();
        m_decoder.reset();
        QCOMPARE(m_device->liveSurfaces, 0);
        QCOMPARE(fakemfx::record().openSessions, 0);
        const QByteArray console = m_console->restore();
        if (QTest::currentTestFailed())
            std::fwrite(console.constData(), 1, size_t(console.size()), stderr);
        m_console.reset();
    }

    void keyFrameGate_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("complete");
        QTest::newRow("delta frame") << int(media::kVideoFrameDelta) << true;
        QTest::newRow("incomplete key frame") << int(media::kVideoFrameKey) << false;
    }
    // Nothing before the first complete key frame is pushed or queued.
    void keyFrameGate()
    {
        QFETCH(int, type);
        QFETCH(bool, complete);
        QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("Hw decoder return an error"));
        QCOMPARE(decode(hwtest::keyFrame(), 3000, media::FrameType(type), complete), int(media::kCodecError));
        QVERIFY(m_decoder->isWaitingForKeyFrame());
        QCOMPARE(int(m_decoder->sink()->queuedTimestamps()), 0);
        QVERIFY(!m_decoder->facade()->GetReader()->ring());
    }

    // The first key frame alone cannot set the decoder up; with the next frame it can, and from
    // then on every frame leaves with its own time stamp, one queue entry each.
    void framesCarryTheirOwnTimestamps()
    {
        QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("Hw decoder return an error"));
        QCOMPARE(key(1000), int(media::kCodecError));
        QVERIFY(!m_decoder->isWaitingForKeyFrame());
        QCOMPARE(delta(4000), int(media::kCodecOk));
        QCOMPARE(delta(7000), int(media::kCodecOk));
        QCOMPARE(delta(10000), int(media::kCodecOk));
        QCOMPARE(timestamps(), (QVector<uint32_t>{ 1000, 4000, 7000 }));
        QCOMPARE(int(m_decoder->sink()->queuedTimestamps()), 1);
        QCOMPARE(fakemfx::record().decodedTimeStamps, (std::vector<mfxU64>{ 1000, 4000, 7000 }));
        QCOMPARE(fakemfx::record().decodeInits, 1);
        // A frame of the decoder's crop size; the wait for it is about a frame interval.
        QCOMPARE(m_frames.frames[0].buffer->width(), 1920);
        QCOMPARE(m_frames.frames[0].buffer->height(), 1080);
        QCOMPARE(fakemfx::record().syncWaits.front(), 34u);
    }

    void visibleSize_data()
    {
        QTest::addColumn<int>("cropWidth");
        QTest::addColumn<int>("cropHeight");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::newRow("cropped") << 1920 << 1080 << 1920 << 1080;
        QTest::newRow("no crop width") << 0 << 1080 << 1920 << 1088;
        QTest::newRow("no crop height") << 1920 << 0 << 1920 << 1088;
    }
    void visibleSize()
    {
        QFETCH(int, cropWidth);
        QFETCH(int, cropHeight);
        QFETCH(int, width);
        QFETCH(int, height);
        fakemfx::script().cropWidth = mfxU16(cropWidth);
        fakemfx::script().cropHeight = mfxU16(cropHeight);
        QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("Hw decoder return an error"));
        key(1000);
        QCOMPARE(delta(2000), int(media::kCodecOk));
        QCOMPARE(m_frames.frames.at(0).buffer->width(), width);
        QCOMPARE(m_frames.frames.at(0).buffer->height(), height);
    }

    // A surface handed out with a frame is not given to the decoder again while a frame holds
    // it; the decoder waits for a surface instead, and takes the held one once it is free.
    void heldSurfacesStayLocked()
    {
        fakemfx::script().decodeSurfaces = 2;
        QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("Hw decoder return an error"));
        key(1000);
        QCOMPARE(delta(2000), int(media::kCodecOk));
        QCOMPARE(delta(3000), int(media::kCodecOk));
        QCOMPARE(int(m_frames.frames.size()), 2);
        const std::vector<mfxFrameSurface1*> used = fakemfx::record().workSurfaces;
        QVERIFY(used[0] != used[1]);

        // Both surfaces are held: the next frame waits in the decoder's input.
        QCOMPARE(delta(4000), int(media::kCodecOk));
        QCOMPARE(int(m_frames.frames.size()), 2);
        QCOMPARE(int(fakemfx::record().workSurfaces.size()), 2);

        // The native buffer says what it is, and gives its pixels while the decoder lives.
        const auto& buffer = *m_frames.frames[0].buffer;
        QCOMPARE(buffer.type(), media::VideoFrameBuffer::Type::kNative);
        QCOMPARE(buffer.nativeKind(), int(media::kNativeMfxSurface));
        std::shared_ptr<const media::VideoFrameBuffer> i420 = buffer.toI420();
        QVERIFY(i420);
        QCOMPARE(i420->type(), media::VideoFrameBuffer::Type::kI420);
        QCOMPARE(i420->width(), 1920);

        m_frames.frames.erase(m_frames.frames.begin());
        QCOMPARE(delta(5000), int(media::kCodecOk));
        QCOMPARE(int(fakemfx::record().workSurfaces.size()), 3);
        QCOMPARE(fakemfx::record().workSurfaces[2], used[0]);
        QCOMPARE(m_frames.frames.back().timestamp, 3000u);
    }

    // A lost device is an error for that frame; the decoder then waits for a key frame, which
    // builds the pipeline again.
    void deviceLossWaitsForKeyFrame()
    {
        QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("Hw decoder return an error"));
        key(1000);
        QCOMPARE(delta(2000), int(media::kCodecOk));
        fakemfx::script().decodeResults.push_back(MFX_ERR_DEVICE_LOST);
        QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("Hw decoder return an error"));
        QCOMPARE(delta(3000), int(media::kCodecError));
        QCOMPARE(m_device->resets, 1);
        QVERIFY(m_decoder->isWaitingForKeyFrame());
        QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("Hw decoder return an error"));
        QCOMPARE(delta(4000), int(media::kCodecError));
        QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("Hw decoder return an error"));
        QCOMPARE(key(5000), int(media::kCodecError));
        QCOMPARE(delta(6000), int(media::kCodecOk));
        QCOMPARE(fakemfx::record().decodeInits, 2);
        QCOMPARE(timestamps(), (QVector<uint32_t>{ 1000, 5000 }));
        QVERIFY(m_console->restore().contains("Hardware device was lost or returned unexpected error. Recovering..."));
        m_console = std::make_unique<StdoutCapture>();
    }

    // A frame the decoder refuses is an error once; it is dropped with what follows it up to the
    // next key frame, and decoding goes on there instead of offering it again for good.
    void refusedFrameIsDropped()
    {
        fakemfx::script().corruptFill = 0x99;
        QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("Hw decoder return an error"));
        key(1000);
        QCOMPARE(decode(hwtest::deltaFrame(32, 0x99), 2000, media::kVideoFrameDelta), int(media::kCodecOk));
        QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("Hw decoder return an error"));
        QCOMPARE(delta(3000), int(media::kCodecError));
        QVERIFY(m_decoder->isWaitingForKeyFrame());
        QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("Hw decoder return an error"));
        QCOMPARE(delta(4000), int(media::kCodecError));
        QCOMPARE(key(5000), int(media::kCodecOk));
        QCOMPARE(delta(6000), int(media::kCodecOk));
        QCOMPARE(timestamps(), (QVector<uint32_t>{ 1000, 5000 }));
        QCOMPARE(fakemfx::record().decodeInits, 1);
    }

    // A decoder that cannot be set up fails every frame; the header it took along is gone with
    // it, so the stream starts again at the next key frame.
    void facadeThatCannotStart()
    {
        fakemfx::script().decodeInitStatus = MFX_ERR_UNSUPPORTED;
        for (uint32_t stamp : { 1000u, 2000u, 3000u }) {
            QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("Hw decoder return an error"));
            QCOMPARE(stamp == 1000u ? key(stamp) : delta(stamp), int(media::kCodecError));
        }
        fakemfx::script().decodeInitStatus = MFX_ERR_NONE;
        QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("Hw decoder return an error"));
        QCOMPARE(delta(4000), int(media::kCodecError));
        QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("Hw decoder return an error"));
        QCOMPARE(key(5000), int(media::kCodecError));
        QCOMPARE(delta(6000), int(media::kCodecOk));
        QCOMPARE(timestamps(), (QVector<uint32_t>{ 5000 }));
        QCOMPARE(int(m_decoder->sink()->queuedTimestamps()), 1);
    }

    void lifecycle()
    {
        H264DecoderImpl decoder(hwtest::FakeDevice::factory(m_device), *m_clock);
        media::EncodedImage image;
        Bytes bytes = hwtest::keyFrame();
        image.buffer = bytes.data();
        image.length = bytes.size();
        image.frameType = media::kVideoFrameKey;
        image.completeFrame = true;
        QCOMPARE(decoder.Decode(image, false, nullptr, nullptr, 0), int(media::kCodecUninitialized));
        media::VideoCodec vp8 = settings();
        vp8.codecType = media::kVideoCodecVP8;
        QCOMPARE(decoder.InitDecode(&vp8, 1), int(media::kCodecErrParameter));
        QCOMPARE(decoder.InitDecode(nullptr, 1), int(media::kCodecUninitialized));
        const media::VideoCodec codec = settings(30);
        QCOMPARE(decoder.InitDecode(&codec, 1), int(media::kCodecOk));
        const media::VideoCodec other = settings(60);
        QCOMPARE(decoder.InitDecode(&other, 1), int(media::kCodecOk));

        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("has not been set with RegisterDecodeCompleteCallback"));
        QCOMPARE(decoder.Decode(image, false, nullptr, nullptr, 0), int(media::kCodecUninitialized));
        decoder.RegisterDecodeCompleteCallback(&m_frames);
        media::CodecSpecificInfo info;
        info.codecType = media::kVideoCodecVP8;
        QCOMPARE(decoder.Decode(image, false, nullptr, &info, 0), int(media::kCodecErrParameter));
        media::EncodedImage empty;
        QCOMPARE(decoder.Decode(empty, false, nullptr, nullptr, 0), int(media::kCodecErrParameter));
        QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("Hw decoder return an error"));
        QCOMPARE(decoder.Decode(image, false, nullptr, nullptr, 0), int(media::kCodecError));
        Bytes next = hwtest::deltaFrame();
        image.buffer = next.data();
        image.length = next.size();
        QCOMPARE(decoder.Decode(image, false, nullptr, nullptr, 0), int(media::kCodecOk));
        // The first settings' frame rate is kept: a frame interval of 34 ms, not 17.
        QCOMPARE(fakemfx::record().syncWaits.back(), 34u);

        decoder.RegisterDecodeCompleteCallback(nullptr);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("has not been set with RegisterDecodeCompleteCallback"));
        QCOMPARE(decoder.Decode(image, false, nullptr, nullptr, 0), int(media::kCodecUninitialized));
        QCOMPARE(decoder.Release(), int(media::kCodecOk));
        QCOMPARE(decoder.Decode(image, false, nullptr, nullptr, 0), int(media::kCodecUninitialized));
    }
};

QTEST_MAIN(TestHwCodecDecoder)
#include "tst_hwcodecdecoder.moc"
