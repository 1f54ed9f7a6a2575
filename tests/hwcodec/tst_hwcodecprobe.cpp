/*
 * Checks what the hardware probe answers and prints, and how the default, filtered and single
 * codec queries depend on it. Each test scripts a session status or an API version, makes the
 * call, and where it matters counts the sessions requested, which tells how often the probe ran.
 * Creating an encoder or decoder is expected to request none.
 */
#include "hwcodec/codecs/VideoCodecList.h"
#include "hwcodec/codecs/h264/h264.h"
#include "tests/common/OutputCapture.h"
#include "tests/hwcodec/fakemfx/FakeMfx.h"

#include <QTest>

// The hardware-support probe and the codec list that follows from it, against runtimes of any
// version played by the fake dispatcher.
class TestHwCodecProbe : public QObject
{
    Q_OBJECT

private:
    // Keeps order and spelling, so the list comparisons also catch a codec in the wrong place or a
    // name whose case was changed.
    static QStringList names(const std::vector<media::VideoCodecFormat>& codecs)
    {
        QStringList result;
        for (const auto& codec : codecs)
            result << QString::fromStdString(codec.name);
        return result;
    }

private slots:
    // Runs before each data row too, so the probe counts start at zero.
    void init() { fakemfx::reset(); }

    void probe_data()
    {
        QTest::addColumn<int>("initStatus");
        QTest::addColumn<int>("major");
        QTest::addColumn<int>("minor");
        QTest::addColumn<bool>("supported");
        QTest::addColumn<QByteArray>("output");
        QTest::newRow("no hardware") << int(MFX_ERR_UNSUPPORTED) << 1 << 35 << false << QByteArray("Intel SDK NOT supported!!\n");
        QTest::newRow("1.6") << int(MFX_ERR_NONE) << 1 << 6 << false
                             << QByteArray("Intel SDK version 1.6\nIntel SDK version NOT supported!!\n");
        QTest::newRow("1.7") << int(MFX_ERR_NONE) << 1 << 7 << true << QByteArray("Intel SDK version 1.7\nIntel SDK supported\n");
        // The minor number 0 is below the required 7, so the major number has to be considered
        // first for this row to pass.
        QTest::newRow("2.0") << int(MFX_ERR_NONE) << 2 << 0 << true << QByteArray("Intel SDK version 2.0\nIntel SDK supported\n");
    }
    // One hardware session of API 1.0, opened and closed again whatever the outcome.
    void probe()
    {
        QFETCH(int, initStatus);
        QFETCH(int, major);
        QFETCH(int, minor);
        QFETCH(bool, supported);
        QFETCH(QByteArray, output);
        fakemfx::script().initStatus = mfxStatus(initStatus);
        fakemfx::script().version.Major = mfxU16(major);
        fakemfx::script().version.Minor = mfxU16(minor);
        StdoutCapture capture;
        QCOMPARE(isH264HardwareSupported(), supported);
        QCOMPARE(capture.restore(), output);
        QCOMPARE(fakemfx::record().initImplementations, std::vector<mfxIMPL>{ MFX_IMPL_HARDWARE });
        // One close is expected in the row without hardware too, where MFXInit reports a failure.
        QCOMPARE(fakemfx::record().closes, 1);
        QCOMPARE(fakemfx::record().openSessions, 0);
    }

