#pragma once

#include "webrtc-sdk/src/devicemanager.h"

#include <gst/gst.h>

#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace kvrtc {

class MainLoopThread;
class VideoCapturer;

// One capturer per camera, remembered by the camera's name so that a change of capture mode can
// restart it. The capturers belong to their sources (SourceFactory); the factory only follows
// them, so a capturer whose source has gone is no longer found. Thread-safe; every operation holds
// the factory's mutex for its whole length, a restart included.
class VideoDeviceCapturerFactory
{
public:
    VideoDeviceCapturerFactory(MainLoopThread* workerThread, GstDeviceMonitor* monitor);
    ~VideoDeviceCapturerFactory();
    VideoDeviceCapturerFactory(const VideoDeviceCapturerFactory&) = delete;
    VideoDeviceCapturerFactory& operator=(const VideoDeviceCapturerFactory&) = delete;

    // The remembered capturer of the camera, or a new one; null when the monitor does not list the
    // camera or its source cannot be made (nothing is remembered then).
    std::shared_ptr<VideoCapturer> Create(const Device& device);
    std::shared_ptr<VideoCapturer> getCapturer(const Device& device);
    void removeCapturer(const Device& device);
    void clear();

    // Restarts the camera's capturer in the mode, on the worker thread. True when it runs in the
    // new mode or when the camera has no running capturer (the mode then applies to the next
    // capture); false when the restart failed and the capturer went back to its old mode.
    bool setCapability(const std::string& name, const VideoCaptureCapability& capability);

    MainLoopThread* workerThread() const { return m_workerThread; }

private:
    MainLoopThread* m_workerThread;
    GstDeviceMonitor* m_monitor;
    std::mutex m_mutex;
    std::map<std::string, std::weak_ptr<VideoCapturer>> m_capturers;
};

} // namespace kvrtc
