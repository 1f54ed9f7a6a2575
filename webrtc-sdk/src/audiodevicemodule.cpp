/*
 * Finds the PulseAudio devices the monitor knows, builds the pulse elements that streams run on,
 * and redirects those elements when the device changes. Each direction has one endpoint, which
 * pairs the chosen device's GUID with bare pointers to the elements still alive. Creating an
 * element adds it to its endpoint, and a GObject weak reference takes it out again when it is
 * disposed. A switch stores the new GUID and then walks that list on the loop thread. m_mutex
 * guards both endpoints, since creation, switching and disposal may happen on different threads.
 */
#include "webrtc-sdk/src/audiodevicemodule.h"

#include "webrtc-sdk/src/gstdevices.h"
#include "webrtc-sdk/src/mainloopthread.h"

#include "app/Logging.h"

#include <algorithm>
#include <cstring>

namespace kvrtc {

namespace {

struct WeakContext
{
    AudioDeviceModule* module;
    bool playout;
};

// Asks for the property's existence first, because g_object_get logs a warning for a property the
// class lacks. The result is empty without one, and _devices() leaves such a device out.
std::string guidOf(GstDevice* device)
{
    std::string guid;
    if (g_object_class_find_property(G_OBJECT_GET_CLASS(device), "internal-name")) {
        gchar* name = nullptr;
        g_object_get(device, "internal-name", &name, nullptr);
        guid = name ? name : "";
        g_free(name);
    }
    return guid;
}

bool isDefault(GstDevice* device)
{
    GstStructure* properties = gst_device_get_properties(device);
    gboolean value = FALSE;
    if (properties) {
        gst_structure_get_boolean(properties, "is-default", &value);
        gst_structure_free(properties);
    }
    return value;
}

} // namespace

AudioDeviceModule::AudioDeviceModule(GstDeviceMonitor* monitor, MainLoopThread* loop)
    : m_monitor(GST_DEVICE_MONITOR(gst_object_ref(monitor)))
    , m_loop(loop)
{
}

// An element can outlive the module, so its weak reference is withdrawn here; otherwise its
// disposal would call _forget() with a deleted module.
AudioDeviceModule::~AudioDeviceModule()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    for (Endpoint* endpoint : { &m_playout, &m_recording }) {
        for (GstElement* element : endpoint->elements)
            g_object_weak_unref(G_OBJECT(element), &AudioDeviceModule::_forget, this);
    }
    gst_object_unref(m_monitor);
}

// Each device in the result carries a reference that the caller gives back with releaseDevices();
// the ones filtered out are released here.
std::vector<GstDevice*> AudioDeviceModule::_devices(bool playout) const
{
    std::vector<GstDevice*> result;
    for (GstDevice* device : monitoredDevices(m_monitor, playout ? "Audio/Sink" : "Audio/Source")) {
        if (providerName(device) != "pulsedeviceprovider" || guidOf(device).empty()
            || (!playout && deviceProperty(device, "device.class") == "monitor"))
            gst_object_unref(device);
        else
            result.push_back(device);
    }
    return result;
}

int16_t AudioDeviceModule::PlayoutDevices() const
{
    const std::vector<GstDevice*> devices = _devices(true);
    releaseDevices(devices);
    // Clamped before the narrowing cast: 40000 devices would give 32767, not a negative number.
    return int16_t(std::min<size_t>(devices.size(), INT16_MAX));
}

int16_t AudioDeviceModule::RecordingDevices() const
{
    const std::vector<GstDevice*> devices = _devices(false);
    releaseDevices(devices);
    return int16_t(std::min<size_t>(devices.size(), INT16_MAX));
}

int32_t AudioDeviceModule::PlayoutDeviceName(uint16_t index, std::string* name, std::string* guid) const
{
    return _deviceName(true, index, name, guid);
}

int32_t AudioDeviceModule::RecordingDeviceName(uint16_t index, std::string* name, std::string* guid) const
{
    return _deviceName(false, index, name, guid);
}

