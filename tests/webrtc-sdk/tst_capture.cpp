#include "FrameCounter.h"

#include "webrtc-sdk/src/constraints.h"
#include "webrtc-sdk/src/devicemanager.h"
#include "webrtc-sdk/src/factory.h"
#include "webrtc-sdk/src/kvrtc.h"
#include "webrtc-sdk/src/localcamera.h"
#include "webrtc-sdk/src/mediatracks.h"
#include "webrtc-sdk/src/sourcefactory.h"
#include "webrtc-sdk/src/testcamera.h"
#include "webrtc-sdk/src/videocapturer.h"
#include "webrtc-sdk/src/videodevicecapturerfactory.h"

#include "tests/common/TestEnvironment.h"

#include <QTest>

#include <gst/app/gstappsink.h>

#include <atomic>

using namespace kvrtc;

// Camera capture on the test cameras: the preview within the camera limits, a change of mode,
// one capturer shared by the preview and a call, and the capture's tee taken by another pipeline
// the way a call's webrtcbin pipeline takes it.
class TestCapture : public QObject
{
    Q_OBJECT

private:
    DeviceManager* m_devices = nullptr;

    static VideoDevice camera(int index) { return DeviceManager::instance()->videoDevices().at(size_t(index)); }

    static std::shared_ptr<VideoCapturer> capturerOf(const VideoDevice& device)
    {
        return Factory::instance()->capturerFactory()->getCapturer(device.toDevice());
    }

private slots:
    void initTestCase()
    {
        setTestCamerasEnabled(true);
        m_devices = initialize();
        QVERIFY(Factory::instance()->isReady());
        QCOMPARE(int(m_devices->videoDevices().size()), 2);
    }

    void cleanupTestCase() { shutdown(); }

    // The test cameras as the manager lists them: the first is current, in its largest accepted
    // mode (640 x 480, NV12 at 12 fps ranks above YUY2 at 30), and the camera constraints follow.
    void testCamerasAreListed()
    {
        const std::vector<VideoDevice> cameras = m_devices->videoDevices();
        QCOMPARE(cameras[0].name(), std::string(kTestCameraNames[0]));
        QCOMPARE(cameras[1].name(), std::string(kTestCameraNames[1]));
        QCOMPARE(cameras[0].id(), std::string("/dev/video-tessary0"));
        QStringList names;
        for (const VideoDevice::Entry& entry : cameras[0].capabilities())
            names.append(QString::fromStdString(entry.first));
        QCOMPARE(names.join(' '), QString("QVGA 360p 480p"));
        QCOMPARE(m_devices->currentVideoDevice().name(), cameras[0].name());
        QCOMPARE(m_devices->currentVideoDevice().currentCapability().name, std::string("480p"));
        QCOMPARE(int(m_devices->currentVideoDevice().currentCapability().capability.rawType), int(kVideoNV12));
        std::string maxFrameRate;
        QVERIFY(CaptureConstraints::instance()->camera()->find("maxFrameRate", &maxFrameRate));
        QCOMPARE(maxFrameRate, std::string("12"));
    }

    // The preview reaches its sinks at no more than 12 fps and 640 x 480; a sink added twice is
    // attached once.
    void previewWithinTheCameraLimits()
    {
        // Sinks outlive the preview that feeds them.
        FrameCounter sink;
        LocalCamera preview(createLocalMediaDescription());
        preview.start();
        preview.addSink(&sink);
        preview.addSink(&sink);
        QVERIFY(preview.videoTrack());
        QVERIFY(preview.audioTrack());
        QVERIFY(sink.waitForFrames(25));
        for (const FrameCounter::Arrival& frame : sink.frames()) {
            QCOMPARE(frame.width, 640);
            QCOMPARE(frame.height, 480);
        }
        // By the frames' own times, and never above the limit between any two of them (a busy
        // machine may drop one now and then).
        QVERIFY2(sink.typicalRate(25) > 11.9 && sink.typicalRate(25) <= 12.01, qPrintable(QString::number(sink.typicalRate(25))));
        QVERIFY2(sink.highestRate(25) <= 12.01, qPrintable(QString::number(sink.highestRate(25))));
        QCOMPARE(int(capturerOf(camera(0))->sinkCount()), 1);
        QVERIFY(QString::fromStdString(capturerOf(camera(0))->negotiatedCaps()).contains("width=(int)640, height=(int)480"));
    }

