#pragma once

// What the call tests and benchmarks share: the layer started and ended as they run it, a record
// of a call's notifications, a signalling path between two calls of one process, and a meter of
// the sound a PulseAudio device plays.

#include "webrtc-sdk/src/apimanager.h"
#include "webrtc-sdk/src/apinotification.h"
#include "webrtc-sdk/src/factory.h"
#include "webrtc-sdk/src/kvrtc.h"
#include "webrtc-sdk/src/peer.h"
#include "webrtc-sdk/src/signalinginterface.h"
#include "webrtc-sdk/src/testcamera.h"

#include <gst/app/gstappsink.h>
#include <gst/gst.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

// Starts the layer with the test cameras and candidates on loopback only (the hardware codec
// makers, when a test replaces them, are set before); true when its peer connection factory is
// there.
inline bool startMediaLayer(bool h264HardwareSupported = false)
{
    kvrtc::setTestCamerasEnabled(true);
    kvrtc::setIceLocalAddresses({ "127.0.0.1" });
    kvrtc::initialize(h264HardwareSupported);
    return kvrtc::Factory::instance()->peerConnectionFactory() != nullptr;
}

// Ends the layer; true when every peer is released within 10 s, so that the next start finds
// none of this one's.
inline bool stopMediaLayer()
{
    kvrtc::shutdown();
    return kvrtc::Peer::waitUntilAllReleased(10000);
}

// Every notification of the calls it is given, with its call id, in order; a test waits for one
// without the event loop.
class RecordingNotification : public kvrtc::APINotification
{
public:
    struct Event
    {
        int callId;
        std::string kind;
        std::string message;
    };

    void initialized(const int& callId) override { _add(callId, "initialized", {}); }
    void connected(const int& callId) override { _add(callId, "connected", {}); }
    void disconnected(const int& callId) override { _add(callId, "disconnected", {}); }
    void closed(const int& callId, const std::string& message) override { _add(callId, "closed", message); }
    void failed(const int& callId, const std::string& message) override { _add(callId, "failed", message); }
    void error(const int& callId, const std::string& message) override { _add(callId, "error", message); }

    bool waitFor(int callId, const std::string& kind, int timeoutMs = 15000)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return _count(callId, kind) > 0; });
    }
    int count(int callId, const std::string& kind) const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return _count(callId, kind);
    }
    std::vector<Event> events() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_events;
    }
    std::vector<std::string> messages(int callId, const std::string& kind) const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        std::vector<std::string> result;
        for (const Event& event : m_events) {
            if (event.callId == callId && event.kind == kind)
                result.push_back(event.message);
        }
        return result;
    }
    std::string describe() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        std::string text;
        for (const Event& event : m_events)
            text += std::to_string(event.callId) + " " + event.kind + " " + event.message + "\n";
        return text;
    }

private:
    int _count(int callId, const std::string& kind) const
    {
        return int(std::count_if(m_events.begin(), m_events.end(), [&](const Event& e) { return e.callId == callId && e.kind == kind; }));
    }
    void _add(int callId, const char* kind, const std::string& message)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_events.push_back({ callId, kind, message });
        m_changed.notify_all();
    }

    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<Event> m_events;
};

// Carries one call's descriptions and candidates to another call of the same process, as the
// messenger carries them between hubs; records what it carried.
class LoopbackSignaling : public kvrtc::SignalingInterface
{
public:
    void connectTo(int remoteCallId)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_remoteCallId = remoteCallId;
    }
    void sendSDP(const int& peerId, const std::string& type, const std::string& sdp) override
    {
        int remote;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_descriptions.push_back({ type, sdp });
            remote = m_remoteCallId;
        }
        if (remote >= 0)
            kvrtc::ApiManager::instance()->setRemoteSessionDescription(remote, peerId, type, sdp);
    }
    void sendICE(const int& peerId, const int& sdpMLineIndex, const std::string& sdpMid, const std::string& candidate) override
    {
        int remote;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_candidates.push_back(candidate);
            m_mids.push_back(sdpMid);
            remote = m_remoteCallId;
        }
        if (remote >= 0)
            kvrtc::ApiManager::instance()->addIceCandidate(remote, peerId, sdpMLineIndex, sdpMid, candidate);
    }
    std::vector<std::pair<std::string, std::string>> descriptions() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_descriptions;
    }
    std::vector<std::string> candidates() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_candidates;
    }
    std::vector<std::string> mids() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_mids;
    }

