#include "tests/hwcodec/SoftwareH264.h"

#include "webrtc-sdk/src/hwdecode/Decoder.h"
#include "webrtc-sdk/src/hwdecode/H264Elements.h"
#include "webrtc-sdk/src/kvrtc.h"
#include "webrtc-sdk/src/remotetracks.h"
#include "webrtc-sdk/src/remotevideotail.h"
#include "webrtc-sdk/src/surface.h"
#include "webrtc-sdk/src/videofborenderer.h"
#include "webrtc-sdk/src/videoframe.h"
#include "webrtc-sdk/src/videosource.h"

#include "tests/common/FrameWait.h"
#include "tests/common/TestEnvironment.h"

#include <QGuiApplication>
#include <QQmlContext>
#include <QQuickItem>
#include <QQuickView>
#include <QTest>

#include <gst/app/gstappsrc.h>

#include <mutex>

using namespace kvrtc;
using SoftwareH264::Bytes;

namespace {

// What the decoder made, in order: each picture's pixels, where they lie.
struct MadePictures
{
    std::mutex mutex;
    std::vector<SurfacePtr> pictures;

    void add(const SurfacePtr& picture)
    {
        std::lock_guard<std::mutex> lock(mutex);
        pictures.push_back(picture);
    }
    std::vector<SurfacePtr> all()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return pictures;
    }
};

// A sink beside the video item's source: where the pixels of every frame it gets lie, and whether
// the frame came with planes.
class PixelsSink : public VideoSinkInterface
{
public:
    void OnFrame(const I420Frame& frame) override
    {
        const VideoFramePtr taken = frame.native_handle() ? VideoSource::_getHWFrame(frame) : VideoFramePtr();
        std::lock_guard<std::mutex> lock(m_mutex);
        m_withPlanes += frame.y ? 1 : 0;
        m_pixels.push_back(taken && taken->surface() ? taken->surface()->pixels().constData() : nullptr);
    }
    std::vector<const char*> pixels()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_pixels;
    }
    int withPlanes()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_withPlanes;
    }

private:
    std::mutex m_mutex;
    std::vector<const char*> m_pixels;
    int m_withPlanes = 0;
};

const char* const kDecoder = "h264parse ! video/x-h264,stream-format=byte-stream,alignment=au ! tessaryh264dec";

} // namespace

// The layer's H.264 decoder (FFmpeg's software decoder behind the hardware decoder's class, on
// clips made with x264) in the decoder element, in a call's remote video tail, to a
// "VideoRenderer" item on the virtual display: each decoded picture reaches the item's source as
// the decoder's own pixels, converted once on the way and never copied, and the item shows it;
// when the decoder is released the item shows black.
class TestDecodedPictures : public QObject
{
    Q_OBJECT

private:
    QQuickView* m_view = nullptr;
    VideoSource* m_source = nullptr;
    VideoFBORenderer* m_item = nullptr;
    MadePictures m_made;

