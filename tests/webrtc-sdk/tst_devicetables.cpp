/*
 * Turns caps text into a camera's table of modes, or into the one format a capture starts with,
 * and compares the outcome with a line of text. The table rows go through capabilities() to
 * DeviceManager::buildVideoDevice, and the limit rows through the same helper to
 * VideoCapturer::chooseFormat. The last test skips the caps and derives a VideoFormat straight
 * from a capability. Parsing caps needs GStreamer, so gst_init has to run before the first test.
 */
#include "webrtc-sdk/src/devicemanager.h"
#include "webrtc-sdk/src/gstmapping.h"
#include "webrtc-sdk/src/videocapturer.h"

#include <QTest>

#include <gst/gst.h>

#include <memory>

using namespace kvrtc;

namespace {

// Takes the first entry of kRawTypeFormats with this raw type; a type that is not in the list
// reads "any".
const char* formatName(int rawType)
{
    for (const RawTypeFormat& format : kRawTypeFormats) {
        if (format.rawType == rawType)
            return format.fourCC;
    }
    return "any";
}

// "<name>:<fourCC>@<fps> ... | <current>"
QString table(const VideoDevice& device)
{
    // Entries keep the order in which the device holds them, so a comparison checks the order as
    // well. A device without modes and without a current one gives " | ".
    QStringList entries;
    for (const VideoDevice::Entry& entry : device.capabilities())
        entries.append(QString("%1:%2@%3").arg(QString::fromStdString(entry.first), formatName(entry.second.rawType)).arg(entry.second.maxFPS));
    return entries.join(' ') + " | " + QString::fromStdString(device.currentCapability().name);
}

// capsText must be valid caps syntax, since gst_caps_from_string returns null for text it cannot
// parse. The caps belong to this function and are released before it returns, so the result has to
// hold its own values.
std::vector<VideoCaptureCapability> capabilities(const char* capsText)
{
    GstCaps* caps = gst_caps_from_string(capsText);
    std::vector<VideoCaptureCapability> result = capabilitiesOf(caps);
    gst_caps_unref(caps);
    return result;
}

} // namespace

