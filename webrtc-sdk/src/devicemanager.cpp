/*
 * Keeps the records of cameras and audio endpoints and passes the choices made among them on to
 * the capture constraints, the capturers and the audio module. Camera records are heap objects
 * owned by m_videoDevices, and m_currentVideoDevice points at one of them; callers get copies and
 * hand one back, which is matched by equality to find the record. The camera list is filled on
 * construction and changes later in refreshVideoDevices(), whereas audio endpoints are read from
 * the module at each request. One mutex guards the records and the choices. The working objects
 * come from Factory, whose getters wait until it is built.
 */
#include "webrtc-sdk/src/devicemanager.h"

#include "webrtc-sdk/src/audiodevicemodule.h"
#include "webrtc-sdk/src/constraints.h"
#include "webrtc-sdk/src/factory.h"
#include "webrtc-sdk/src/gstdevices.h"
#include "webrtc-sdk/src/gstmapping.h"
#include "webrtc-sdk/src/mainloopthread.h"
#include "webrtc-sdk/src/sourcefactory.h"
#include "webrtc-sdk/src/videocapturer.h"
#include "webrtc-sdk/src/videodevicecapturerfactory.h"

#include "app/Logging.h"

#include <algorithm>

namespace kvrtc {

namespace {

// The modes the layer captures in: 10 to 30 frames a second, at most 1280 x 720.
bool accepted(const VideoCaptureCapability& capability)
{
    // The rate tested is the mode's highest: 640x480 at up to 60 is refused whole, not cut to 30.
    // A mode without a positive width and height gets no entry either.
    return capability.maxFPS >= 10 && capability.maxFPS <= 30 && capability.width <= 1280 && capability.height <= 720
           && capability.width > 0 && capability.height > 0;
}

// Equal sizes get equal names, which is what lets addCapability() merge the modes of one size.
// Both dimensions have to match a named resolution; if none does, 800 by 600 becomes "800x600".
std::string nameOf(const VideoCaptureCapability& capability)
{
    for (const NamedResolution& resolution : kNamedResolutions) {
        if (resolution.capability.width == capability.width && resolution.capability.height == capability.height)
            return resolution.name;
    }
    return std::to_string(capability.width) + "x" + std::to_string(capability.height);
}

// Height counts only at equal width, so 640x480 sorts before 800x450 although it is taller. The
// "largest" mode taken from the end of the list is therefore the widest one.
bool before(const VideoDevice::Entry& a, const VideoDevice::Entry& b)
{
    return a.second.width != b.second.width ? a.second.width < b.second.width : a.second.height < b.second.height;
}

} // namespace

VideoCapability::VideoCapability(std::string name, int width, int height, int maxFPS)
    : name(std::move(name))
{
    capability.width = width;
    capability.height = height;
    capability.maxFPS = maxFPS;
}

VideoCapability::VideoCapability(std::string name, const VideoCaptureCapability& capability)
    : name(std::move(name))
    , capability(capability)
{
}

AudioDevice::AudioDevice(std::string name, std::string guid)
    : name(std::move(name))
    , guid(std::move(guid))
{
}

VideoCapability VideoDevice::capability(const std::string& name) const
{
    for (const Entry& entry : m_capabilities) {
        if (entry.first == name)
            return VideoCapability(entry.first, entry.second);
    }
    return VideoCapability();
}

void VideoDevice::addCapability(const VideoCaptureCapability& capability, const std::string& name)
{
    const auto known = std::find_if(m_capabilities.begin(), m_capabilities.end(), [&](const Entry& e) { return e.first == name; });
    if (known == m_capabilities.end()) {
        const Entry entry(name, capability);
        // upper_bound finds the first entry that sorts after the new one, so the list stays
        // ordered without a full sort: 640x480 goes between 320x240 and 1280x720. Code that takes
        // back() as the largest mode depends on this.
        m_capabilities.insert(std::upper_bound(m_capabilities.begin(), m_capabilities.end(), entry, before), entry);
        return;
    }
    // The pixel format outweighs the rate: a higher ranked format at 15 fps replaces a lower
    // ranked one at 30. The entry is overwritten where it stands, so a name has to go with one
    // size for the order to hold.
    const int newRank = rawTypeRank(capability.rawType);
    const int oldRank = rawTypeRank(known->second.rawType);
    if (newRank > oldRank || (newRank == oldRank && capability.maxFPS > known->second.maxFPS))
        known->second = capability;
}

void VideoDevice::setCurrentCapability(const VideoCapability& capability)
{
    // The name alone is looked up; what is stored is the caller's capability, not the entry's. An
    // unknown name leaves the current mode as it was.
    const auto known = std::find_if(m_capabilities.begin(), m_capabilities.end(),
                                    [&](const Entry& e) { return e.first == capability.name; });
    if (known != m_capabilities.end())
        m_current = capability;
}

DeviceManager* DeviceManager::instance()
{
    static DeviceManager manager;
    return &manager;
}

// No lock is needed, since no other thread can reach the manager before instance() returns.
// Listing the cameras waits for Factory to be built, so the first use of the manager can block,
// and it must not come from within Factory::_init().
DeviceManager::DeviceManager()
{
    for (const NamedResolution& resolution : kNamedResolutions)
        m_namedResolutions.emplace_back(resolution.name, resolution.capability);
    m_videoDevices = enumerateVideoDevices();
    _selectFirstCamera();
}

DeviceManager::~DeviceManager()
{
    for (VideoDevice* device : m_videoDevices)
        delete device;
}

// The caller owns the returned record. Modes may arrive in any order, as addCapability() sorts and
// merges them; a camera with no accepted mode still gets a record, with an empty list and an empty
// current mode.
VideoDevice* DeviceManager::buildVideoDevice(const std::string& name, const std::string& id,
                                             const std::vector<VideoCaptureCapability>& capabilities)
{
    auto* device = new VideoDevice;
    device->setName(name);
    device->setId(id);
    for (const VideoCaptureCapability& capability : capabilities) {
        if (accepted(capability))
            device->addCapability(capability, nameOf(capability));
    }
    if (!device->capabilities().empty()) {
        const VideoDevice::Entry& largest = device->capabilities().back();
        device->setCurrentCapability(VideoCapability(largest.first, largest.second));
    }
    return device;
}

// Touches no member, so it needs no lock. The caller has to delete the records or put them into
// m_videoDevices.
std::vector<VideoDevice*> DeviceManager::enumerateVideoDevices()
{
    std::vector<VideoDevice*> result;
    const std::vector<GstDevice*> cameras = monitoredDevices(Factory::instance()->cameraMonitor(), "Video/Source");
    for (GstDevice* camera : cameras) {
        const std::string name = displayName(camera);
        // The name is a record's identity in comparisons, so cameras without one could not be told
        // apart.
        if (name.empty())
            continue;
        // The caps come with a reference of their own, or as null, hence the guarded unref after
        // the modes have been read.
        GstCaps* caps = gst_device_get_caps(camera);
        result.push_back(buildVideoDevice(name, cameraId(camera), capabilitiesOf(caps)));
        if (caps)
            gst_caps_unref(caps);
    }
    releaseDevices(cameras);
    return result;
}

// Takes no lock: refreshVideoDevices() calls it with m_mutex held, and locking the mutex a second
// time would hang.
void DeviceManager::_selectFirstCamera()
{
    if (m_videoDevices.empty() || !m_videoDevices.front())
        return;
    VideoDevice* first = m_videoDevices.front();
    if (m_currentVideoDevice && *m_currentVideoDevice == *first)
        return;
    VideoCapability chosen = m_namedResolutions.at(5); // "480p"
    if (!first->capabilities().empty()) {
        // The constraints are set only from a mode the camera really has. Without modes the
        // fallback goes no further than setCurrentCapability(), which ignores it because the
        // record has no entry of that name.
        const VideoDevice::Entry& largest = first->capabilities().back();
        chosen = VideoCapability(largest.first, largest.second);
        CaptureConstraints::instance()->setCameraCapability(chosen.capability);
    }
    m_currentVideoDevice = first;
    first->setCurrentCapability(chosen);
}

std::vector<VideoDevice> DeviceManager::videoDevices() const
{
    // Records are copied under the lock because refreshVideoDevices() may delete the originals as
    // soon as it is released.
    std::lock_guard<std::mutex> lock(m_mutex);
    std::vector<VideoDevice> result;
    for (const VideoDevice* device : m_videoDevices)
        result.push_back(*device);
    return result;
}

VideoDevice DeviceManager::currentVideoDevice() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_currentVideoDevice ? *m_currentVideoDevice : VideoDevice();
}

