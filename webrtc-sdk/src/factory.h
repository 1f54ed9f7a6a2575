#pragma once

#include <gst/gst.h>

#include <condition_variable>
#include <memory>
#include <mutex>

namespace kvrtc {

class AudioDeviceModule;
class MainLoopThread;
class PeerConnectionFactory;
class SourceFactory;
class VideoDeviceCapturerFactory;
class WorkerExecutor;

// The process-wide owner of what the layer shares over GStreamer: GStreamer itself (initialised
// once), the GLib main loop thread that the media pipelines run their buses and callbacks on, the
// device monitor (v4l2 and PulseAudio, and the test cameras when they are switched on), the audio
// device module, the factory of calls' connections, the capture source cache and the capturer
// factory.
//
// They are built on the factory's own executor after the constructor has returned. Every getter
// waits until they are all built, so nobody sees a half-built factory; after shutdown() every
// getter answers null.
class Factory
{
public:
    static Factory* instance();
    ~Factory();
    Factory(const Factory&) = delete;
    Factory& operator=(const Factory&) = delete;

    // True when GStreamer could be initialised.
    bool isReady();
    MainLoopThread* workerThread();
    GstDeviceMonitor* deviceMonitor();
    // The cameras alone: a camera look-up never probes the sound server's provider (which, when
    // no sound server runs, leaks its connection on every probe).
    GstDeviceMonitor* cameraMonitor();
    AudioDeviceModule* audioDeviceModule();
    // Null when GStreamer has no webrtcbin.
    PeerConnectionFactory* peerConnectionFactory();
    SourceFactory* sourceCache();
    VideoDeviceCapturerFactory* capturerFactory();

    // Drops the cached sources and forgotten capturers when no call and no preview uses them.
    void releaseCaptureSources();
    // Stops every capture, the device monitor and the main loop, in that order; idempotent.
    void shutdown();

private:
    Factory();
    void _init();
    void _waitUntilBuilt();
    // After the start: what the first call would otherwise wait for.
    static void _prepareCalls();

    WorkerExecutor* m_executor;
    std::mutex m_mutex;
    std::condition_variable m_builtCondition;
    bool m_built = false;
    bool m_ready = false;
    std::unique_ptr<MainLoopThread> m_workerThread;
    GstDeviceMonitor* m_deviceMonitor = nullptr;
    GstDeviceMonitor* m_cameraMonitor = nullptr;
    std::unique_ptr<AudioDeviceModule> m_audioDeviceModule;
    std::unique_ptr<PeerConnectionFactory> m_peerConnectionFactory;
    std::unique_ptr<SourceFactory> m_sourceCache;
    std::unique_ptr<VideoDeviceCapturerFactory> m_capturerFactory;
};

} // namespace kvrtc
