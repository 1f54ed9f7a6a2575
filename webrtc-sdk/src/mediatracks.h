#pragma once

#include "webrtc-sdk/src/constraints.h"
#include "webrtc-sdk/src/videosink.h"

#include <gst/gst.h>

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace kvrtc {

class AudioDeviceModule;
class VideoTrackSource;

// What a local and a remote track share: an id, and whether it is enabled (a disabled local
// track sends nothing, a disabled remote one shows or plays nothing). One observer hears the
// changes: the call's sender of the track, or its receiver.
class MediaTrackBase
{
public:
    explicit MediaTrackBase(std::string id)
        : m_id(std::move(id))
    {
    }
    virtual ~MediaTrackBase() = default;

    const std::string& id() const { return m_id; }
    bool enabled() const;
    // Tells the observer when the value changes.
    void set_enabled(bool enabled);
    // Called with the current value at once, then on every change, under the track's lock (it
    // must not call back into the track); an empty function detaches it.
    void setEnabledObserver(std::function<void(bool)> observer);

private:
    const std::string m_id;
    mutable std::mutex m_enabledMutex;
    bool m_enabled = true;
    std::function<void(bool)> m_observer;
};

// A labelled view of a video source; its sinks are the source's.
class VideoTrack : public MediaTrackBase
{
public:
    VideoTrack(std::string label, std::shared_ptr<VideoTrackSource> source);
    ~VideoTrack() override;

    const std::string& label() const { return id(); }
    const std::shared_ptr<VideoTrackSource>& source() const { return m_source; }
    void AddOrUpdateSink(VideoSinkInterface* sink);
    void RemoveSink(VideoSinkInterface* sink);

private:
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

class AudioTrack : public MediaTrackBase
{
public:
    AudioTrack(std::string label, std::shared_ptr<AudioSource> source);
    const std::string& label() const { return id(); }
    const std::shared_ptr<AudioSource>& source() const { return m_source; }

private:
    std::shared_ptr<AudioSource> m_source;
};

} // namespace kvrtc
