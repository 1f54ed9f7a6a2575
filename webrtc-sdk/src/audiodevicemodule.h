#pragma once

#include <gst/gst.h>

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace kvrtc {

class MainLoopThread;

// Audio playout and recording over PulseAudio through GStreamer: the devices are those that the
// device monitor's pulse provider lists (name: its description, GUID: its PulseAudio name; the
// monitors of playout devices are no recording devices). The module hands out the pulsesink and
// pulsesrc elements that calls play and record with, and a device switch moves every stream of
// those elements that is alive to the new device.
class AudioDeviceModule
{
public:
    static constexpr uint16_t kDefaultCommunicationDevice = 0xFFFF;

    AudioDeviceModule(GstDeviceMonitor* monitor, MainLoopThread* loop);
    ~AudioDeviceModule();
    AudioDeviceModule(const AudioDeviceModule&) = delete;
    AudioDeviceModule& operator=(const AudioDeviceModule&) = delete;

    int16_t PlayoutDevices() const;
    int16_t RecordingDevices() const;
    // 0 with the device's name and GUID, -1 when the index names none; kDefaultCommunicationDevice
    // names the server's default device.
    int32_t PlayoutDeviceName(uint16_t index, std::string* name, std::string* guid) const;
    int32_t RecordingDeviceName(uint16_t index, std::string* name, std::string* guid) const;

    // Makes the device current for new streams and moves the live ones there (on the loop thread).
    // 0 on success; -1 when the index names no device or a live stream did not move.
    int32_t SetPlayoutDevice(uint16_t index);
    int32_t SetRecordingDevice(uint16_t index);
    std::string playoutDevice() const;
    std::string recordingDevice() const;

    // A pulsesink / pulsesrc on the current device (the server's default while none is chosen),
    // floating; the module follows it until it is finalised.
    GstElement* createPlayoutSink();
    GstElement* createRecordingSource();

private:
    struct Endpoint
    {
        std::string guid;
        std::vector<GstElement*> elements;
    };
    std::vector<GstDevice*> _devices(bool playout) const;
    int32_t _deviceName(bool playout, uint16_t index, std::string* name, std::string* guid) const;
    int32_t _setDevice(bool playout, uint16_t index);
    GstElement* _create(bool playout);
    static void _forget(gpointer data, GObject* element);

    GstDeviceMonitor* m_monitor;
    MainLoopThread* m_loop;
    mutable std::mutex m_mutex;
    Endpoint m_playout;
    Endpoint m_recording;
};

} // namespace kvrtc
