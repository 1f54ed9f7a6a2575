/*
 * Builds and owns the objects the layer shares: the worker thread, the device monitors, the audio
 * module, and the factories for connections, sources and capturers. The constructor only posts the
 * work to an executor; _init() builds everything there and publishes it under m_mutex, and the
 * getters wait for m_built before they hand out borrowed pointers. Those are null if GStreamer
 * could not be initialised or after shutdown(), which takes the members out and destroys them in
 * an order that respects who uses whom.
 */
#include "webrtc-sdk/src/factory.h"

#include "webrtc-sdk/src/audiodevicemodule.h"
#include "webrtc-sdk/src/mainloopthread.h"
#include "webrtc-sdk/src/peerconnectionfactory.h"
#include "webrtc-sdk/src/sourcefactory.h"
#include "webrtc-sdk/src/testcamera.h"
#include "webrtc-sdk/src/videodevicecapturerfactory.h"
#include "webrtc-sdk/src/workerexecutor.h"

#include "app/Logging.h"

namespace kvrtc {

// Returns without waiting for GStreamer; the wait comes with the first getter.
Factory* Factory::instance()
{
    static Factory factory;
    return &factory;
}

Factory::Factory()
    : m_executor(WorkerExecutor::create(true))
{
    // _init() must not call a getter of this class: it would wait for m_built, which _init()
    // itself sets at its end.
    m_executor->post([this] { _init(); });
    m_executor->post([] { _prepareCalls(); });
}

void Factory::_prepareCalls()
{
    // Not initialised here means that _init() failed, and without GStreamer there is nothing to
    // load.
    if (!gst_is_initialized())
        return;
    // The plugins of a call's pipeline are loaded with its first element of each; loaded now, the
    // first call does not wait for them between the answer and its offer.
    for (const char* plugin : { "webrtc", "nice", "dtls", "srtp", "rtpmanager", "rtp", "vpx", "opus", "videoconvertscale", "app" }) {
        // The call returns a reference of its own, or null for a plugin that is not installed.
        // Dropping the reference does not unload the plugin.
        if (GstPlugin* loaded = gst_plugin_load_by_name(plugin))
            gst_object_unref(loaded);
    }
    // GStreamer makes the process's DTLS certificate (an RSA key) with its first DTLS element and
    // every call's transport uses it after. Made now, it is not the first call's to wait for: 0.1 s
    // on a quiet machine, over a second on a busy one.
    if (GstElement* dtls = gst_element_factory_make("dtlsdec", nullptr))
        gst_object_unref(gst_object_ref_sink(dtls));
}

Factory::~Factory()
{
    shutdown();
}

void Factory::_init()
{
    GError* error = nullptr;
    if (!gst_init_check(nullptr, nullptr, &error)) {
        LOG_CRITICAL << "GStreamer cannot be initialised:" << (error ? error->message : "");
        g_clear_error(&error);
    } else {
        if (testCamerasEnabled() && !registerTestCameraProvider())
            LOG_WARN << "The test cameras cannot be registered";
        // Everything is built into locals first, without the mutex, and moved into the members
        // together, so no getter can see a half-built set.
        auto workerThread = std::make_unique<MainLoopThread>();
        GstDeviceMonitor* monitor = gst_device_monitor_new();
        gst_device_monitor_add_filter(monitor, "Video/Source", nullptr);
        gst_device_monitor_add_filter(monitor, "Audio/Source", nullptr);
        gst_device_monitor_add_filter(monitor, "Audio/Sink", nullptr);
        // Started on the loop's thread: providers that watch for devices attach there.
        bool started = false;
        // The lambda writes to a local by reference, and the result is read on the next line, so
        // this relies on invoke() returning only after the lambda has run.
        workerThread->invoke([&] { started = gst_device_monitor_start(monitor); });
        if (!started)
            LOG_WARN << "The device monitor lists what its providers find now; none of them watches for changes";
        // A second monitor for cameras alone: this one goes to the capturer factory, the one with
        // all three classes to the audio module.
        GstDeviceMonitor* cameras = gst_device_monitor_new();
        gst_device_monitor_add_filter(cameras, "Video/Source", nullptr);
        workerThread->invoke([&] { started = gst_device_monitor_start(cameras); });
        if (!started)
            LOG_WARN << "The camera monitor lists what its providers find now; none of them watches for changes";
        auto audio = std::make_unique<AudioDeviceModule>(monitor, workerThread.get());
        std::unique_ptr<PeerConnectionFactory> connections;
        // Only the element's presence matters, so the reference found is dropped at once. Without
        // it peerConnectionFactory() returns null while the rest still works.
        if (GstElementFactory* webrtcbin = gst_element_factory_find("webrtcbin")) {
            gst_object_unref(webrtcbin);
            connections = std::make_unique<PeerConnectionFactory>(workerThread.get(), audio.get());
        } else {
            LOG_WARN << "GStreamer has no webrtcbin: no call can be made";
        }
        auto sources = std::make_unique<SourceFactory>();
        auto capturers = std::make_unique<VideoDeviceCapturerFactory>(workerThread.get(), cameras);
        // This lock ends with the else block, before the same mutex is locked again below.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_workerThread = std::move(workerThread);
        m_deviceMonitor = monitor;
        m_cameraMonitor = cameras;
        m_audioDeviceModule = std::move(audio);
        m_peerConnectionFactory = std::move(connections);
        m_sourceCache = std::move(sources);
        m_capturerFactory = std::move(capturers);
        m_ready = true;
    }
    // Last: the getters answer from here on.
    std::lock_guard<std::mutex> lock(m_mutex);
    // Set after a failed start too, so that waiting callers wake up and get null instead of
    // blocking for good; m_ready tells the two outcomes apart.
    m_built = true;
    m_builtCondition.notify_all();
}

void Factory::_waitUntilBuilt()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    m_builtCondition.wait(lock, [this] { return m_built; });
}

