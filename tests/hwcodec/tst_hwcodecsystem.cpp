#include "hwcodec/codecs/VideoCodecList.h"
#include "hwcodec/codecs/h264/h264.h"
#include "hwcodec/src/Fenwaro.h"
#include "hwcodec/src/va_device.h"
#include "tests/common/OutputCapture.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

// The codec on this machine's own Media SDK dispatcher and VA-API. Machines without a render node
// (this one and CI) take the "not supported" roads; a machine with one skips what it cannot show.
class TestHwCodecSystem : public QObject
{
    Q_OBJECT

private:
    static bool hasRenderNode()
    {
        return !QDir(QStringLiteral("/dev/dri")).entryList({ QStringLiteral("renderD*") }, QDir::System).isEmpty();
    }

private slots:
    void probeSaysNotSupported()
    {
        if (hasRenderNode())
            QSKIP("This machine has a render node; its probe may well succeed");
        StdoutCapture capture;
        const bool supported = isH264HardwareSupported();
        const std::vector<media::VideoCodecFormat> codecs = media::defaultVideoCodecs();
        const QByteArray output = capture.restore();
        QVERIFY(!supported);
        QVERIFY2(output.startsWith("Intel SDK NOT supported!!\n"), output.constData());
        QCOMPARE(output.count("Intel SDK NOT supported!!\n"), 2);
        QCOMPARE(QString::fromStdString(codecs.front().name), QString("VP8"));
        for (const auto& codec : codecs)
            QVERIFY(codec.name != "H264");
    }

    // No hardware session: the facades still try the Media SDK's software implementation, which
    // the Linux dispatcher does not have, and stay uninitialised.
    void facadesStayUninitialised()
    {
        if (hasRenderNode())
            QSKIP("This machine has a render node");
        QVERIFY(!hwcodec::hardwareSessionAvailable());
        Fenwaro::Encode::Encoder encoder;
        Fenwaro::Encode::EncodeSettings settings;
        settings.width = 64;
        settings.height = 48;
        StdoutCapture capture;
        QVERIFY(!encoder.Init(settings, nullptr));
        QVERIFY(!encoder.Run());
        QVERIFY(!encoder.GetReader());
        Fenwaro::Decode::Decoder decoder;
        QVERIFY(!decoder.Init(30, nullptr));
        QVERIFY(!decoder.Run());
        capture.restore();
    }

    void vaDevice_data()
    {
        QTest::addColumn<int>("views");
        QTest::addColumn<bool>("nodeIsAFile");
        QTest::addColumn<int>("status");
        QTest::newRow("three views") << 3 << true << int(MFX_ERR_UNSUPPORTED);
        QTest::newRow("no render node") << 1 << false << int(MFX_ERR_DEVICE_FAILED);
        QTest::newRow("a node that is no DRM device") << 0 << true << int(MFX_ERR_NULL_PTR);
    }
    // The device on a folder of our own: a missing node, or one that is not a DRM device.
    void vaDevice()
    {
        QFETCH(int, views);
        QFETCH(bool, nodeIsAFile);
        QFETCH(int, status);
        QTemporaryDir folder;
        if (nodeIsAFile) {
            QFile node(folder.filePath(QStringLiteral("renderD129")));
            QVERIFY(node.open(QIODevice::WriteOnly));
            node.write("not a device");
        }
        hwcodec::CVaDevice device(folder.path().toStdString());
        const int created = int(device.Create(nullptr, mfxU16(views), 1));
        QCOMPARE(created, status);
        if (status != MFX_ERR_UNSUPPORTED)
            QCOMPARE(QString::fromStdString(device.renderNode()), folder.filePath(QStringLiteral("renderD129")));
        mfxHDL handle = nullptr;
        QCOMPARE(device.QueryHandle(MFX_HANDLE_VA_DISPLAY, &handle), MFX_ERR_UNSUPPORTED);
        QCOMPARE(device.QueryHandle(MFX_HANDLE_D3D9_DEVICE_MANAGER, &handle), MFX_ERR_UNSUPPORTED);
        QVERIFY(!handle);
        QCOMPARE(device.Reset(), MFX_ERR_NULL_PTR);
        mfxU32 surface = 0;
        QCOMPARE(device.CreateSurfaces(0x3231564E, 64, 64, 0, 1, &surface), MFX_ERR_UNSUPPORTED);
    }
};

QTEST_GUILESS_MAIN(TestHwCodecSystem)
#include "tst_hwcodecsystem.moc"
