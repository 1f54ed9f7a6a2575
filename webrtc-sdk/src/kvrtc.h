#pragma once

// The RTC layer's entry points.

namespace kvrtc {

class DeviceManager;

// Brings the layer up: the metatype of frames, the factory (built on its own executor), the
// capture-constraint store and the device manager, which lists the devices. Once.
DeviceManager* initialize();
// Stops every capture, the device monitor and the layer's main loop. The layer's objects stay
// until the process ends, answering null where they hand out GStreamer objects.
void shutdown();
bool isHardwareRendererSupported();
// "VideoRenderer" of module "KVRTC" 1.0.
void registerQmlTypes();

// The layer for the life of the object: initialize() when made, shutdown() when destroyed. The
// start-up log names the devices found.
class RtcLayer
{
public:
    RtcLayer();
    ~RtcLayer();
    RtcLayer(const RtcLayer&) = delete;
    RtcLayer& operator=(const RtcLayer&) = delete;

    DeviceManager* deviceManager() const { return m_deviceManager; }

private:
    DeviceManager* m_deviceManager;
};

} // namespace kvrtc