// A camera's table of capture modes from the caps its provider lists: which modes are taken, how
// they are named, which of two modes of one name stays, and which mode a capture starts in.
class TestDeviceTables : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { gst_init(nullptr, nullptr); }

    void tableFromCaps_data()
    {
        QTest::addColumn<QString>("caps");
        QTest::addColumn<QString>("expected");
        // The caps list the largest mode first and the table comes out smallest first, so the
        // order is the table's own and not the provider's.
        QTest::newRow("named, ordered by width then height, the largest current")
            << "video/x-raw, format=YUY2, width=1280, height=720, framerate=30/1; "
               "video/x-raw, format=YUY2, width=640, height=480, framerate=30/1; "
               "video/x-raw, format=YUY2, width=320, height=240, framerate=30/1"
            << "QVGA:YUY2@30 480p:YUY2@30 720p:YUY2@30 | 720p";
        // Each mode breaks one limit: 1920 x 1080 is too large at a permitted 30 fps, and 1280 x
        // 720 is a permitted size at too high a rate.
        QTest::newRow("only too large or too fast: no mode")
            << "video/x-raw, format=YUY2, width=1920, height=1080, framerate=30/1; "
               "video/x-raw, format=YUY2, width=1280, height=720, framerate=60/1"
            << " | ";
        // MJPEG comes first in the caps and still loses, so a later mode of the same name can
        // replace an earlier one.
        QTest::newRow("YUY2 beats MJPEG")
            << "image/jpeg, width=640, height=480, framerate=30/1; video/x-raw, format=YUY2, width=640, height=480, framerate=30/1"
            << "480p:YUY2@30 | 480p";
        // I420 at 15 fps wins over MJPEG at 30 fps: the rate counts only between formats of equal
        // rank.
        QTest::newRow("rank beats frame rate")
            << "image/jpeg, width=640, height=480, framerate=30/1; video/x-raw, format=I420, width=640, height=480, framerate=15/1"
            << "480p:I420@15 | 480p";
        QTest::newRow("I420 beats NV12")
            << "video/x-raw, format=NV12, width=1280, height=720, framerate=30/1; video/x-raw, format=I420, width=1280, height=720, framerate=10/1"
            << "720p:I420@10 | 720p";
        QTest::newRow("same format, the faster stays")
            << "video/x-raw, format=I420, width=640, height=480, framerate=15/1; video/x-raw, format=I420, width=640, height=480, framerate=30/1"
            << "480p:I420@30 | 480p";
        // YUY2 and UYVY rank the same. At 360p the later UYVY wins with 25 over 15; at QVGA both
        // run at 20 and the UYVY listed first stays, so a replacement has to be strictly faster.
        QTest::newRow("equal rank: the faster, else the first")
            << "video/x-raw, format=YUY2, width=640, height=360, framerate=15/1; video/x-raw, format=UYVY, width=640, height=360, framerate=25/1; "
               "video/x-raw, format=UYVY, width=320, height=240, framerate=20/1; video/x-raw, format=YUY2, width=320, height=240, framerate=20/1"
            << "QVGA:UYVY@20 360p:UYVY@25 | 360p";
        QTest::newRow("other sizes named by size")
            << "video/x-raw, format=YUY2, width=1024, height=576, framerate=30/1; video/x-raw, format=YUY2, width=176, height=144, framerate=30/1"
            << "QCIF:YUY2@30 1024x576:YUY2@30 | 1024x576";
        // The limits are inclusive: 10 fps at 640 x 480 stays while 9 and 31 fps go, and one line
        // above 720 is too many. The small 160 x 120 mode shows that the size has no lower limit
        // above it.
        QTest::newRow("10 and 30 fps in, 9 and 31 out, 1280 x 721 out")
            << "video/x-raw, format=YUY2, width=640, height=480, framerate=10/1; video/x-raw, format=YUY2, width=320, height=240, framerate=9/1; "
               "video/x-raw, format=YUY2, width=352, height=288, framerate=31/1; video/x-raw, format=YUY2, width=1280, height=721, framerate=30/1; "
               "video/x-raw, format=YUY2, width=160, height=120, framerate=30/1"
            << "QQVGA:YUY2@30 480p:YUY2@10 | 480p";
        // The 640 x 480 mode counts as 60 fps and is dropped, although its list also holds 15 and
        // 30. The range from 5 to 25 counts as 25 and passes.
        QTest::newRow("a list of frame rates counts its largest")
            << "video/x-raw, format=YUY2, width=640, height=480, framerate={ (fraction)15/1, (fraction)30/1, (fraction)60/1 }; "
               "video/x-raw, format=YUY2, width=320, height=240, framerate=[ 5/1, 25/1 ]"
            << "QVGA:YUY2@25 | QVGA";
        QTest::newRow("width ties order by height")
            << "video/x-raw, format=YUY2, width=640, height=480, framerate=30/1; video/x-raw, format=YUY2, width=640, height=360, framerate=30/1"
            << "360p:YUY2@30 480p:YUY2@30 | 480p";
    }
    void tableFromCaps()
    {
        QFETCH(QString, caps);
        QFETCH(QString, expected);
        // The builder hands over a raw pointer that the caller owns. The temporary from toLatin1()
        // lives until the end of the whole expression, so the text is valid while the caps are
        // parsed.
        const std::unique_ptr<VideoDevice> device(DeviceManager::buildVideoDevice("camera", "/dev/video0", capabilities(caps.toLatin1())));
        QCOMPARE(table(*device), expected);
    }

    void currentCapabilityNeedsAnEntry()
    {
        const std::unique_ptr<VideoDevice> device(
            DeviceManager::buildVideoDevice("camera", "id", capabilities("video/x-raw, format=YUY2, width=640, height=480, framerate=30/1")));
        // The device has the 480p entry alone, so choosing 720p must leave the current mode as it
        // was. Looking up the missing name gives a capability with an empty name.
        device->setCurrentCapability(VideoCapability("720p", 1280, 720, 30));
        QCOMPARE(device->currentCapability().name, std::string("480p"));
        QVERIFY(device->capability("720p").name.empty());
        QCOMPARE(device->capability("480p").capability.width, 640);
    }

    // The mode a capture starts in for its limits.
    void captureFormatForLimits_data()
    {
        QTest::addColumn<QString>("caps");
        QTest::addColumn<int>("maxWidth");
        QTest::addColumn<int>("maxFrameRate");
        QTest::addColumn<QString>("expected");
        const QString camera = "video/x-raw, format=YUY2, width=1280, height=720, framerate=10/1; "
                               "video/x-raw, format=YUY2, width=640, height=480, framerate=30/1; "
                               "video/x-raw, format=NV12, width=640, height=480, framerate=12/1; "
                               "image/jpeg, width=640, height=480, framerate=12/1; "
                               "video/x-raw, format=I420, width=320, height=240, framerate=30/1";
        // At 640 x 480 both NV12 and MJPEG run at exactly 12 fps and NV12 is preferred. YUY2 at 30
        // is faster than needed, and I420 is a better format but only at the smaller 320 x 240.
        QTest::newRow("the camera limits: the slowest mode that reaches 12 fps, the better format") << camera << 640 << 12 << "640x480 NV12 12";
        QTest::newRow("up to 30 fps") << camera << 640 << 30 << "640x480 YUY2 30";
        // Size goes before rate: 1280 x 720 is taken at 10 fps although 640 x 480 would reach the
        // 30 asked for.
        QTest::newRow("larger allowed") << camera << 1280 << 30 << "1280x720 YUY2 10";
        QTest::newRow("nothing fits: any size") << "video/x-raw, format=YUY2, width=1920, height=1080, framerate=30/1" << 640 << 12
                                                << "0x0 any 0";
    }
    void captureFormatForLimits()
    {
        QFETCH(QString, caps);
        QFETCH(int, maxWidth);
        QFETCH(int, maxFrameRate);
        QFETCH(QString, expected);
        CaptureLimits limits;
        limits.minWidth = 320;
        limits.minHeight = 240;
        limits.maxWidth = maxWidth;
        // Gives 480 lines for a width of 640, since 640 * 9 / 16 is 360, and 720 lines for 1280,
        // where the product is 720.
        limits.maxHeight = maxWidth * 9 / 16 > 480 ? 720 : 480;
        limits.maxFrameRate = maxFrameRate;
        const VideoFormat format = VideoCapturer::chooseFormat(capabilities(caps.toLatin1()), limits);
        QString fourCC = "any";
        for (const RawTypeFormat& known : kRawTypeFormats) {
            // The loop does not break, so the test for "any" keeps the first match. The local
            // fourCC hides the function of that name, hence the kvrtc:: prefix.
            if (fourCC == "any" && kvrtc::fourCC(known.rawType) == format.fourcc)
                fourCC = known.fourCC;
        }
        QCOMPARE(QString("%1x%2 %3 %4").arg(format.width).arg(format.height).arg(fourCC).arg(format.framesPerSecond()), expected);
    }

    void frameIntervals()
    {
        VideoCaptureCapability capability;
        capability.width = 640;
        capability.height = 480;
        capability.maxFPS = 30;
        capability.rawType = kVideoMJPEG;
        VideoFormat format = VideoFormat::of(capability);
        // One second in nanoseconds divided by 30, with the fraction cut off; framesPerSecond()
        // still has to lead back to 30.
        QCOMPARE(format.interval, qint64(33333333));
        QCOMPARE(format.fourcc, uint32_t('M' | 'J' << 8 | 'P' << 16 | uint32_t('G') << 24));
        QCOMPARE(format.framesPerSecond(), 30);
        capability.maxFPS = 0;
        capability.rawType = kVideoUnknown;
        format = VideoFormat::of(capability);
        // A rate of 0 gets a fixed interval instead of a division by zero, and framesPerSecond()
        // must report 0 for it, not a rate worked out from that interval.
        QCOMPARE(format.interval, qint64(100000));
        QCOMPARE(format.fourcc, kAnyFourCC);
        QCOMPARE(format.framesPerSecond(), 0);
    }
};

QTEST_GUILESS_MAIN(TestDeviceTables)
#include "tst_devicetables.moc"
