#pragma once

#include "webrtc-sdk/src/mediaconstants.h"

#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace kvrtc {

// A camera as the capturer factory knows it: its name and unique id.
struct Device
{
    std::string name;
    std::string id;
};

// A named capture mode: a resolution name ("720p") or "<width>x<height>".
struct VideoCapability
{
    VideoCapability() = default;
    VideoCapability(std::string name, int width, int height, int maxFPS);
    VideoCapability(std::string name, const VideoCaptureCapability& capability);

    std::string name;
    VideoCaptureCapability capability;

    bool operator==(const VideoCapability& other) const { return name == other.name && capability == other.capability; }
};

// One camera with the capture modes the layer accepts, at most one per name, ordered by width and
// then height. Two records are the same camera when their names are equal.
class VideoDevice
{
public:
    using Entry = std::pair<std::string, VideoCaptureCapability>;

    const std::string& name() const { return m_name; }
    const std::string& id() const { return m_id; }
    void setName(const std::string& name) { m_name = name; }
    void setId(const std::string& id) { m_id = id; }
    const std::vector<Entry>& capabilities() const { return m_capabilities; }
    // The entry of that name, or an empty capability.
    VideoCapability capability(const std::string& name) const;
    // A new name takes its place in the order; an existing name keeps the mode of the higher
    // ranked pixel format, at equal rank the higher frame rate, else the one it had.
    void addCapability(const VideoCaptureCapability& capability, const std::string& name);
    const VideoCapability& currentCapability() const { return m_current; }
    // Only a capability whose name has an entry becomes current.
    void setCurrentCapability(const VideoCapability& capability);
    Device toDevice() const { return { m_name, m_id }; }

    bool operator==(const VideoDevice& other) const { return m_name == other.m_name; }

private:
    std::string m_name;
    std::string m_id;
    std::vector<Entry> m_capabilities;
    VideoCapability m_current;
};

// A playout or recording endpoint; the empty record means none is chosen.
struct AudioDevice
{
    AudioDevice() = default;
    AudioDevice(std::string name, std::string guid);

    std::string name;
    std::string guid;

    bool operator==(const AudioDevice& other) const { return name == other.name && guid == other.guid; }
    bool isEmpty() const { return name.empty() && guid.empty(); }
};

// The process-wide registry of cameras, microphones and loudspeakers. Every operation holds the
// manager's mutex for its whole length; records leave it only as copies. The changes answer
// whether they took effect.
class DeviceManager
{
public:
    static DeviceManager* instance();
    ~DeviceManager();

    // The record of a camera from its capture modes: modes of 10 to 30 fps within 1280 x 720,
    // named and ranked; the largest is current.
    static VideoDevice* buildVideoDevice(const std::string& name, const std::string& id,
                                         const std::vector<VideoCaptureCapability>& capabilities);
    // Fresh, caller-owned records of the cameras present now.
    static std::vector<VideoDevice*> enumerateVideoDevices();

    std::vector<VideoDevice> videoDevices() const;
    VideoDevice currentVideoDevice() const;
    // False when no known camera equals the device (nothing changes then).
    bool setCurrentVideoDevice(const VideoDevice& device);
    // False when there is no capturer factory, no such camera, or its capture could not be
    // restarted in the new mode (it goes on in the old one, and nothing is recorded).
    bool setVideoCapability(const VideoDevice& device, const VideoCapability& capability);
    // Merges the cameras present now into the list; vanished ones lose their capture.
    void refreshVideoDevices();

    std::vector<AudioDevice> playoutAudioDevices();
    std::vector<AudioDevice> recordingAudioDevices();
    // False when there is no audio module, the device is not listed or a live stream did not move.
    bool setPlayoutAudioDevice(const AudioDevice& device);
    bool setRecordingAudioDevice(const AudioDevice& device);
    AudioDevice currentPlayoutDevice() const;
    AudioDevice currentRecordingDevice() const;

    const std::vector<VideoCapability>& namedResolutions() const { return m_namedResolutions; }

    DeviceManager(const DeviceManager&) = delete;
    DeviceManager& operator=(const DeviceManager&) = delete;

private:
    DeviceManager();
    void _selectFirstCamera();
    std::vector<AudioDevice> _audioDevices(bool playout);
    bool _setAudioDevice(bool playout, const AudioDevice& device);

    mutable std::mutex m_mutex;
    std::vector<VideoDevice*> m_videoDevices;
    VideoDevice* m_currentVideoDevice = nullptr;
    std::vector<VideoCapability> m_namedResolutions;
    AudioDevice m_currentPlayoutDevice;
    AudioDevice m_currentRecordingDevice;
};

} // namespace kvrtc