bool DeviceManager::setCurrentVideoDevice(const VideoDevice& device)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // The argument serves only to find the record. The mode applied below comes from the record,
    // so a stale copy held by the caller cannot bring back an older mode.
    const auto found = std::find_if(m_videoDevices.begin(), m_videoDevices.end(), [&](const VideoDevice* d) { return *d == device; });
    if (found == m_videoDevices.end()) {
        LOG_WARN << "No camera" << device.name().c_str() << "to choose";
        return false;
    }
    m_currentVideoDevice = *found;
    VideoCapability capability = m_currentVideoDevice->currentCapability();
    // A mode chosen earlier for this camera is kept; the widest one is taken only when none is
    // current.
    if (capability.name.empty() && !m_currentVideoDevice->capabilities().empty()) {
        const VideoDevice::Entry& largest = m_currentVideoDevice->capabilities().back();
        capability = VideoCapability(largest.first, largest.second);
    }
    CaptureConstraints::instance()->setCameraCapability(capability.capability);
    m_currentVideoDevice->setCurrentCapability(capability);
    return true;
}

bool DeviceManager::setVideoCapability(const VideoDevice& device, const VideoCapability& capability)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    VideoDeviceCapturerFactory* capturers = Factory::instance()->capturerFactory();
    if (!capturers)
        return false;
    const auto found = std::find_if(m_videoDevices.begin(), m_videoDevices.end(), [&](const VideoDevice* d) { return *d == device; });
    if (found == m_videoDevices.end()) {
        LOG_WARN << "No camera" << device.name().c_str() << "for the mode" << capability.name.c_str();
        return false;
    }
    VideoDevice* record = *found;
    // Name and mode must both be equal for this shortcut, which leaves a running capture
    // undisturbed.
    if (record->currentCapability() == capability)
        return true;
    // The capture is switched before anything is recorded. On failure the record and the
    // constraints still describe the old mode, in which the camera goes on.
    if (!capturers->setCapability(record->name(), capability.capability)) {
        LOG_WARN << "The camera" << record->name().c_str() << "cannot capture in" << capability.name.c_str()
                 << "; it stays in" << record->currentCapability().name.c_str();
        return false;
    }
    record->setCurrentCapability(capability);
    CaptureConstraints::instance()->setCameraCapability(capability.capability);
    return true;
}