    // A change of mode restarts the running capture in the new format; a mode the camera cannot
    // give is refused, and the capture goes on as it was.
    void modeChangeRestartsTheCapture()
    {
        // Sinks outlive the preview that feeds them.
        FrameCounter sink;
        LocalCamera preview(createLocalMediaDescription());
        preview.start();
        preview.addSink(&sink);
        QVERIFY(sink.waitForFrames(2));
        const VideoDevice device = camera(0);
        const VideoCapability mode360 = device.capability("360p");
        QCOMPARE(mode360.capability.width, 640);

        QVERIFY(m_devices->setVideoCapability(device, mode360));
        QCOMPARE(m_devices->currentVideoDevice().currentCapability().name, std::string("360p"));
        size_t before = sink.count();
        QVERIFY(sink.waitForFrames(20));
        std::vector<FrameCounter::Arrival> frames = sink.frames();
        for (size_t i = before; i < frames.size(); ++i)
            QCOMPARE(QSize(frames[i].width, frames[i].height), QSize(640, 360));
        // Past the 12 fps of the camera limits: the mode's own 30 fps.
        QVERIFY2(sink.typicalRate(20) > 29.9 && sink.typicalRate(20) <= 30.01, qPrintable(QString::number(sink.typicalRate(20))));
        QVERIFY2(sink.highestRate(20) <= 30.01, qPrintable(QString::number(sink.highestRate(20))));
        std::string maxWidth;
        QVERIFY(CaptureConstraints::instance()->camera()->find("maxHeight", &maxWidth));
        QCOMPARE(maxWidth, std::string("360"));

        // Not a mode of the camera: the restart fails, nothing is recorded, the capture runs on.
        const VideoCapability impossible("1024x576", 1024, 576, 30);
        QVERIFY(!m_devices->setVideoCapability(device, impossible));
        QCOMPARE(m_devices->currentVideoDevice().currentCapability().name, std::string("360p"));
        QVERIFY(CaptureConstraints::instance()->camera()->find("maxHeight", &maxWidth));
        QCOMPARE(maxWidth, std::string("360"));
        before = sink.count();
        QVERIFY(sink.waitForFrames(5));
        frames = sink.frames();
        for (size_t i = before; i < frames.size(); ++i)
            QCOMPARE(QSize(frames[i].width, frames[i].height), QSize(640, 360));

        // The mode already current: nothing to do, and no failure.
        QVERIFY(m_devices->setVideoCapability(device, m_devices->currentVideoDevice().currentCapability()));
        VideoDevice unknown;
        unknown.setName("No Such Camera");
        QVERIFY(!m_devices->setVideoCapability(unknown, mode360));
        QVERIFY(!m_devices->setCurrentVideoDevice(unknown));
        QCOMPARE(m_devices->currentVideoDevice().name(), device.name());

        // Back to the first mode for the cases after this one.
        QVERIFY(m_devices->setVideoCapability(device, device.capability("480p")));
    }

    // The preview and a call on the same camera share one capturer and one source; both get the
    // frames. The source lives while a track holds it.
    void previewAndCallShareOneCapturer()
    {
        Factory* factory = Factory::instance();
        factory->releaseCaptureSources();
        FrameCounter previewSink;
        FrameCounter callSink;
        LocalCamera preview(createLocalMediaDescription());
        preview.start();
        preview.addSink(&previewSink);
        const std::shared_ptr<VideoTrack> previewTrack = preview.videoTrack();
        QVERIFY(previewTrack);

        const std::shared_ptr<VideoCapturer> capturer = factory->capturerFactory()->Create(camera(0).toDevice());
        QCOMPARE(capturer.get(), previewTrack->source()->capturer().get());
        const std::shared_ptr<VideoTrackSource> source =
            factory->sourceCache()->videoSource(capturer, CaptureConstraints::instance()->camera().get());
        QCOMPARE(source.get(), previewTrack->source().get());
        QCOMPARE(int(factory->sourceCache()->size()), 1);
        VideoTrack callTrack("camera", source);
        callTrack.AddOrUpdateSink(&callSink);
        QVERIFY(callSink.waitForFrames(5));
        QVERIFY(previewSink.waitForFrames(5));
        QCOMPARE(int(capturer->sinkCount()), 2);
        callTrack.RemoveSink(&callSink);
        QCOMPARE(int(capturer->sinkCount()), 1);
        const size_t stopped = callSink.count();
        QVERIFY(previewSink.waitForFrames(3));
        QCOMPARE(callSink.count(), stopped);
    }