private:
    mutable std::mutex m_mutex;
    int m_remoteCallId = -1;
    std::vector<std::pair<std::string, std::string>> m_descriptions;
    std::vector<std::string> m_candidates;
    std::vector<std::string> m_mids;
};

// Plays a tone into a PulseAudio device (a null sink whose monitor is the test's microphone) for
// the life of the object.
class TonePlayer
{
public:
    TonePlayer(const std::string& device, int frequency)
    {
        const std::string description = "audiotestsrc is-live=true volume=0.5 freq=" + std::to_string(frequency)
                                         + " ! audioconvert ! pulsesink device=" + device;
        m_pipeline = gst_parse_launch(description.c_str(), nullptr);
        if (m_pipeline)
            gst_element_set_state(m_pipeline, GST_STATE_PLAYING);
    }
    ~TonePlayer()
    {
        if (m_pipeline) {
            gst_element_set_state(m_pipeline, GST_STATE_NULL);
            gst_object_unref(m_pipeline);
        }
    }
    bool isRunning() const { return m_pipeline != nullptr; }

private:
    GstElement* m_pipeline = nullptr;
};

// Listens to a PulseAudio device (a loudspeaker's monitor) and measures its sound over a window:
// the level (RMS of 16-bit samples) and the frequency (from the rising zero crossings).
class SoundMeter
{
public:
    struct Measure
    {
        double rms = 0;
        double frequency = 0;
    };

    explicit SoundMeter(const std::string& device)
    {
        const std::string description = "pulsesrc device=" + device
                                         + " ! audioconvert ! audioresample ! audio/x-raw,format=S16LE,channels=1,rate=48000"
                                           " ! appsink name=out sync=false max-buffers=200 drop=true";
        m_pipeline = gst_parse_launch(description.c_str(), nullptr);
        if (m_pipeline) {
            m_sink = gst_bin_get_by_name(GST_BIN(m_pipeline), "out");
            gst_element_set_state(m_pipeline, GST_STATE_PLAYING);
        }
    }
    ~SoundMeter()
    {
        if (m_sink)
            gst_object_unref(m_sink);
        if (m_pipeline) {
            gst_element_set_state(m_pipeline, GST_STATE_NULL);
            gst_object_unref(m_pipeline);
        }
    }
    bool isRunning() const { return m_sink != nullptr; }

    // The next windowMs of sound (what was queued before is dropped first).
    Measure measure(int windowMs)
    {
        Measure result;
        if (!m_sink)
            return result;
        while (GstSample* stale = gst_app_sink_try_pull_sample(GST_APP_SINK(m_sink), 0))
            gst_sample_unref(stale);
        std::vector<int16_t> samples;
        const size_t wanted = size_t(48) * size_t(windowMs);
        while (samples.size() < wanted) {
            GstSample* sample = gst_app_sink_try_pull_sample(GST_APP_SINK(m_sink), 2 * GST_SECOND);
            if (!sample)
                break;
            GstMapInfo map;
            GstBuffer* buffer = gst_sample_get_buffer(sample);
            if (gst_buffer_map(buffer, &map, GST_MAP_READ)) {
                const auto* data = reinterpret_cast<const int16_t*>(map.data);
                samples.insert(samples.end(), data, data + map.size / 2);
                gst_buffer_unmap(buffer, &map);
            }
            gst_sample_unref(sample);
        }
        if (samples.empty())
            return result;
        double sum = 0;
        int crossings = 0;
        for (size_t i = 0; i < samples.size(); ++i) {
            sum += double(samples[i]) * samples[i];
            if (i > 0 && samples[i - 1] < 0 && samples[i] >= 0)
                ++crossings;
        }
        result.rms = std::sqrt(sum / double(samples.size()));
        result.frequency = crossings * 48000.0 / double(samples.size());
        return result;
    }

private:
    GstElement* m_pipeline = nullptr;
    GstElement* m_sink = nullptr;
};