// Merges by name: with A and B known and B and C present, A is removed, B keeps its old record
// with the chosen mode, and C is added at the end. The fresh record of B is deleted, so modes it
// newly reports are not taken over.
void DeviceManager::refreshVideoDevices()
{
    // Listed before the lock is taken, so other callers are not held up while the devices are
    // queried.
    std::vector<VideoDevice*> present = enumerateVideoDevices();
    std::lock_guard<std::mutex> lock(m_mutex);
    Factory* factory = Factory::instance();
    SourceFactory* sources = factory->sourceCache();
    VideoDeviceCapturerFactory* capturers = factory->capturerFactory();
    for (auto it = m_videoDevices.begin(); it != m_videoDevices.end();) {
        VideoDevice* known = *it;
        const bool stays = std::any_of(present.begin(), present.end(), [&](const VideoDevice* d) { return *d == *known; });
        if (stays) {
            ++it;
            continue;
        }
        if (sources && capturers) {
            // The shared pointer holds the capturer through both removals: its address is the key
            // for removing the source, which goes first.
            const std::shared_ptr<VideoCapturer> capturer = capturers->getCapturer(known->toDevice());
            sources->removeSource(capturer.get());
            capturers->removeCapturer(known->toDevice());
        }
        // Cleared before the delete, or the pointer would dangle; the null also makes the end of
        // this method choose another camera.
        if (m_currentVideoDevice == known)
            m_currentVideoDevice = nullptr;
        delete known;
        it = m_videoDevices.erase(it);
    }
    // Each fresh record is either deleted or handed over to m_videoDevices here, so none is left
    // without an owner. Two new cameras of the same name give one entry, as the second finds the
    // first already added.
    for (VideoDevice* device : present) {
        const bool known = std::any_of(m_videoDevices.begin(), m_videoDevices.end(), [&](const VideoDevice* d) { return *d == *device; });
        if (known)
            delete device;
        else
            m_videoDevices.push_back(device);
    }
    // A current camera that is still present is kept, even if it is no longer the first in the
    // list.
    if (!m_currentVideoDevice)
        _selectFirstCamera();
}

