/*
 * Looks a camera up among the monitor's video sources by display name and id, opens it once, and
 * gives later callers the same capturer while somebody still holds it. Create fills the map that
 * getCapturer, removeCapturer and setCapability search by name. The entries are weak, so removing
 * one stops no capture.
 */
#include "webrtc-sdk/src/videodevicecapturerfactory.h"

#include "webrtc-sdk/src/gstdevices.h"
#include "webrtc-sdk/src/mainloopthread.h"
#include "webrtc-sdk/src/videocapturer.h"

#include "app/Logging.h"

namespace kvrtc {

// Takes a reference of its own on the monitor, given back in the destructor; the worker thread is
// only borrowed.
VideoDeviceCapturerFactory::VideoDeviceCapturerFactory(MainLoopThread* workerThread, GstDeviceMonitor* monitor)
    : m_workerThread(workerThread)
    , m_monitor(monitor ? GST_DEVICE_MONITOR(gst_object_ref(monitor)) : nullptr)
{
}

VideoDeviceCapturerFactory::~VideoDeviceCapturerFactory()
{
    clear();
    if (m_monitor)
        gst_object_unref(m_monitor);
}

std::shared_ptr<VideoCapturer> VideoDeviceCapturerFactory::Create(const Device& device)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // The operator[] adds an empty entry for an unknown name; the erase below removes it, or an
    // expired one, so that a failure leaves nothing behind.
    if (std::shared_ptr<VideoCapturer> known = m_capturers[device.name].lock())
        return known;
    m_capturers.erase(device.name);
    const std::vector<GstDevice*> cameras = monitoredDevices(m_monitor, "Video/Source");
    std::shared_ptr<VideoCapturer> capturer;
    for (GstDevice* camera : cameras) {
        // The first match that opens wins. An empty id accepts any camera of that name, and when
        // Init fails the next match is tried.
        if (capturer || displayName(camera) != device.name || (!device.id.empty() && cameraId(camera) != device.id))
            continue;
        auto candidate = std::make_shared<VideoCapturer>();
        if (candidate->Init(camera, cameraId(camera), device.name))
            capturer = candidate;
    }
    releaseDevices(cameras);
    if (!capturer) {
        LOG_WARN << "The camera" << device.name.c_str() << "cannot be opened";
        return nullptr;
    }
    m_capturers[device.name] = capturer;
    return capturer;
}

std::shared_ptr<VideoCapturer> VideoDeviceCapturerFactory::getCapturer(const Device& device)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto found = m_capturers.find(device.name);
    // An expired entry gives null too.
    return found == m_capturers.end() ? nullptr : found->second.lock();
}

void VideoDeviceCapturerFactory::removeCapturer(const Device& device)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_capturers.erase(device.name);
}

void VideoDeviceCapturerFactory::clear()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_capturers.clear();
}

bool VideoDeviceCapturerFactory::setCapability(const std::string& name, const VideoCaptureCapability& capability)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto found = m_capturers.find(name);
    std::shared_ptr<VideoCapturer> capturer = found == m_capturers.end() ? nullptr : found->second.lock();
    // Nothing to restart counts as success.
    if (!m_workerThread || !capturer || !capturer->IsRunning())
        return true;
    bool restarted = false;
    // The lambda writes to a local by reference, so invoke must have run it before returning. The
    // mutex is held meanwhile and is not recursive: a restart must not call back into the factory.
    m_workerThread->invoke([&] { restarted = capturer->Restart(VideoFormat::of(capability)); });
    return restarted;
}

} // namespace kvrtc
