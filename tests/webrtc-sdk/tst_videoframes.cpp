/*
 * Checks how a picture travels from I420 planes to packed RGB, from a video source to the item
 * that shows it, and into the rectangle it is drawn in. Pictures of known colours are built,
 * converted and read back by colour name, so a wrong chroma sample or row offset shows up as a
 * wrong name. The source tests rely on a pull protocol: a frame is announced only when the
 * consumer has asked for one, and newer frames replace the one held back. Drawing is tested as
 * plain arithmetic on sizes, without a window.
 */
#include "VideoPattern.h"

#include "webrtc-sdk/src/surface.h"
#include "webrtc-sdk/src/videofborenderer.h"
#include "webrtc-sdk/src/videoframe.h"
#include "webrtc-sdk/src/videogeometry.h"
#include "webrtc-sdk/src/videosource.h"

#include "tests/common/TestEnvironment.h"

#include <QGuiApplication>
#include <QSignalSpy>
#include <QTest>

using namespace kvrtc;
using namespace VideoPattern;

Q_DECLARE_METATYPE(QRect)

// Frames from I420 to RGB, their hand-over from the delivering thread to the item, and where the
// item draws them.
class TestVideoFrames : public QObject
{
    Q_OBJECT

private:
    static QString pixelAt(const Surface& surface, int x, int y)
    {
        // Rows follow each other without padding at 3 bytes a pixel: in a surface 4 wide, pixel
        // (1, 2) starts at byte (2 * 4 + 1) * 3 = 27. The row is widened before the multiplication
        // so that the offset is not computed in int.
        const auto* p = reinterpret_cast<const uint8_t*>(surface.pixels().constData()) + (qsizetype(y) * surface.width() + x) * 3;
        return classify(p[0], p[1], p[2]);
    }

private slots:
    // Qt must know the frame type before a queued signal can carry it to another thread or a
    // QSignalSpy can record it.
    void initTestCase() { registerVideoFrameMetaType(); }

    // Exact values of the fixed-point conversion.
    void conversionValues_data()
    {
        QTest::addColumn<int>("y");
        QTest::addColumn<int>("u");
        QTest::addColumn<int>("v");
        QTest::addColumn<QColor>("rgb");
        QTest::newRow("black") << 16 << 128 << 128 << QColor(0, 0, 0);
        // Luma 16 to 235 is spread over 0 to 255, so exact arithmetic would give 255 here; 254
        // pins the loss in the fixed-point factor.
        QTest::newRow("white (16.16 rounds down)") << 235 << 128 << 128 << QColor(254, 254, 254);
        QTest::newRow("below black clamps") << 0 << 128 << 128 << QColor(0, 0, 0);
        QTest::newRow("above white clamps") << 255 << 128 << 128 << QColor(255, 255, 255);
        QTest::newRow("red") << 81 << 90 << 240 << QColor(254, 0, 0);
        QTest::newRow("mid gray") << 126 << 128 << 128 << QColor(128, 128, 128);
        // With the usual BT.601 factors blue comes to about 0.9 (1.164 * 129 - 2.017 * 74), so the
        // expected 0 holds only if fractions are cut off, not rounded.
        QTest::newRow("green") << 145 << 54 << 34 << QColor(0, 255, 0);
    }
    void conversionValues()
    {
        QFETCH(int, y);
        QFETCH(int, u);
        QFETCH(int, v);
        QFETCH(QColor, rgb);
        // A 2 x 2 picture has a single chroma sample, so all four pixels must come out alike.
        const Picture picture = make(2, 2, [&](int, int) { return Yuv { uint8_t(y), uint8_t(u), uint8_t(v) }; });
        uint8_t out[12];
        Surface::convertI420ToRgb(picture.y.data(), picture.strideY, picture.u.data(), picture.strideC, picture.v.data(),
                                  picture.strideC, 2, 2, out);
        for (int pixel = 0; pixel < 4; ++pixel)
            QCOMPARE(QColor(out[pixel * 3], out[pixel * 3 + 1], out[pixel * 3 + 2]), rgb);
    }