    // A pipeline of its own takes the capture through a branch of the tee ("queue ! proxysink")
    // and its proxysrc, as a call's webrtcbin pipeline does.
    void anotherPipelineTakesTheTee()
    {
        // Sinks outlive the preview that feeds them.
        FrameCounter sink;
        LocalCamera preview(createLocalMediaDescription());
        preview.start();
        preview.addSink(&sink);
        const std::shared_ptr<VideoTrack> track = preview.videoTrack();
        QVERIFY(track);
        GstElement* branch = gst_parse_bin_from_description("queue ! proxysink name=out", TRUE, nullptr);
        QVERIFY(branch);
        GstElement* call = gst_parse_launch("proxysrc name=in ! queue ! appsink name=frames sync=false emit-signals=false", nullptr);
        QVERIFY(call);
        GstElement* out = gst_bin_get_by_name(GST_BIN(branch), "out");
        GstElement* in = gst_bin_get_by_name(GST_BIN(call), "in");
        g_object_set(in, "proxysink", out, nullptr);
        // The call's pipeline runs on the capture's clock.
        gst_pipeline_use_clock(GST_PIPELINE(call), gst_system_clock_obtain());
        gst_object_unref(out);
        gst_object_unref(in);
        QVERIFY(track->source()->capturer()->addBranch(branch));
        QVERIFY(gst_element_set_state(call, GST_STATE_PLAYING) != GST_STATE_CHANGE_FAILURE);
        GstElement* frames = gst_bin_get_by_name(GST_BIN(call), "frames");
        GstSample* sample = gst_app_sink_try_pull_sample(GST_APP_SINK(frames), 10 * GST_SECOND);
        QVERIFY(sample);
        GstStructure* structure = gst_caps_get_structure(gst_sample_get_caps(sample), 0);
        int width = 0;
        gst_structure_get_int(structure, "width", &width);
        QCOMPARE(width, 640);
        gst_sample_unref(sample);
        gst_object_unref(frames);
        track->source()->capturer()->removeBranch(branch);
        gst_element_set_state(call, GST_STATE_NULL);
        gst_object_unref(call);
        QVERIFY(sink.waitForFrames(3));
    }

    // After the current camera changes, refresh() shows the new camera in every remembered sink.
    void refreshFollowsTheCurrentCamera()
    {
        // Sinks outlive the preview that feeds them.
        FrameCounter sink;
        LocalCamera preview(createLocalMediaDescription());
        preview.start();
        preview.addSink(&sink);
        QVERIFY(sink.waitForFrames(2));
        QVERIFY(m_devices->setCurrentVideoDevice(camera(1)));
        preview.refresh();
        const std::shared_ptr<VideoTrack> track = preview.videoTrack();
        QVERIFY(track);
        QCOMPARE(track->source()->capturer()->name(), std::string(kTestCameraNames[1]));
        QCOMPARE(int(track->source()->capturer()->sinkCount()), 1);
        QVERIFY(sink.waitForFrames(3));
        const std::shared_ptr<VideoCapturer> first = capturerOf(camera(0));
        QVERIFY(!first || first->sinkCount() == 0);
        QVERIFY(m_devices->setCurrentVideoDevice(camera(0)));
    }
};

TESSARY_TEST_MAIN(TestCapture, QCoreApplication)
#include "tst_capture.moc"