std::vector<AudioDevice> DeviceManager::playoutAudioDevices()
{
    return _audioDevices(true);
}

std::vector<AudioDevice> DeviceManager::recordingAudioDevices()
{
    return _audioDevices(false);
}

// Listing also settles the current device if none is chosen yet: the default communication device,
// or failing that the first one that can be named. Until then, or until a device is set, the
// current device reads as empty.
std::vector<AudioDevice> DeviceManager::_audioDevices(bool playout)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    std::vector<AudioDevice> result;
    AudioDeviceModule* module = Factory::instance()->audioDeviceModule();
    if (!module)
        return result;
    // A reference, so the assignments below change the member itself.
    AudioDevice& current = playout ? m_currentPlayoutDevice : m_currentRecordingDevice;
    auto deviceName = [&](uint16_t index, AudioDevice* device) {
        return playout ? module->PlayoutDeviceName(index, &device->name, &device->guid)
                       : module->RecordingDeviceName(index, &device->name, &device->guid);
    };
    if (current.isEmpty()) {
        AudioDevice fallback;
        if (deviceName(AudioDeviceModule::kDefaultCommunicationDevice, &fallback) != -1)
            current = fallback;
    }
    const int16_t count = playout ? module->PlayoutDevices() : module->RecordingDevices();
    // A negative count ends in an empty list, as the loop does not run. An endpoint whose name
    // cannot be read is skipped, so a position in the result may differ from the module's index.
    for (int16_t index = 0; index < count; ++index) {
        AudioDevice device;
        if (deviceName(uint16_t(index), &device) == -1)
            continue;
        if (current.isEmpty())
            current = device;
        result.push_back(device);
    }
    return result;
}

bool DeviceManager::setPlayoutAudioDevice(const AudioDevice& device)
{
    return _setAudioDevice(true, device);
}

bool DeviceManager::setRecordingAudioDevice(const AudioDevice& device)
{
    return _setAudioDevice(false, device);
}

bool DeviceManager::_setAudioDevice(bool playout, const AudioDevice& device)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    AudioDevice& current = playout ? m_currentPlayoutDevice : m_currentRecordingDevice;
    // Choosing the current device again succeeds at once, without asking the module.
    if (device == current)
        return true;
    Factory* factory = Factory::instance();
    AudioDeviceModule* module = factory->audioDeviceModule();
    MainLoopThread* workerThread = factory->workerThread();
    if (!module || !workerThread)
        return false;
    const int16_t count = playout ? module->PlayoutDevices() : module->RecordingDevices();
    // The module switches by index, so the index is looked up anew for each change by name and
    // guid together; one kept from an earlier listing might mean another device by now.
    for (int16_t index = 0; index < count; ++index) {
        AudioDevice listed;
        const int32_t named = playout ? module->PlayoutDeviceName(uint16_t(index), &listed.name, &listed.guid)
                                      : module->RecordingDeviceName(uint16_t(index), &listed.name, &listed.guid);
        if (named == -1 || !(listed == device))
            continue;
        // Recorded before the switch, so the choice stands as the current device even when the
        // result below is false.
        current = listed;
        const int32_t switched = playout ? module->SetPlayoutDevice(uint16_t(index)) : module->SetRecordingDevice(uint16_t(index));
        if (switched != 0)
            LOG_WARN << (playout ? "Playout" : "Recording") << "did not switch completely to" << device.name.c_str();
        return switched == 0;
    }
    LOG_WARN << "No audio device" << device.name.c_str() << "to choose";
    return false;
}

AudioDevice DeviceManager::currentPlayoutDevice() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_currentPlayoutDevice;
}

AudioDevice DeviceManager::currentRecordingDevice() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_currentRecordingDevice;
}

} // namespace kvrtc