    QImage grabAfterNextFrame()
    {
        [&] { QVERIFY(waitForNextFrame(m_view)); }();
        return m_view->grabWindow();
    }

private slots:
    void initTestCase()
    {
        registerVideoFrameMetaType();
        registerQmlTypes();
        QVERIFY(registerHardwareH264Elements());
        if (SoftwareH264::makeClip(16, 16, 1, 1).empty())
            QSKIP("no x264 encoder in this FFmpeg");
        HardwareCodecMakers makers = defaultHardwareCodecMakers();
        makers.decoder = [this] {
            return std::unique_ptr<media::VideoDecoder>(new Decoder(
                std::make_unique<SoftwareH264::SoftwareDecoder>([this](const SurfacePtr& picture) { m_made.add(picture); })));
        };
        makers.fallbackDecoder = nullptr;
        setHardwareCodecMakers(makers);

        m_source = new VideoSource(this);
        m_view = new QQuickView;
        m_view->rootContext()->setContextProperty("videoSource", m_source);
        m_view->setSource(QUrl("data:text/plain,"
                               "import QtQuick 2.15; import KVRTC 1.0;"
                               "Item { width: 400; height: 300;"
                               "VideoRenderer { objectName: 'video'; width: 400; height: 300; source: videoSource;"
                               " fillMode: VideoRenderer.Stretch } }"));
        QCOMPARE(m_view->status(), QQuickView::Ready);
        m_item = m_view->rootObject()->findChild<VideoFBORenderer*>("video");
        QVERIFY(m_item);
        m_view->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_view));
    }

    void cleanupTestCase()
    {
        setHardwareCodecMakers(defaultHardwareCodecMakers());
        delete m_view;
    }

    // 66 x 50: rows of 198 bytes, which GStreamer would pad to 200 without the stride the
    // decoder element gives with each picture.
    void picturesByPointer_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::newRow("64 x 48") << 64 << 48;
        QTest::newRow("66 x 50") << 66 << 50;
    }
    void picturesByPointer()
    {
        QFETCH(int, width);
        QFETCH(int, height);
        const int count = 12;
        std::vector<Bytes> clip = SoftwareH264::makeClip(width, height, count, 10);
        QCOMPARE(int(clip.size()), count);
        {
            std::lock_guard<std::mutex> lock(m_made.mutex);
            m_made.pictures.clear();
        }

        auto track = std::make_shared<RemoteVideoTrack>("video", "0");
        PixelsSink beside;
        track->AddOrUpdateSink(m_source);
        track->AddOrUpdateSink(&beside);
        GError* error = nullptr;
        GstElement* tail = makeRemoteVideoTail(kDecoder, track, &error);
        QVERIFY2(tail, error ? error->message : "");
        GstElement* pipeline = gst_pipeline_new(nullptr);
        GstElement* source = gst_element_factory_make("appsrc", nullptr);
        GstCaps* caps = gst_caps_from_string("video/x-h264,stream-format=byte-stream,alignment=au");
        g_object_set(source, "caps", caps, "format", GST_FORMAT_TIME, nullptr);
        gst_caps_unref(caps);
        gst_bin_add_many(GST_BIN(pipeline), source, tail, nullptr);
        QVERIFY(gst_element_link(source, tail));
        QVERIFY(gst_element_set_state(pipeline, GST_STATE_PLAYING) != GST_STATE_CHANGE_FAILURE);

        const quint64 nv12Before = nv12Conversions();
        const quint64 i420Before = Surface::conversions();
        const quint64 receivedBefore = m_source->framesReceived();
        for (int i = 0; i < count; ++i) {
            GstBuffer* buffer = gst_buffer_new_memdup(clip[size_t(i)].data(), clip[size_t(i)].size());
            GST_BUFFER_PTS(buffer) = GstClockTime(i) * GST_SECOND / 30;
            QCOMPARE(gst_app_src_push_buffer(GST_APP_SRC(source), buffer), GST_FLOW_OK);
        }
        QTRY_COMPARE(int(track->framesDecoded()), count);

        // One conversion a picture (the decoder's NV12 to RGB), none at the sinks; each picture
        // reaches them as the decoder's own pixels, in order, without planes.
        const std::vector<SurfacePtr> made = m_made.all();
        QCOMPARE(int(made.size()), count);
        QCOMPARE(quint64(nv12Conversions() - nv12Before), quint64(count));
        QCOMPARE(Surface::conversions() - i420Before, quint64(0));
        QCOMPARE(m_source->framesReceived() - receivedBefore, quint64(count));
        QCOMPARE(beside.withPlanes(), 0);
        const std::vector<const char*> reached = beside.pixels();
        QCOMPARE(int(reached.size()), count);
        for (int i = 0; i < count; ++i)
            QVERIFY2(reached[size_t(i)] == reinterpret_cast<const char*>(made[size_t(i)]->pixels().data()),
                     qPrintable(QString("picture %1 was copied on its way").arg(i)));

        // The item takes the newest: the last picture, by pointer, and shows it.
        const SurfacePtr last = made.back();
        const char* lastPixels = reinterpret_cast<const char*>(last->pixels().data());
        QTRY_VERIFY(m_item->frame() && m_item->frame()->surface() && m_item->frame()->surface()->pixels().constData() == lastPixels);
        const QImage shown = grabAfterNextFrame();
        const double scaleX = 400.0 / width;
        const double scaleY = 300.0 / height;
        int compared = 0;
        for (int y = 4; y < height - 4; y += 6) {
            for (int x = 4; x < width - 4; x += 6) {
                const uint8_t* rgb = last->pixels().data() + (size_t(y) * size_t(width) + size_t(x)) * 3;
                const QColor pixel = shown.pixelColor(int((x + 0.5) * scaleX), int((y + 0.5) * scaleY));
                QVERIFY2(qAbs(pixel.red() - rgb[0]) <= 12 && qAbs(pixel.green() - rgb[1]) <= 12 && qAbs(pixel.blue() - rgb[2]) <= 12,
                         qPrintable(QString("(%1, %2) shows %3, the picture has %4 %5 %6")
                                        .arg(x)
                                        .arg(y)
                                        .arg(pixel.name())
                                        .arg(rgb[0])
                                        .arg(rgb[1])
                                        .arg(rgb[2])));
                ++compared;
            }
        }
        QVERIFY(compared > 20);
        // The clip's red band is shown red: the channels are in their places.
        const QColor band = shown.pixelColor(int(2 * scaleX), 150);
        QVERIFY2(band.red() > 200 && band.green() < 60 && band.blue() < 60, qPrintable(band.name()));

        // Released as the call's media stops: the decoder's empty picture reaches the item, which
        // shows black.
        gst_element_set_state(pipeline, GST_STATE_NULL);
        QTRY_VERIFY(m_item->frame() && m_item->frame()->width() == 0);
        QCOMPARE(beside.pixels().size(), size_t(count + 1));
        QVERIFY(beside.pixels().back() == nullptr);
        const QImage black = grabAfterNextFrame();
        for (int y = 10; y < 300; y += 40) {
            for (int x = 10; x < 400; x += 40)
                QVERIFY2(black.pixelColor(x, y) == QColor(Qt::black), qPrintable(black.pixelColor(x, y).name()));
        }
        track->RemoveSink(m_source);
        track->RemoveSink(&beside);
        gst_object_unref(pipeline);
    }
};

TESSARY_TEST_MAIN(TestDecodedPictures, QGuiApplication)
#include "tst_decodedpictures.moc"