    // Every 2x2 block has its own chroma; odd sizes have half blocks at the right and bottom that
    // take the last chroma sample. Copied from planes with padded strides, as capture delivers.
    void picturesOfAnySize_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("padding");
        QTest::newRow("640 x 480") << 640 << 480 << 0;
        QTest::newRow("4 x 4 padded") << 4 << 4 << 12;
        QTest::newRow("3 x 3") << 3 << 3 << 0;
        QTest::newRow("5 x 2") << 5 << 2 << 3;
        QTest::newRow("2 x 5") << 2 << 5 << 0;
        QTest::newRow("1 x 1") << 1 << 1 << 7;
        QTest::newRow("641 x 481 padded") << 641 << 481 << 63;
    }
    void picturesOfAnySize()
    {
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(int, padding);
        // A checkerboard of 2x2 blocks in four colours.
        const Yuv colours[4] = { kRed, kGreen, kBlue, kWhite };
        const char* names[4] = { "red", "green", "blue", "white" };
        // Blocks next to each other differ by 1 across and by 2 down, modulo 4, so chroma taken
        // from a neighbouring block gives another colour. Pixel (5, 2) is in block (2 + 2) % 4 =
        // 0, red.
        auto block = [](int x, int y) { return ((x / 2) + 2 * (y / 2)) % 4; };
        const Picture picture = make(width, height, [&](int x, int y) { return colours[block(x, y)]; }, padding);
        const VideoFramePtr frame = VideoSource::_getSWFrame(picture.frame());
        QVERIFY(frame);
        QCOMPARE(frame->width(), width);
        QCOMPARE(frame->height(), height);
        const Surface& surface = *frame->surface();
        // The padding of the source planes must not reach the surface: 4 x 4 with 12 bytes of
        // padding still gives 48 bytes.
        QCOMPARE(surface.pixels().size(), width * height * 3);
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                if (pixelAt(surface, x, y) != names[block(x, y)])
                    QFAIL(qPrintable(QString("pixel %1,%2 is %3, not %4").arg(x).arg(y).arg(pixelAt(surface, x, y), names[block(x, y)])));
            }
        }
    }

    // A packed picture needs w * h luma bytes plus two chroma planes of ceil(w / 2) * ceil(h / 2)
    // each: 24 bytes for 4 x 4 and 17 for 3 x 3, where the row below offers only 13.
    void packedArrayOfTheWrongSizeIsRefused_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("bytes");
        QTest::newRow("empty") << 4 << 4 << 0;
        // 3 x 3 with chroma planes of w x h / 4 bytes, too short for ceil(3 / 2) x ceil(3 / 2).
        QTest::newRow("3 x 3, chroma rounded down") << 3 << 3 << 9 + 2 + 2;
        QTest::newRow("one byte short") << 4 << 4 << 16 + 4 + 3;
        QTest::newRow("no size") << 0 << 4 << 16;
    }
    void packedArrayOfTheWrongSizeIsRefused()
    {
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(int, bytes);
        const Surface surface(QByteArray(bytes, char(128)), width, height);
        QVERIFY(surface.pixels().isEmpty());
        // A frame around a refused surface can still be constructed; it is mapping it that must
        // fail.
        QVERIFY(!VideoFrame(new Surface(QByteArray(bytes, char(128)), width, height)).map(0));
    }

    // The first frame goes out at once; then one per pull, always the newest.
    void framesArePulled()
    {
        VideoSource source;
        // The spy has to be attached before the first frame, which is announced from within
        // OnFrame(). Everything here runs on one thread, so the counts can be checked without an
        // event loop.
        QSignalSpy ready(&source, &VideoSource::frameReady);
        const Picture red = make(4, 4, [](int, int) { return kRed; });
        const Picture blue = make(4, 4, [](int, int) { return kBlue; });
        const Picture green = make(4, 4, [](int, int) { return kGreen; });
        auto colourOf = [&](int signal) {
            const VideoFramePtr frame = ready.at(signal).at(0).value<VideoFramePtr>();
            return pixelAt(*frame->surface(), 0, 0);
        };

        source.OnFrame(red.frame());
        QCOMPARE(ready.count(), 1);
        QCOMPARE(colourOf(0), QString("red"));
        // Two frames before the next pull: only the second is ever handed out.
        source.OnFrame(blue.frame());
        source.OnFrame(green.frame());
        QCOMPARE(ready.count(), 1);
        // The test plays the consumer here: the pull is a signal of the source that the consumer
        // emits when it wants the next frame.
        emit source.pullFrame();
        QCOMPARE(ready.count(), 2);
        QCOMPARE(colourOf(1), QString("green"));
        // Nothing newer: the pull waits, and the next frame goes out as it arrives.
        emit source.pullFrame();
        emit source.pullFrame();
        QCOMPARE(ready.count(), 2);
        source.OnFrame(blue.frame());
        QCOMPARE(ready.count(), 3);
        QCOMPARE(colourOf(2), QString("blue"));
        // Pulls do not add up: the two made while nothing was waiting were both answered by the
        // blue frame, so this one is held back until another pull.
        source.OnFrame(red.frame());
        QCOMPARE(ready.count(), 3);
    }

    // A frame delivered on another thread reaches the item queued, as a VideoFramePtr.
    void frameCrossesThreads()
    {
        VideoSource source;
        VideoFBORenderer item;
        item.setSource(&source);
        const Picture red = make(6, 4, [](int, int) { return kRed; });
        std::thread capture([&] { source.OnFrame(red.frame()); });
        capture.join();
        // The queued signal arrives only when this thread's event loop runs, which QTRY_VERIFY
        // sees to; a plain QVERIFY straight after the join would come too early.
        QTRY_VERIFY(item.frame());
        QCOMPARE(item.frame()->width(), 6);
    }

    void itemProperties()
    {
        VideoFBORenderer item;
        QSignalSpy sourceChanged(&item, &VideoFBORenderer::sourceChanged);
        QSignalSpy fillModeChanged(&item, &VideoFBORenderer::fillModeChanged);
        QCOMPARE(item.fillMode(), VideoFBORenderer::PreserveAspectFit);
        // Cropping is a fill mode of its own.
        item.setFillMode(VideoFBORenderer::PreserveAspectCrop);
        QCOMPARE(item.fillMode(), VideoFBORenderer::PreserveAspectCrop);
        // Setting the value it already has must not signal again, hence a count of 1 after two
        // calls.
        item.setFillMode(VideoFBORenderer::PreserveAspectCrop);
        QCOMPARE(fillModeChanged.count(), 1);

        // On the heap because the source has to die before the item, further down.
        auto* source = new VideoSource;
        item.setSource(source);
        item.setSource(source);
        QCOMPARE(sourceChanged.count(), 1);
        item.setSource(nullptr);
        QCOMPARE(sourceChanged.count(), 2);
        item.setSource(source);
        // The item forgets a source that goes, without a signal, and keeps its last frame.
        const Picture red = make(4, 4, [](int, int) { return kRed; });
        source->OnFrame(red.frame());
        QVERIFY(item.frame());
        delete source;
        QCOMPARE(item.source(), nullptr);
        // Still the 3 from setting the source, clearing it and setting it again; the deletion
        // added none.
        QCOMPARE(sourceChanged.count(), 3);
        QVERIFY(item.frame());
        // Frames of a source the item does not show are ignored.
        VideoSource other;
        VideoFBORenderer second;
        second.setSource(&other);
        // Another width than the item's 4 x 4 frame, so a frame that reached the wrong item would
        // show in its width.
        const Picture blue = make(8, 8, [](int, int) { return kBlue; });
        other.OnFrame(blue.frame());
        QCOMPARE(item.frame()->width(), 4);
    }

    void geometryByFillMode_data()
    {
        // Modes as numbers: 0 stretches, 1 fits, 2 crops, and -1 stands for an item whose mode is
        // not known yet, which fills the item. The viewport is in the item's pixels, the texture
        // rectangle in fractions of the frame.
        QTest::addColumn<int>("fillMode");
        QTest::addColumn<QSize>("item");
        QTest::addColumn<QSize>("frame");
        QTest::addColumn<QRect>("viewport");
        QTest::addColumn<QRectF>("texture");
        const QRectF whole(0, 0, 1, 1);
        // The height limits: 540 / 480 = 1.125, so the width is 720 and (1280 - 720) / 2 = 280 is
        // left on each side.
        QTest::newRow("fit 640x480 in 1280x540") << 1 << QSize(1280, 540) << QSize(640, 480) << QRect(280, 0, 720, 540) << whole;
        QTest::newRow("fit 480x640 in 800x800") << 1 << QSize(800, 800) << QSize(480, 640) << QRect(100, 0, 600, 800) << whole;
        // The picture is 225 high, which leaves 87.5 above and below; the offset is cut to 87.
        QTest::newRow("fit 1280x720 in 400x400") << 1 << QSize(400, 400) << QSize(1280, 720) << QRect(0, 87, 400, 225) << whole;
        // A frame without a size has no aspect ratio to keep, so the whole item is used.
        QTest::newRow("fit without a frame size") << 1 << QSize(300, 200) << QSize(0, 0) << QRect(0, 0, 300, 200) << whole;
        QTest::newRow("stretch") << 0 << QSize(1280, 540) << QSize(640, 480) << QRect(0, 0, 1280, 540) << whole;
        QTest::newRow("not synchronised yet") << -1 << QSize(300, 200) << QSize(640, 480) << QRect(0, 0, 300, 200) << whole;
        // Scaled by 2 to fill the width, the frame is 960 high and 540 of it fits: 540 / 960 =
        // 0.5625, with half of the rest, 0.21875, cut at the top.
        QTest::newRow("crop 640x480 in 1280x540: top and bottom cut")
            << 2 << QSize(1280, 540) << QSize(640, 480) << QRect(0, 0, 1280, 540) << QRectF(0, 0.21875, 1, 0.5625);
        // Scaled by 2.5 to fill the height, the frame is 400 wide; the middle half is shown, from
        // 0.25 on.
        QTest::newRow("crop 160x80 in 200x200: sides cut")
            << 2 << QSize(200, 200) << QSize(160, 80) << QRect(0, 0, 200, 200) << QRectF(0.25, 0, 0.5, 1);
        QTest::newRow("crop of the same shape") << 2 << QSize(320, 240) << QSize(640, 480) << QRect(0, 0, 320, 240) << whole;
    }
    void geometryByFillMode()
    {
        QFETCH(int, fillMode);
        QFETCH(QSize, item);
        QFETCH(QSize, frame);
        QFETCH(QRect, viewport);
        QFETCH(QRectF, texture);
        const VideoGeometry geometry = videoGeometry(fillMode, item.width(), item.height(), frame.width(), frame.height());
        QCOMPARE(geometry.viewport, viewport);
        QCOMPARE(geometry.texture, texture);
    }
};

TESSARY_TEST_MAIN(TestVideoFrames, QGuiApplication)
#include "tst_videoframes.moc"
