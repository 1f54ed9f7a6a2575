/*
 * Runs the decoding and encoding pipelines, and the Decoder and Encoder facades above them,
 * against a scripted media library and a fake device. A test puts versions and results into
 * fakemfx::script() before the call they should affect, then reads fakemfx::record() and the
 * shared device state to see what was called and what was left open. Frames go in through a reader
 * and come out at small recording sinks, which are declared before the pipeline or facade that
 * holds their address and so outlive it.
 */
#include "hwcodec/src/Fenwaro.h"
#include "hwcodec/src/private/buffered_readers.h"
#include "hwcodec/src/private/pipeline_decode.h"
#include "hwcodec/src/private/pipeline_encode.h"
#include "tests/common/OutputCapture.h"
#include "tests/hwcodec/HwCodecTestSupport.h"
#include "tests/hwcodec/fakemfx/FakeMfx.h"

#include <QTest>

using namespace hwcodec;

namespace {
// Keeps the time stamps and not the surfaces, so a test can check the number and the order of
// rendered frames in one comparison. The hold is not stored, so this sink keeps no surface after
// the call.
struct RenderedSurfaces : IDecodeRender {
    std::vector<mfxU64> stamps;
    int Render(mfxFrameSurface1* surface, mfxFrameAllocator*, std::shared_ptr<SurfaceHold>) override
    {
        stamps.push_back(surface->Data.TimeStamp);
        return 0;
    }
};
struct EncodedFrames : IEncodeRender {
    int frames = 0;
    // Returns the new count, so 1 for the first frame; encodeRuns expects MFX_ERR_NONE from the
    // run that gets this value back.
    int Render(const EncodedBitstream&) override { return ++frames; }
};
struct DecodedSurfaces : IDecodeSink {
    int surfaces = 0;
    void OnDecodedSurface(mfxFrameSurface1*, std::shared_ptr<SurfaceHold>) override { ++surfaces; }
};
struct EncodedSurfaces : IEncodeSink {
    int frames = 0;
    void OnEncodedBitstream(const EncodedBitstream&) override { ++frames; }
};
using Calls = QStringList;

// The common starting point, of which a test changes single fields: decodeInit sets the codec and
// the rotation, decodeRuns later sets asyncDepth to 0. The low latency flag is what makes the API
// 1.2 row of decodeInit fail.
DecodeParams decodeParams()
{
    DecodeParams params;
    params.videoType = MFX_CODEC_AVC;
    params.workMode = 1;
    params.memType = 1;
    params.useHWLib = true;
    params.lowLatency = true;
    params.maxFrameRate = 30;
    params.asyncDepth = 1;
    return params;
}
} // namespace

// The decode and encode pipelines on their own, on the fake dispatcher.
class TestHwCodecPipelines : public QObject
{
    Q_OBJECT

private:
    // The test keeps its own reference, so the counts can still be read after the pipeline and its
    // device are gone, as the liveSurfaces checks need.
    std::shared_ptr<hwtest::FakeDevice::State> m_device;
    // Not renewed by init(), so one clock serves the test functions one after another.
    hwtest::FakeClock m_clock;

    // Stamps the key frame 1 and the deltas from 2 on: three deltas give stamps 1 to 4. The last
    // frame pushed cannot be decoded yet, so push one frame more than the test has to get out.
    void pushStream(CH264BufferedFrameReader& reader, int deltas)
    {
        const std::vector<uint8_t> key = hwtest::keyFrame();
        reader.PushData(key.data(), mfxU32(key.size()), 1);
        for (int i = 0; i < deltas; ++i) {
            const std::vector<uint8_t> delta = hwtest::deltaFrame();
            reader.PushData(delta.data(), mfxU32(delta.size()), mfxU64(2 + i));
        }
    }

private slots:
    // Qt Test calls this before each test function and again before each data row, so scripted
    // results and counts such as views or resets start afresh every time.
    void init()
    {
        fakemfx::reset();
        m_device = std::make_shared<hwtest::FakeDevice::State>();
    }

