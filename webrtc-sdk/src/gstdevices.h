#pragma once

// Helpers over the device monitor shared by the audio module, the device manager and the capturer
// factory.

#include <gst/gst.h>

#include <string>
#include <vector>

namespace kvrtc {

// The monitor's devices of that class from the providers the layer uses (v4l2, pulse and the test
// cameras), each with a reference the caller releases.
std::vector<GstDevice*> monitoredDevices(GstDeviceMonitor* monitor, const char* deviceClass);
void releaseDevices(const std::vector<GstDevice*>& devices);
// The factory name of the provider that lists the device, empty when unknown.
std::string providerName(GstDevice* device);
std::string deviceProperty(GstDevice* device, const char* name);
std::string displayName(GstDevice* device);
// A camera's unique id: its device path, else its display name.
std::string cameraId(GstDevice* device);

} // namespace kvrtc
