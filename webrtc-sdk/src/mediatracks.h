#pragma once

#include "webrtc-sdk/src/constraints.h"
#include "webrtc-sdk/src/videosink.h"

#include <gst/gst.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace kvrtc {

class AudioDeviceModule;
class VideoTrackSource;

// A labelled view of a video source; its sinks are the source's.
class VideoTrack
{
public:
    VideoTrack(std::string label, std::shared_ptr<VideoTrackSource> source);
    ~VideoTrack();

    const std::string& label() const { return m_label; }
    const std::shared_ptr<VideoTrackSource>& source() const { return m_source; }
    void AddOrUpdateSink(VideoSinkInterface* sink);
    void RemoveSink(VideoSinkInterface* sink);

private:
    std::string m_label;
    std::shared_ptr<VideoTrackSource> m_source;
    std::mutex m_mutex;
    std::vector<VideoSinkInterface*> m_sinks;
};

// The microphone as a call sends it: the recording device of the audio module, then the
// processing its constraints switch on (webrtcdsp).
class AudioSource
{
public:
    AudioSource(AudioDeviceModule* module, std::shared_ptr<const Constraints> constraints);

    // A bin "pulsesrc ! audioconvert ! audioresample ! webrtcdsp" with a "src" pad, floating; null
    // when an element is missing. The processing cancels echo against the webrtcechoprobe named
    // by echoProbe, which the call's playout carries.
    GstElement* createElement(const char* echoProbe = nullptr) const;
    const std::shared_ptr<const Constraints>& constraints() const { return m_constraints; }

private:
    AudioDeviceModule* m_module;
    std::shared_ptr<const Constraints> m_constraints;
};

class AudioTrack
{
public:
    AudioTrack(std::string label, std::shared_ptr<AudioSource> source);
    const std::string& label() const { return m_label; }
    const std::shared_ptr<AudioSource>& source() const { return m_source; }

private:
    std::string m_label;
    std::shared_ptr<AudioSource> m_source;
};

} // namespace kvrtc
