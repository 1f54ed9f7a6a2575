/*
 * Lists the devices that a GStreamer monitor knows and reads single facts about them. A listing
 * keeps the devices of one class whose provider stands in a fixed table, and names, properties and
 * ids are returned as std::string copies. Whoever takes a listing gives it to releaseDevices once,
 * after the last use of its devices.
 */
#include "webrtc-sdk/src/gstdevices.h"

#include <cstring>

namespace kvrtc {

namespace {

// Compared as whole strings with providerName, so a device without a known provider is left out.
const char* const kProviders[] = { "v4l2deviceprovider", "pulsedeviceprovider", "tessarytestcameraprovider" };

} // namespace

std::string providerName(GstDevice* device)
{
    GstObject* parent = gst_object_get_parent(GST_OBJECT(device));
    std::string name;
    if (parent && GST_IS_DEVICE_PROVIDER(parent)) {
        GstDeviceProviderFactory* factory = gst_device_provider_get_factory(GST_DEVICE_PROVIDER(parent));
        if (factory)
            name = gst_plugin_feature_get_name(GST_PLUGIN_FEATURE(factory));
    }
    if (parent)
        gst_object_unref(parent);
    return name;
}

std::vector<GstDevice*> monitoredDevices(GstDeviceMonitor* monitor, const char* deviceClass)
{
    std::vector<GstDevice*> result;
    if (!monitor)
        return result;
    // The list and a reference to each device belong to this function. Wanted devices carry theirs
    // into the result, and g_list_free then frees the nodes alone.
    GList* devices = gst_device_monitor_get_devices(monitor);
    for (GList* item = devices; item; item = item->next) {
        GstDevice* device = GST_DEVICE(item->data);
        bool wanted = gst_device_has_classes(device, deviceClass);
        if (wanted) {
            const std::string provider = providerName(device);
            wanted = false;
            for (const char* known : kProviders)
                wanted = wanted || provider == known;
        }
        if (wanted)
            result.push_back(device);
        else
            gst_object_unref(device);
    }
    g_list_free(devices);
    return result;
}

void releaseDevices(const std::vector<GstDevice*>& devices)
{
    for (GstDevice* device : devices)
        gst_object_unref(device);
}

std::string deviceProperty(GstDevice* device, const char* name)
{
    GstStructure* properties = gst_device_get_properties(device);
    std::string value;
    if (properties) {
        // The text belongs to the structure, so it is copied before the structure is freed.
        const gchar* text = gst_structure_get_string(properties, name);
        value = text ? text : "";
        gst_structure_free(properties);
    }
    return value;
}

std::string displayName(GstDevice* device)
{
    gchar* name = gst_device_get_display_name(device);
    std::string result = name ? name : "";
    g_free(name);
    return result;
}

std::string cameraId(GstDevice* device)
{
    // The order matters: a device with both properties is known by api.v4l2.path.
    for (const char* key : { "api.v4l2.path", "device.path" }) {
        const std::string path = deviceProperty(device, key);
        if (!path.empty())
            return path;
    }
    return displayName(device);
}

} // namespace kvrtc