    void codecList_data()
    {
        QTest::addColumn<int>("minor");
        QTest::addColumn<QStringList>("codecs");
        QTest::addColumn<int>("probes");
        // A failed first probe leaves H264 out at once, so the second one is not made; the 1.7 row
        // needs both.
        QTest::newRow("1.6") << 6 << QStringList{ "VP8", "VP9", "red", "ulpfec" } << 1;
        QTest::newRow("1.7") << 7 << QStringList{ "H264", "VP8", "VP9", "red", "ulpfec" } << 2;
    }
    // H.264 first with its payload types when the probe passes as encoder and as decoder test.
    void codecList()
    {
        QFETCH(int, minor);
        QFETCH(QStringList, codecs);
        QFETCH(int, probes);
        // Only the minor number is scripted; the row names rely on reset() leaving the major
        // number at 1.
        fakemfx::script().version.Minor = mfxU16(minor);
        StdoutCapture capture;
        const std::vector<media::VideoCodecFormat> list = media::defaultVideoCodecs();
        capture.restore();
        QCOMPARE(names(list), codecs);
        QCOMPARE(int(fakemfx::record().initImplementations.size()), probes);
        // Covers both rows: with two probes H264 must be first with payload type 107, and with one
        // the first entry is VP8, so both sides are 0.
        QCOMPARE(list.front().name == "H264" ? list.front().payloadType : 0, probes == 2 ? 107 : 0);
        if (probes == 2) {
            QCOMPARE(list[0].rtxPayloadType, 99);
            QCOMPARE(QString::fromStdString(list[0].parameters.at("profile-level-id")), QString("42e01f"));
            QCOMPARE(QString::fromStdString(list[0].parameters.at("packetization-mode")), QString("1"));
            QCOMPARE(QString::fromStdString(list[0].parameters.at("level-asymmetry-allowed")), QString("1"));
        }
        // Used below without a test for end(): if VP8 were missing, the comparison of the names
        // would already have returned from the function.
        const auto vp8 = std::find_if(list.begin(), list.end(), [](const auto& codec) { return codec.name == "VP8"; });
        QCOMPARE(vp8->payloadType, 100);
        QCOMPARE(vp8->rtxPayloadType, 96);
        QCOMPARE(list.back().payloadType, 117);
        QCOMPARE(list.back().rtxPayloadType, -1);
    }

    // A session description's H.264 entries go when the hardware cannot take them.
    void offeredCodecsAreFiltered()
    {
        // H.264 appears twice in different case, and both entries must share one fate. AV1 is
        // dropped with and without hardware.
        const std::vector<media::VideoCodecFormat> offered{ { "h264", 102, 103, {} }, { "VP8", 96, 97, {} },
                                                           { "H264", 125, -1, {} }, { "AV1", 45, -1, {} },
                                                           { "red", 116, -1, {} } };
        StdoutCapture capture;
        QCOMPARE(names(media::filterSupportedCodecs(offered)), (QStringList{ "h264", "VP8", "H264", "red" }));
        // Changed between two calls with the same offer: the second result differs, so the answer
        // of the first probe must not be kept.
        fakemfx::script().initStatus = MFX_ERR_UNSUPPORTED;
        QCOMPARE(names(media::filterSupportedCodecs(offered)), (QStringList{ "VP8", "red" }));
        capture.restore();
        QVERIFY(!media::isCodecSupported("H264"));
        // Passes while the script still refuses hardware, and in lower case: VP9 does not depend
        // on the probe, and case is ignored.
        QVERIFY(media::isCodecSupported("vp9"));
    }

    void creation()
    {
        std::unique_ptr<H264Encoder> encoder = H264Encoder::Create();
        std::unique_ptr<H264Decoder> decoder = H264Decoder::Create();
        // The two names differ in case as well as in ending, and the comparison is case-sensitive.
        QCOMPARE(QByteArray(encoder->ImplementationName()), QByteArray("FenwaroH264"));
        QCOMPARE(QByteArray(decoder->ImplementationName()), QByteArray("fenwaro"));
        QVERIFY(decoder->PrefersLateDecoding());
        QVERIFY(!encoder->SupportsNativeHandle());
        // Neither asks the probe.
        QVERIFY(fakemfx::record().initImplementations.empty());
    }
};

// Defines main(), so this source needs an executable of its own, separate from other tests that
// use QTEST_MAIN.
QTEST_MAIN(TestHwCodecProbe)
#include "tst_hwcodecprobe.moc"