    void decodeInit_data()
    {
        QTest::addColumn<uint>("codec");
        QTest::addColumn<int>("rotation");
        QTest::addColumn<int>("major");
        QTest::addColumn<int>("minor");
        QTest::addColumn<int>("initStatus");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("printed");
        QTest::newRow("AVC") << uint(MFX_CODEC_AVC) << 0 << 1 << 35 << 0 << int(MFX_ERR_NONE) << QByteArray("Decoded API VERSION USED 1.35");
        // Also shows that a rotation of 90 is accepted, where the row with 45 is refused.
        QTest::newRow("HEVC is set up as AVC") << uint(MFX_CODEC_HEVC) << 90 << 1 << 35 << 0 << int(MFX_ERR_NONE) << QByteArray("Decoded Fenwaro is using HW true");
        QTest::newRow("MPEG-2") << uint(MFX_CODEC_MPEG2) << 0 << 1 << 35 << 0 << int(MFX_ERR_UNSUPPORTED) << QByteArray();
        QTest::newRow("rotation 45") << uint(MFX_CODEC_AVC) << 45 << 1 << 35 << 0 << int(MFX_ERR_UNSUPPORTED) << QByteArray("Return on error: error code -3");
        QTest::newRow("low latency on 1.2") << uint(MFX_CODEC_AVC) << 0 << 1 << 2 << 0 << int(MFX_ERR_UNSUPPORTED)
                                            << QByteArray("error: Low Latency mode is not supported in the 1.2 API version\n");
        // Here the minor number, 0, is below the 2 of the refused row, so a check that looked at
        // the minor number alone would fail this row.
        QTest::newRow("low latency on 2.0") << uint(MFX_CODEC_AVC) << 0 << 2 << 0 << 0 << int(MFX_ERR_NONE)
                                            << QByteArray("Decoded API VERSION USED 2.0");
        QTest::newRow("no hardware session") << uint(MFX_CODEC_AVC) << 0 << 1 << 35 << int(MFX_ERR_UNSUPPORTED)
                                             << int(MFX_ERR_UNSUPPORTED) << QByteArray();
    }
    void decodeInit()
    {
        QFETCH(uint, codec);
        QFETCH(int, rotation);
        QFETCH(int, major);
        QFETCH(int, minor);
        QFETCH(int, initStatus);
        QFETCH(int, status);
        QFETCH(QByteArray, printed);
        fakemfx::script().version.Major = mfxU16(major);
        fakemfx::script().version.Minor = mfxU16(minor);
        fakemfx::script().initStatus = mfxStatus(initStatus);
        CH264BufferedFrameReader reader;
        reader.Init();
        RenderedSurfaces render;
        // Starts after reader.Init(), so anything printed there is not part of the text compared
        // below.
        StdoutCapture output;
        pushStream(reader, 1);
        DecodeParams params = decodeParams();
        params.videoType = codec;
        params.rotation = mfxU32(rotation);
        {
            // The inner scope destroys the pipeline before the sessions and surfaces left over are
            // counted.
            CDecodingPipeline pipeline(&render, &reader, hwtest::FakeDevice::factory(m_device), m_clock);
            QCOMPARE(int(pipeline.Init(&params)), status);
            if (status == MFX_ERR_NONE) {
                QCOMPARE(int(pipeline.videoParams().mfx.CodecId), int(MFX_CODEC_AVC));
                QCOMPARE(int(pipeline.videoParams().IOPattern), int(MFX_IOPATTERN_OUT_VIDEO_MEMORY));
                QCOMPARE(int(m_device->views), 1);
            }
        }
        const QByteArray text = output.restore();
        // A row without a text accepts no output or exactly this one line. The other rows only
        // need their text somewhere in the output, so further lines do not fail them.
        if (printed.isEmpty())
            QVERIFY2(text.isEmpty() || text == "Creating CircularBuffer\n", text.constData());
        else
            QVERIFY2(text.contains(printed), text.constData());
        // Reached by the rows with a failing Init() too: a half-built pipeline must also give back
        // its session and surfaces.
        QCOMPARE(fakemfx::record().openSessions, 0);
        QCOMPARE(m_device->liveSurfaces, 0);
    }

    // A busy device ends the run at once; the frame stays in the input and goes with the next run.
    // With an asynchronous depth of 0 nothing is ever decoded.
    void decodeRuns()
    {
        CH264BufferedFrameReader reader;
        reader.Init();
        RenderedSurfaces render;
        StdoutCapture output;
        pushStream(reader, 3);
        DecodeParams params = decodeParams();
        CDecodingPipeline pipeline(&render, &reader, hwtest::FakeDevice::factory(m_device), m_clock);
        QCOMPARE(pipeline.Init(&params), MFX_ERR_NONE);
        // Queued after Init() so that the first run meets it. It is used up there, and the
        // following runs decode normally.
        fakemfx::script().decodeResults.push_back(MFX_WRN_DEVICE_BUSY);
        QCOMPARE(pipeline.Run(), MFX_WRN_DEVICE_BUSY);
        // The pipeline does not wait for a busy device itself; trying again is left to the caller.
        QCOMPARE(m_clock.slept(), 0);
        QVERIFY(pipeline.inputBitstream().DataLength > 0);
        QCOMPARE(pipeline.Run(), MFX_ERR_NONE);
        QCOMPARE(pipeline.Run(), MFX_ERR_NONE);
        QCOMPARE(pipeline.Run(), MFX_ERR_NONE);
        // Four runs give three stamps: the busy one rendered nothing, and stamp 1 is present
        // because the second run decoded the frame that had been kept. Stamp 4 is still in the
        // reader.
        QCOMPARE(render.stamps, (std::vector<mfxU64>{ 1, 2, 3 }));
        // The last frame waits for the start code of the one after it.
        QCOMPARE(pipeline.Run(), MFX_ERR_NOT_ENOUGH_BUFFER);
        // Ends the first redirection of stdout before the second capture begins.
        output.restore();

        CH264BufferedFrameReader second;
        second.Init();
        StdoutCapture quiet;
        pushStream(second, 3);
        params.asyncDepth = 0;
        CDecodingPipeline idle(&render, &second, hwtest::FakeDevice::factory(m_device), m_clock);
        QCOMPARE(idle.Init(&params), MFX_ERR_NONE);
        QCOMPARE(idle.Run(), MFX_ERR_MORE_DATA);
        QCOMPARE(idle.Run(), MFX_ERR_MORE_DATA);
        quiet.restore();
        // Both pipelines share this sink, so a count still at 3 proves that the idle one rendered
        // nothing.
        QCOMPARE(int(render.stamps.size()), 3);
    }

