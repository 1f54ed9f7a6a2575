/*
 * Implements the enabled switch shared by tracks, the link between a video track and its source,
 * and the GStreamer bin that captures the microphone. A change of the switch reaches one observer
 * synchronously. A video track records the sinks it has passed to its source, so that it can take
 * exactly those back.
 */
#include "webrtc-sdk/src/mediatracks.h"

#include "webrtc-sdk/src/audiodevicemodule.h"
#include "webrtc-sdk/src/gstmapping.h"
#include "webrtc-sdk/src/sourcefactory.h"

#include "app/Logging.h"

#include <algorithm>

namespace kvrtc {

bool MediaTrackBase::enabled() const
{
    std::lock_guard<std::mutex> lock(m_enabledMutex);
    return m_enabled;
}

void MediaTrackBase::set_enabled(bool enabled)
{
    std::lock_guard<std::mutex> lock(m_enabledMutex);
    // Setting the same value again does not reach the observer.
    if (m_enabled == enabled)
        return;
    m_enabled = enabled;
    if (m_observer)
        m_observer(enabled);
}

void MediaTrackBase::setEnabledObserver(std::function<void(bool)> observer)
{
    std::lock_guard<std::mutex> lock(m_enabledMutex);
    m_observer = std::move(observer);
    // Calling it under the same lock as the assignment means no change can slip in between the
    // first value and later ones.
    if (m_observer)
        m_observer(m_enabled);
}

VideoTrack::VideoTrack(std::string label, std::shared_ptr<VideoTrackSource> source)
    : MediaTrackBase(std::move(label))
    , m_source(std::move(source))
{
}

VideoTrack::~VideoTrack()
{
    // The source is shared and may outlive this track, so the sinks registered through it are
    // taken off here.
    std::lock_guard<std::mutex> lock(m_mutex);
    for (VideoSinkInterface* sink : m_sinks)
        m_source->RemoveSink(sink);
}

void VideoTrack::AddOrUpdateSink(VideoSinkInterface* sink)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!sink || std::find(m_sinks.begin(), m_sinks.end(), sink) != m_sinks.end())
        return;
    m_sinks.push_back(sink);
    m_source->AddOrUpdateSink(sink);
}

void VideoTrack::RemoveSink(VideoSinkInterface* sink)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto found = std::find(m_sinks.begin(), m_sinks.end(), sink);
    if (found == m_sinks.end())
        return;
    m_sinks.erase(found);
    m_source->RemoveSink(sink);
}

AudioSource::AudioSource(AudioDeviceModule* module, std::shared_ptr<const Constraints> constraints)
    : m_module(module)
    , m_constraints(std::move(constraints))
{
}

GstElement* AudioSource::createElement(const char* echoProbe) const
{
    GstElement* source = m_module ? m_module->createRecordingSource() : nullptr;
    GstElement* convert = gst_element_factory_make("audioconvert", nullptr);
    GstElement* resample = gst_element_factory_make("audioresample", nullptr);
    GstElement* dsp = gst_element_factory_make("webrtcdsp", nullptr);
    if (!source || !convert || !resample || !dsp) {
        LOG_WARN << "The microphone's elements are missing";
        // New elements have a floating reference. Sinking it first and then dropping it frees the
        // element properly.
        for (GstElement* element : { source, convert, resample, dsp }) {
            if (element)
                gst_object_unref(gst_object_ref_sink(element));
        }
        return nullptr;
    }
    if (m_constraints)
        applyAudioConstraints(G_OBJECT(dsp), *m_constraints);
    // Set after the constraints, so it has the last word: without a probe there is no playout
    // signal to compare with, and echo cancelling goes off whatever they chose.
    if (echoProbe)
        g_object_set(dsp, "probe", echoProbe, nullptr);
    else
        g_object_set(dsp, "echo-cancel", FALSE, nullptr);
    GstElement* bin = gst_bin_new(nullptr);
    // The bin takes over the elements. They must share a parent before they are linked.
    gst_bin_add_many(GST_BIN(bin), source, convert, resample, dsp, nullptr);
    gst_element_link_many(source, convert, resample, dsp, nullptr);
    GstPad* pad = gst_element_get_static_pad(dsp, "src");
    // The ghost pad makes the inner pad reachable from outside the bin and holds its own
    // reference, so the one obtained above is released.
    gst_element_add_pad(bin, gst_ghost_pad_new("src", pad));
    gst_object_unref(pad);
    return bin;
}

AudioTrack::AudioTrack(std::string label, std::shared_ptr<AudioSource> source)
    : MediaTrackBase(std::move(label))
    , m_source(std::move(source))
{
}

} // namespace kvrtc