// Blocks until _init() has finished. False after a failed start and again after shutdown().
bool Factory::isReady()
{
    _waitUntilBuilt();
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_ready;
}

// The pointer stays owned by the factory and is valid until shutdown(), so callers must neither
// delete it nor keep it beyond that. The getters below follow the same rule.
MainLoopThread* Factory::workerThread()
{
    _waitUntilBuilt();
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_workerThread.get();
}

GstDeviceMonitor* Factory::deviceMonitor()
{
    _waitUntilBuilt();
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_deviceMonitor;
}

GstDeviceMonitor* Factory::cameraMonitor()
{
    _waitUntilBuilt();
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_cameraMonitor;
}

AudioDeviceModule* Factory::audioDeviceModule()
{
    _waitUntilBuilt();
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_audioDeviceModule.get();
}

PeerConnectionFactory* Factory::peerConnectionFactory()
{
    _waitUntilBuilt();
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_peerConnectionFactory.get();
}

SourceFactory* Factory::sourceCache()
{
    _waitUntilBuilt();
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_sourceCache.get();
}

VideoDeviceCapturerFactory* Factory::capturerFactory()
{
    _waitUntilBuilt();
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_capturerFactory.get();
}

// Empties both caches but keeps the factories themselves, so they can be used again. Sources go
// first because they hold references to the captures.
void Factory::releaseCaptureSources()
{
    if (SourceFactory* sources = sourceCache())
        sources->clear();
    if (VideoDeviceCapturerFactory* capturers = capturerFactory())
        capturers->clear();
}

void Factory::shutdown()
{
    // Without this wait, _init() could fill the members after they had been emptied here.
    _waitUntilBuilt();
    std::unique_ptr<SourceFactory> sources;
    std::unique_ptr<VideoDeviceCapturerFactory> capturers;
    std::unique_ptr<AudioDeviceModule> audio;
    std::unique_ptr<PeerConnectionFactory> connections;
    std::unique_ptr<MainLoopThread> workerThread;
    GstDeviceMonitor* monitor = nullptr;
    GstDeviceMonitor* cameras = nullptr;
    WorkerExecutor* executor = nullptr;
    {
        // The lock covers only the moves; the destruction below runs without it, so a getter
        // called meanwhile returns null instead of waiting.
        std::lock_guard<std::mutex> lock(m_mutex);
        sources = std::move(m_sourceCache);
        capturers = std::move(m_capturerFactory);
        audio = std::move(m_audioDeviceModule);
        connections = std::move(m_peerConnectionFactory);
        workerThread = std::move(m_workerThread);
        monitor = m_deviceMonitor;
        m_deviceMonitor = nullptr;
        cameras = m_cameraMonitor;
        m_cameraMonitor = nullptr;
        executor = m_executor;
        m_executor = nullptr;
        m_ready = false;
    }
    // A second call ends here, such as the destructor's after an explicit shutdown(): the first
    // one took the executor, and the locals are all empty.
    if (!executor)
        return;
    // The sources own the captures: their pipelines stop as the last reference goes.
    executor->post([sources = sources.release(), capturers = capturers.release(), audio = audio.release(),
                    connections = connections.release()] {
        // The connection factory was given the audio module, so it goes before it. Deleting a null
        // one does nothing.
        delete connections;
        delete sources;
        delete capturers;
        delete audio;
    });
    WorkerExecutor::release(executor);
    // Only after the executor has been released, since the audio module and the capturer factory
    // deleted there were built on these monitors and the worker thread.
    for (GstDeviceMonitor* each : { monitor, cameras }) {
        if (each) {
            // Stopped on the loop's thread, where it was started. A monitor exists only if the
            // worker thread does, as _init() sets them together.
            workerThread->invoke([each] { gst_device_monitor_stop(each); });
            gst_object_unref(each);
        }
    }
    // Last, because stopping the monitors still needs the thread.
    workerThread.reset();
}

} // namespace kvrtc