    void adapterNumber_data()
    {
        QTest::addColumn<int>("implementation");
        QTest::addColumn<int>("adapter");
        QTest::newRow("first hardware") << int(MFX_IMPL_HARDWARE) << 0;
        QTest::newRow("software") << int(MFX_IMPL_SOFTWARE) << 0;
        // The interface flag is combined with the base value here and must not change the adapter
        // number.
        QTest::newRow("second") << int(MFX_IMPL_HARDWARE2 | MFX_IMPL_VIA_VAAPI) << 1;
        QTest::newRow("third") << int(MFX_IMPL_HARDWARE3) << 2;
        QTest::newRow("fourth") << int(MFX_IMPL_HARDWARE4) << 3;
        QTest::newRow("any") << int(MFX_IMPL_HARDWARE_ANY) << 0;
    }
    void adapterNumber()
    {
        QFETCH(int, implementation);
        QFETCH(int, adapter);
        fakemfx::script().implementation = mfxIMPL(implementation);
        // The minor number comes first in mfxVersion, so this asks for API 1.0.
        mfxVersion version{ { 0, 1 } };
        mfxSession session = nullptr;
        QCOMPARE(MFXInit(MFX_IMPL_HARDWARE, &version, &session), MFX_ERR_NONE);
        QCOMPARE(int(GetAdapterNumber(session)), adapter);
        MFXClose(session);
        // Without a session the function opens one of its own. The last recorded request shows
        // this: it is for any hardware, while the test itself asked for MFX_IMPL_HARDWARE.
        QCOMPARE(int(GetAdapterNumber(nullptr)), adapter);
        QCOMPARE(fakemfx::record().initImplementations.back(), mfxIMPL(MFX_IMPL_HARDWARE_ANY));
    }

