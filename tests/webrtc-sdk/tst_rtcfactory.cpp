#include "webrtc-sdk/src/audiodevicemodule.h"
#include "webrtc-sdk/src/devicemanager.h"
#include "webrtc-sdk/src/factory.h"
#include "webrtc-sdk/src/kvrtc.h"
#include "webrtc-sdk/src/mainloopthread.h"
#include "webrtc-sdk/src/sourcefactory.h"
#include "webrtc-sdk/src/testcamera.h"
#include "webrtc-sdk/src/videodevicecapturerfactory.h"

#include <QTest>

#include <future>
#include <thread>
#include <vector>

using namespace kvrtc;

// The factory is built on its own executor after initialize() has returned; whoever asks first,
// from any thread, gets the finished members. Its main loop serves the buses of media pipelines.
class TestRtcFactory : public QObject
{
    Q_OBJECT

private slots:
    // Runs first, right after the factory is made: the getters race its initialisation.
    void gettersNeverHandOutAHalfBuiltFactory()
    {
        setTestCamerasEnabled(true);
        Factory* factory = Factory::instance();
        struct Seen
        {
            MainLoopThread* loop;
            GstDeviceMonitor* monitor;
            AudioDeviceModule* audio;
            SourceFactory* sources;
            VideoDeviceCapturerFactory* capturers;
        };
        std::vector<std::future<Seen>> askers;
        for (int i = 0; i < 4; ++i)
            askers.push_back(std::async(std::launch::async, [factory, i] {
                // Each asks in another order.
                Seen seen {};
                switch (i) {
                case 0:
                    seen.capturers = factory->capturerFactory();
                    break;
                case 1:
                    seen.sources = factory->sourceCache();
                    break;
                case 2:
                    seen.audio = factory->audioDeviceModule();
                    break;
                default:
                    seen.monitor = factory->deviceMonitor();
                    break;
                }
                seen.loop = factory->workerThread();
                seen.monitor = factory->deviceMonitor();
                seen.audio = factory->audioDeviceModule();
                seen.sources = factory->sourceCache();
                seen.capturers = factory->capturerFactory();
                return seen;
            }));
        for (auto& asker : askers) {
            const Seen seen = asker.get();
            QVERIFY(seen.loop);
            QVERIFY(seen.monitor);
            QVERIFY(seen.audio);
            QVERIFY(seen.sources);
            QVERIFY(seen.capturers);
            QCOMPARE(seen.capturers->workerThread(), seen.loop);
        }
        QVERIFY(factory->isReady());
        QCOMPARE(int(DeviceManager::instance()->videoDevices().size()), 2);
    }

    // invoke() runs on the loop's thread and returns when it has run; a pipeline's bus watch
    // attached to the loop's context is called there.
    void mainLoopServesPipelineBuses()
    {
        MainLoopThread* loop = Factory::instance()->workerThread();
        std::thread::id loopThread;
        loop->invoke([&] { loopThread = std::this_thread::get_id(); });
        QVERIFY(loopThread != std::this_thread::get_id());
        QVERIFY(!loop->isCurrent());
        bool nested = false;
        loop->invoke([&] { loop->invoke([&] { nested = loop->isCurrent(); }); });
        QVERIFY(nested);

        GstElement* pipeline = gst_parse_launch("videotestsrc num-buffers=3 ! fakesink", nullptr);
        QVERIFY(pipeline);
        struct Watch
        {
            std::promise<std::thread::id> eos;
        } watch;
        GstBus* bus = gst_element_get_bus(pipeline);
        GSource* source = gst_bus_create_watch(bus);
        GstBusFunc onMessage = [](GstBus*, GstMessage* message, gpointer data) -> gboolean {
            if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_EOS)
                static_cast<Watch*>(data)->eos.set_value(std::this_thread::get_id());
            return GST_MESSAGE_TYPE(message) != GST_MESSAGE_EOS;
        };
        // A bus watch takes a GstBusFunc through GLib's generic callback type.
        g_source_set_callback(source, reinterpret_cast<GSourceFunc>(reinterpret_cast<void (*)()>(onMessage)), &watch, nullptr);
        g_source_attach(source, loop->context());
        auto eos = watch.eos.get_future();
        gst_element_set_state(pipeline, GST_STATE_PLAYING);
        QVERIFY(eos.wait_for(std::chrono::seconds(10)) == std::future_status::ready);
        QCOMPARE(eos.get(), loopThread);
        g_source_destroy(source);
        g_source_unref(source);
        gst_object_unref(bus);
        gst_element_set_state(pipeline, GST_STATE_NULL);
        gst_object_unref(pipeline);
    }

    // After shutdown every getter answers null; a second shutdown does nothing.
    void shutdownEmptiesTheFactory()
    {
        shutdown();
        Factory* factory = Factory::instance();
        QVERIFY(!factory->isReady());
        QVERIFY(!factory->workerThread());
        QVERIFY(!factory->deviceMonitor());
        QVERIFY(!factory->capturerFactory());
        QVERIFY(!factory->sourceCache());
        QVERIFY(!factory->audioDeviceModule());
        shutdown();
    }
};

QTEST_GUILESS_MAIN(TestRtcFactory)
#include "tst_rtcfactory.moc"