int32_t AudioDeviceModule::_deviceName(bool playout, uint16_t index, std::string* name, std::string* guid) const
{
    const std::vector<GstDevice*> devices = _devices(playout);
    GstDevice* found = nullptr;
    // The default is found by its flag, not by position. Any other index counts in a list read
    // afresh on every call, so it may name another device once one has come or gone.
    if (index == kDefaultCommunicationDevice) {
        const auto it = std::find_if(devices.begin(), devices.end(), isDefault);
        found = it == devices.end() ? nullptr : *it;
    } else if (index < devices.size()) {
        found = devices[index];
    }
    // The strings are copied out before the list is released, because found is only borrowed from
    // it.
    if (found) {
        gchar* display = gst_device_get_display_name(found);
        if (name)
            *name = display ? display : "";
        if (guid)
            *guid = guidOf(found);
        g_free(display);
    }
    releaseDevices(devices);
    return found ? 0 : -1;
}

int32_t AudioDeviceModule::SetPlayoutDevice(uint16_t index)
{
    return _setDevice(true, index);
}

int32_t AudioDeviceModule::SetRecordingDevice(uint16_t index)
{
    return _setDevice(false, index);
}

int32_t AudioDeviceModule::_setDevice(bool playout, uint16_t index)
{
    std::string guid;
    if (_deviceName(playout, index, nullptr, &guid) != 0)
        return -1;
    bool moved = true;
    // The task works on this function's locals by reference and moved is read right after it, so
    // invoke() has to finish the task before it returns.
    m_loop->invoke([&] {
        std::lock_guard<std::mutex> lock(m_mutex);
        Endpoint& endpoint = playout ? m_playout : m_recording;
        // Stored before any stream is touched, so new streams use this device even when a live one
        // fails to move and the result is -1.
        endpoint.guid = guid;
        for (GstElement* element : endpoint.elements) {
            // The pulse elements move a running stream when their device changes.
            g_object_set(element, "device", guid.c_str(), nullptr);
            GstState state = GST_STATE_NULL;
            // A timeout of 0 reads the state without waiting. Below PAUSED there is no running
            // stream whose move could be checked; setting the property is enough.
            gst_element_get_state(element, &state, nullptr, 0);
            if (state < GST_STATE_PAUSED)
                continue;
            gchar* current = nullptr;
            g_object_get(element, "current-device", &current, nullptr);
            if (!current || guid != current) {
                LOG_WARN << "An audio stream did not move to" << guid.c_str() << "; it is on" << (current ? current : "no device");
                moved = false;
            }
            g_free(current);
        }
    });
    return moved ? 0 : -1;
}

std::string AudioDeviceModule::playoutDevice() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_playout.guid;
}

std::string AudioDeviceModule::recordingDevice() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_recording.guid;
}

GstElement* AudioDeviceModule::createPlayoutSink()
{
    return _create(true);
}

GstElement* AudioDeviceModule::createRecordingSource()
{
    return _create(false);
}

GstElement* AudioDeviceModule::_create(bool playout)
{
    GstElement* element = gst_element_factory_make(playout ? "pulsesink" : "pulsesrc", nullptr);
    if (!element) {
        LOG_WARN << "GStreamer has no PulseAudio elements";
        return nullptr;
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    Endpoint& endpoint = playout ? m_playout : m_recording;
    if (!endpoint.guid.empty())
        g_object_set(element, "device", endpoint.guid.c_str(), nullptr);
    // The list takes no reference, so it never keeps an element alive; the weak reference on the
    // next line is what prevents a dangling pointer.
    endpoint.elements.push_back(element);
    g_object_weak_ref(G_OBJECT(element), &AudioDeviceModule::_forget, this);
    return element;
}

// Runs on whichever thread drops the last reference and takes m_mutex, which is not recursive, so
// no element may be released for good while that lock is held. The callback is not told the
// direction and therefore searches both lists.
void AudioDeviceModule::_forget(gpointer data, GObject* element)
{
    auto* self = static_cast<AudioDeviceModule*>(data);
    std::lock_guard<std::mutex> lock(self->m_mutex);
    for (Endpoint* endpoint : { &self->m_playout, &self->m_recording }) {
        auto& elements = endpoint->elements;
        elements.erase(std::remove(elements.begin(), elements.end(), reinterpret_cast<GstElement*>(element)), elements.end());
    }
}

} // namespace kvrtc