    void deviceLossClosesTheSessionFirst_data()
    {
        QTest::addColumn<bool>("decoder");
        QTest::addColumn<int>("loss");
        QTest::addColumn<Calls>("calls"); // from the run that met the loss on, as far as they are fixed
        const Calls decode{ "MFXVideoDECODE_Close", "device destroys surfaces", "MFXClose", "device reset", "device shut down" };
        // One call longer than the decoder's list, because the encoder opens a new session after
        // the loss while the decoder stays uninitialized.
        const Calls encode{ "MFXVideoENCODE_Close", "device destroys surfaces", "MFXClose", "device reset", "device shut down",
                            "MFXInit" };
        QTest::newRow("decoder, device lost") << true << int(MFX_ERR_DEVICE_LOST) << decode;
        QTest::newRow("decoder, device failed") << true << int(MFX_ERR_DEVICE_FAILED) << decode;
        QTest::newRow("encoder, device lost") << false << int(MFX_ERR_DEVICE_LOST) << encode;
        QTest::newRow("encoder, device failed") << false << int(MFX_ERR_DEVICE_FAILED) << encode;
    }
    // After a lost device the facade closes the decoder or encoder and the session while their
    // display stands, and only then resets the device (which terminates that display), and then
    // drops it: nothing of the session is used after its display has gone.
    void deviceLossClosesTheSessionFirst()
    {
        QFETCH(bool, decoder);
        QFETCH(int, loss);
        QFETCH(Calls, calls);
        StdoutCapture output;
        size_t mark = 0;
        if (decoder) {
            DecodedSurfaces sink;
            Fenwaro::Decode::Decoder facade(hwtest::FakeDevice::factory(m_device), m_clock);
            // Four frames leave a complete one for the good run and another for the run that meets
            // the loss.
            pushStream(*facade.GetReader(), 3);
            QVERIFY(facade.Init(30, &sink));
            QVERIFY(facade.Run());
            QCOMPARE(sink.surfaces, 1);
            fakemfx::script().decodeResults.push_back(mfxStatus(loss));
            // Remembers how many calls came before the failing run, so the setup and the good run
            // stay out of the comparison.
            mark = fakemfx::record().calls.size();
            QVERIFY(!facade.Run());
            QVERIFY(!facade.isInitialized());
        } else {
            EncodedSurfaces sink;
            Fenwaro::Encode::Encoder facade(hwtest::FakeDevice::factory(m_device), m_clock);
            Fenwaro::Encode::EncodeSettings settings;
            settings.width = 32;
            settings.height = 16;
            QVERIFY(facade.Init(settings, &sink));
            const std::vector<uint8_t> frame(32 * 16 * 3 / 2, 9);
            facade.GetReader()->PushData(frame.data(), mfxU32(frame.size()), false);
            QVERIFY(facade.Run());
            QCOMPARE(sink.frames, 1);
            fakemfx::script().encodeResults.push_back(mfxStatus(loss));
            facade.GetReader()->PushData(frame.data(), mfxU32(frame.size()), false);
            mark = fakemfx::record().calls.size();
            // False only says that this run failed. The facade has already recovered by then and
            // can be used on.
            QVERIFY(!facade.Run());
            // Built again on a new device.
            QVERIFY(facade.isInitialized());
            QCOMPARE(fakemfx::record().encodeInits, 2);
        }
        Calls after;
        const std::vector<std::string>& recorded = fakemfx::record().calls;
        // Stops at the expected length, so calls after the fifth for the decoder or the sixth for
        // the encoder are not compared. If fewer were recorded, the shorter list fails the
        // comparison.
        for (size_t i = mark; i < recorded.size() && after.size() < calls.size(); ++i)
            after.append(QString::fromStdString(recorded[i]));
        QCOMPARE(after, calls);
        QCOMPARE(m_device->resets, 1);
        QVERIFY(output.restore().contains("Recovering..."));
        // The facade went out of scope with its branch, so the session the encoder opened after
        // the loss must be closed as well.
        QCOMPARE(fakemfx::record().openSessions, 0);
        QCOMPARE(m_device->liveSurfaces, 0);
    }

    // A run with nothing pushed unlocks the surface it locked; a frame rate change has no effect
    // on the encoder (15/1 stays).
    void encodeRuns()
    {
        CBufferedYUVReader reader;
        EncodedFrames render;
        EncodeParams params;
        params.codecId = MFX_CODEC_AVC;
        params.colorFormat = MFX_FOURCC_YV12;
        params.picStruct = MFX_PICSTRUCT_PROGRESSIVE;
        params.width = params.dstWidth = 32;
        params.height = params.dstHeight = 16;
        params.bitrate = 300;
        params.frameRate = 30;
        params.useHWLib = true;
        params.asyncDepth = 1;
        params.memType = 1;
        StdoutCapture output;
        CEncodingPipeline pipeline(&render, &reader, hwtest::FakeDevice::factory(m_device), m_clock);
        QCOMPARE(pipeline.Init(&params), MFX_ERR_NONE);
        QCOMPARE(pipeline.Run(), MFX_ERR_NOT_ENOUGH_BUFFER);
        QCOMPARE(m_device->mapped, 0);
        // Asks for new rates through the reader. The next run has to clear the flag, yet no
        // bitrate reset may be recorded.
        reader.m_frameRate = 60;
        reader.m_bitrate = 0;
        reader.m_ratesChanged = true;
        // A YV12 frame of 32 by 16 takes 768 bytes: 512 for luma and 128 for each of the two
        // chroma planes.
        const std::vector<uint8_t> frame(32 * 16 * 3 / 2, 9);
        reader.PushData(frame.data(), mfxU32(frame.size()), false);
        QCOMPARE(pipeline.Run(), MFX_ERR_NONE);
        QVERIFY(!reader.m_ratesChanged);
        QVERIFY(fakemfx::record().resetKbps.empty());
        QCOMPARE(int(pipeline.encoderParams().mfx.FrameInfo.FrameRateExtN), 15);
        QCOMPARE(render.frames, 1);
        // Matches 1000 / 30 in whole milliseconds, from the frame rate given to Init(). The 60 set
        // on the reader would give 16.
        QCOMPARE(pipeline.frameWaitMs(), 33);
        QVERIFY(output.restore().contains("Encoded API VERSION USED 1.35\n"));
    }
};

// The Q_OBJECT class is defined in this source file, so the moc output has to be included here
// after it, or its meta-object code would be missing at link time.
QTEST_MAIN(TestHwCodecPipelines)
#include "tst_hwcodecpipelines.moc"
