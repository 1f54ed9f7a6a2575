/*
 * Feeds one local audio or video track into a webrtcbin transceiver. start() builds the encoder
 * and payloader for a codec, then _startVideo() or _startAudio() puts the elements before them
 * into the call's pipeline and links the end to webrtcbin's pad. Video crosses over from the
 * capturer through a proxysink and proxysrc pair, so a camera can be swapped while the encoder
 * stays. A valve or volume element, m_gate, follows the track's enabled state. SetTrack() may come
 * before or after start(); one mutex guards this state, and the private helpers run with it held.
 */
#include "webrtc-sdk/src/rtpsender.h"

#include "webrtc-sdk/src/mediaconstants.h"
#include "webrtc-sdk/src/mediatracks.h"
#include "webrtc-sdk/src/sourcefactory.h"
#include "webrtc-sdk/src/videocapturer.h"

#include "app/Logging.h"

namespace kvrtc {

namespace {

GstElement* make(const char* factory, std::string* missing)
{
    GstElement* element = gst_element_factory_make(factory, nullptr);
    // Missing names add up, so one error tells them together: without proxysrc and valve it reads
    // "proxysrc, valve".
    if (!element && missing)
        *missing += std::string(missing->empty() ? "" : ", ") + factory;
    return element;
}

void dispose(std::initializer_list<GstElement*> elements)
{
    // A freshly made element has only a floating reference; sinking makes it an owned one, and the
    // unref then frees the element. Null entries, from factories that gave nothing, are skipped.
    for (GstElement* element : elements) {
        if (element)
            gst_object_unref(gst_object_ref_sink(element));
    }
}

// Frames come from the camera's pipeline with its times; from here on they carry the call
// pipeline's running time when they enter it, which keeps them in step with the microphone and
// seamless across a camera switch.
GstPadProbeReturn retime(GstPad*, GstPadProbeInfo* info, gpointer data)
{
    auto* pipeline = static_cast<GstElement*>(data);
    if (GST_PAD_PROBE_INFO_TYPE(info) & GST_PAD_PROBE_TYPE_BUFFER) {
        GstClock* clock = gst_element_get_clock(pipeline);
        // Without a clock there is no running time to stamp the frame with, so it is dropped.
        if (!clock)
            return GST_PAD_PROBE_DROP;
        const GstClockTime now = gst_clock_get_time(clock);
        gst_object_unref(clock);
        const GstClockTime base = gst_element_get_base_time(pipeline);
        // The buffer may be shared, and only a writable one can be stamped. This call may return a
        // copy, which is why the probe's data is set again below.
        GstBuffer* buffer = gst_buffer_make_writable(GST_PAD_PROBE_INFO_BUFFER(info));
        // With a base time of 100 s and the clock at 105 s the frame gets 5 s. A clock not past
        // the base gives 0, since the unsigned difference would wrap.
        GST_BUFFER_PTS(buffer) = now > base ? now - base : 0;
        GST_BUFFER_DTS(buffer) = GST_CLOCK_TIME_NONE;
        GST_PAD_PROBE_INFO_DATA(info) = buffer;
        return GST_PAD_PROBE_OK;
    }
    GstEvent* event = GST_PAD_PROBE_INFO_EVENT(info);
    if (event && GST_EVENT_TYPE(event) == GST_EVENT_SEGMENT) {
        // A fresh time segment starts at 0 with rate 1, so the timestamps set above count as
        // running time unchanged; the camera's own segment could shift them. The probe owns the
        // event it replaces, hence the unref.
        GstSegment segment;
        gst_segment_init(&segment, GST_FORMAT_TIME);
        gst_event_unref(event);
        GST_PAD_PROBE_INFO_DATA(info) = gst_event_new_segment(&segment);
    } else if (event && GST_EVENT_TYPE(event) == GST_EVENT_EOS) {
        // A camera going away ends nothing of the call.
        return GST_PAD_PROBE_DROP;
    }
    return GST_PAD_PROBE_OK;
}

} // namespace

RtpSender::RtpSender(int kind, std::string id, GstElement* pipeline, GstElement* webrtcbin, GstWebRTCRTPTransceiver* transceiver,
                     std::string echoProbe)
    : m_kind(kind)
    , m_id(std::move(id))
    , m_pipeline(GST_ELEMENT(gst_object_ref(pipeline)))
    , m_webrtcbin(GST_ELEMENT(gst_object_ref(webrtcbin)))
    , m_transceiver(GST_WEBRTC_RTP_TRANSCEIVER(gst_object_ref(transceiver)))
    , m_echoProbe(std::move(echoProbe))
{
}

RtpSender::~RtpSender()
{
    // Must come before the releases below: the enabled observer holds m_gate as a bare pointer.
    stop();
    if (m_gate)
        gst_object_unref(m_gate);
    if (m_proxySource)
        gst_object_unref(m_proxySource);
    gst_object_unref(m_transceiver);
    gst_object_unref(m_webrtcbin);
    gst_object_unref(m_pipeline);
}

std::shared_ptr<VideoTrack> RtpSender::videoTrack() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_videoTrack;
}

std::shared_ptr<AudioTrack> RtpSender::audioTrack() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_audioTrack;
}

std::string RtpSender::codecName() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_codec;
}

// The valve's "drop" and the volume's "mute" both take the opposite of enabled. Before start()
// there is no gate and nothing is observed; start() calls this again once the gate exists.
void RtpSender::_observe(MediaTrackBase* track)
{
    if (!track || !m_gate)
        return;
    GstElement* gate = m_gate;
    const bool video = m_kind != TrackAudio;
    // The gate outlives the observer: stop() and SetTrack() detach it first.
    track->setEnabledObserver([gate, video](bool enabled) {
        if (video)
            g_object_set(gate, "drop", gboolean(!enabled), nullptr);
        else
            g_object_set(gate, "mute", gboolean(!enabled), nullptr);
    });
}

bool RtpSender::SetTrack(const std::shared_ptr<VideoTrack>& track)
{
    if (m_kind == TrackAudio || !track)
        return false;
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_videoTrack) {
        m_videoTrack->setEnabledObserver({});
        // The new camera is shown only if the one it replaces was.
        track->set_enabled(m_videoTrack->enabled());
    }
    // The old branch has to leave its capturer before _attachCapture() overwrites m_capturer and
    // m_captureBranch. The elements from proxysrc to webrtcbin stay as they are.
    if (m_started)
        _detachCapture();
    m_videoTrack = track;
    // Before start() the track is only kept; _startVideo() attaches its camera later.
    if (!m_started)
        return true;
    _observe(track.get());
    return _attachCapture(track);
}

bool RtpSender::SetTrack(const std::shared_ptr<AudioTrack>& track)
{
    if (m_kind != TrackAudio || !track)
        return false;
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_audioTrack)
        m_audioTrack->setEnabledObserver({});
    m_audioTrack = track;
    if (m_started)
        _observe(track.get());
    return true;
}

GstPad* RtpSender::_webrtcPad(guint mline) const
{
    // webrtcbin makes the sink pad of a sending transceiver itself once it is negotiated; one is
    // asked for only where it did not.
    GstPad* found = nullptr;
    GstIterator* pads = gst_element_iterate_sink_pads(m_webrtcbin);
    GValue item = G_VALUE_INIT;
    while (!found && gst_iterator_next(pads, &item) == GST_ITERATOR_OK) {
        GstPad* pad = GST_PAD(g_value_get_object(&item));
        GstWebRTCRTPTransceiver* transceiver = nullptr;
        if (g_object_class_find_property(G_OBJECT_GET_CLASS(pad), "transceiver"))
            g_object_get(pad, "transceiver", &transceiver, nullptr);
        // Only the pointers are compared, and a linked pad already carries a stream. The pad found
        // gets its own reference, as the iterator's goes with the loop; the caller releases it.
        if (transceiver == m_transceiver && !gst_pad_is_linked(pad))
            found = GST_PAD(gst_object_ref(pad));
        if (transceiver)
            gst_object_unref(transceiver);
        g_value_reset(&item);
    }
    g_value_unset(&item);
    gst_iterator_free(pads);
    // For media section 1 the pad asked for is "sink_1". The result may still be null, which
    // start() reports.
    if (!found)
        found = gst_element_request_pad_simple(m_webrtcbin, ("sink_" + std::to_string(mline)).c_str());
    return found;
}

bool RtpSender::start(const Codec& codec, int payloadType, std::string* error)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Starting again with the same codec succeeds and changes nothing, without comparing the
    // payload type; another codec is refused, as the path is built once.
    if (m_started) {
        if (m_codec == codec.name)
            return true;
        *error = "it already sends " + m_codec;
        return false;
    }
    // The index stays at G_MAXUINT until the transceiver is tied to a media section, so start()
    // has to come after that.
    guint mline = G_MAXUINT;
    g_object_get(m_transceiver, "mlineindex", &mline, nullptr);
    if (mline == G_MAXUINT) {
        *error = "its transceiver has no media section";
        return false;
    }
    // With payload type 96 the description ends in "pt=96", set on the payloader as the last
    // element. TRUE below gives the bin ghost pads, the "src" among them that the helpers link to
    // webrtcbin.
    const std::string description = std::string(codec.encoder) + " ! " + codec.payloader + " pt=" + std::to_string(payloadType);
    GError* parseError = nullptr;
    GstElement* encoder = gst_parse_bin_from_description(description.c_str(), TRUE, &parseError);
    if (!encoder) {
        *error = std::string("there is no encoder for ") + codec.name + " (" + (parseError ? parseError->message : "") + ")";
        g_clear_error(&parseError);
        return false;
    }
    g_clear_error(&parseError);
    GstPad* webrtcPad = _webrtcPad(mline);
    if (!webrtcPad) {
        dispose({ encoder });
        *error = "webrtcbin gives no pad for its media section " + std::to_string(mline);
        return false;
    }
    // From here the encoder is the helper's, which frees it or takes it out of the pipeline when
    // it fails.
    const bool started = m_kind == TrackAudio ? _startAudio(encoder, webrtcPad, error) : _startVideo(encoder, webrtcPad, error);
    gst_object_unref(webrtcPad);
    if (!started)
        return false;
    // Set only once the path stands, so that a failed start() is not taken for a running one.
    m_codec = codec.name;
    m_started = true;
    LOG_INFO << "Sends" << m_id.c_str() << "as" << codec.name << "with payload type" << payloadType;
    return true;
}

bool RtpSender::_startVideo(GstElement* encoder, GstPad* webrtcPad, std::string* error)
{
    std::string missing;
    GstElement* source = make("proxysrc", &missing);
    GstElement* queue = make("queue", &missing);
    GstElement* valve = make("valve", &missing);
    GstElement* convert = make("videoconvert", &missing);
    GstElement* scale = make("videoscale", &missing);
    GstElement* filter = make("capsfilter", &missing);
    if (!missing.empty()) {
        // Nothing is in the pipeline yet, so the elements are freed by hand, the encoder handed in
        // included.
        dispose({ source, queue, valve, convert, scale, filter, encoder });
        *error = "GStreamer lacks " + missing;
        return false;
    }
    // Only the newest frames wait: a slow encoder drops rather than delays.
    g_object_set(queue, "leaky", 2, "max-size-buffers", 2u, "max-size-bytes", 0u, "max-size-time", guint64(0), nullptr);
    GstCaps* caps = gst_caps_from_string("video/x-raw, format=I420");
    g_object_set(filter, "caps", caps, nullptr);
    gst_caps_unref(caps);
    // The pipeline takes over the floating references; from here on, removing an element from it
    // is what frees it.
    gst_bin_add_many(GST_BIN(m_pipeline), source, queue, valve, convert, scale, filter, encoder, nullptr);
    GstPad* encoderSource = gst_element_get_static_pad(encoder, "src");
    const bool linked = gst_element_link_many(source, queue, valve, convert, scale, filter, encoder, nullptr)
                        && GST_PAD_LINK_SUCCESSFUL(gst_pad_link(encoderSource, webrtcPad));
    gst_object_unref(encoderSource);
    if (!linked) {
        // An element must be in the NULL state before its last reference goes, so the state is set
        // ahead of the removal.
        for (GstElement* element : { source, queue, valve, convert, scale, filter, encoder }) {
            gst_element_set_state(element, GST_STATE_NULL);
            gst_bin_remove(GST_BIN(m_pipeline), element);
        }
        *error = "the video path cannot be linked";
        return false;
    }
    // The probe is in place before the source starts, so no frame or segment passes with the
    // camera's times.
    GstPad* sourcePad = gst_element_get_static_pad(source, "src");
    gst_pad_add_probe(sourcePad, GstPadProbeType(GST_PAD_PROBE_TYPE_BUFFER | GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM), retime, m_pipeline,
                      nullptr);
    gst_object_unref(sourcePad);
    // Elements added to a running pipeline do not take its state by themselves. The encoder goes
    // first and the source last, so that whatever is pushed finds the next element ready.
    for (GstElement* element : { encoder, filter, scale, convert, valve, queue, source })
        gst_element_sync_state_with_parent(element);
    // Own references: the source is needed for later camera swaps, the valve for the enabled
    // observer.
    m_proxySource = GST_ELEMENT(gst_object_ref(source));
    m_gate = GST_ELEMENT(gst_object_ref(valve));
    _observe(m_videoTrack.get());
    // A camera that cannot be attached does not fail the start: the path stands, and a later
    // SetTrack() can bring another one.
    if (m_videoTrack && !_attachCapture(m_videoTrack))
        LOG_WARN << "The camera of" << m_id.c_str() << "cannot be taken into the call";
    return true;
}

bool RtpSender::_startAudio(GstElement* encoder, GstPad* webrtcPad, std::string* error)
{
    GstElement* microphone = m_audioTrack && m_audioTrack->source() ? m_audioTrack->source()->createElement(m_echoProbe.c_str()) : nullptr;
    if (microphone) {
        // An own reference is needed because the state is changed before a bin holds the element.
        gst_object_ref_sink(microphone);
        // Opened here, apart: a microphone that cannot be had must not stop the call's pipeline.
        if (gst_element_set_state(microphone, GST_STATE_READY) == GST_STATE_CHANGE_FAILURE) {
            LOG_WARN << "The microphone cannot be opened; the call sends silence";
            gst_element_set_state(microphone, GST_STATE_NULL);
            gst_object_unref(microphone);
            microphone = nullptr;
        }
    }
    std::string missing;
    // Silence takes the place of a microphone that is absent or failed to open; "is-live" makes it
    // come at the clock's pace rather than as fast as it can be made.
    if (!microphone) {
        microphone = make("audiotestsrc", &missing);
        if (microphone) {
            gst_util_set_object_arg(G_OBJECT(microphone), "wave", "silence");
            g_object_set(microphone, "is-live", TRUE, nullptr);
            gst_object_ref_sink(microphone);
        }
    }
    GstElement* volume = make("volume", &missing);
    GstElement* convert = make("audioconvert", &missing);
    GstElement* resample = make("audioresample", &missing);
    if (!missing.empty()) {
        dispose({ volume, convert, resample, encoder });
        // The microphone is already sunk and may be READY, so dispose() would not free it: it goes
        // back to NULL and its own reference is dropped here.
        if (microphone) {
            gst_element_set_state(microphone, GST_STATE_NULL);
            gst_object_unref(microphone);
        }
        *error = "GStreamer lacks " + missing;
        return false;
    }
    gst_bin_add_many(GST_BIN(m_pipeline), microphone, volume, convert, resample, encoder, nullptr);
    // The pipeline holds it now.
    gst_object_unref(microphone);
    GstPad* encoderSource = gst_element_get_static_pad(encoder, "src");
    const bool linked = gst_element_link_many(microphone, volume, convert, resample, encoder, nullptr)
                        && GST_PAD_LINK_SUCCESSFUL(gst_pad_link(encoderSource, webrtcPad));
    gst_object_unref(encoderSource);
    if (!linked) {
        for (GstElement* element : { microphone, volume, convert, resample, encoder }) {
            gst_element_set_state(element, GST_STATE_NULL);
            gst_bin_remove(GST_BIN(m_pipeline), element);
        }
        *error = "the audio path cannot be linked";
        return false;
    }
    m_gate = GST_ELEMENT(gst_object_ref(volume));
    _observe(m_audioTrack.get());
    for (GstElement* element : { encoder, resample, convert, volume, microphone })
        gst_element_sync_state_with_parent(element);
    return true;
}

bool RtpSender::_attachCapture(const std::shared_ptr<VideoTrack>& track)
{
    // A track without a source or capturer has nothing to attach, and before _startVideo() there
    // is no proxysrc to pair with.
    const std::shared_ptr<VideoCapturer> capturer = track && track->source() ? track->source()->capturer() : nullptr;
    if (!capturer || !m_proxySource)
        return false;
    // The queue's free sink pad becomes the branch's input. Its own thread and two-frame limit,
    // with old frames dropped, keep a slow call from holding up the camera.
    GstElement* branch = gst_parse_bin_from_description(
        "queue leaky=downstream max-size-buffers=2 max-size-bytes=0 max-size-time=0 ! proxysink name=out", TRUE, nullptr);
    if (!branch)
        return false;
    gst_object_ref_sink(branch);
    GstElement* out = gst_bin_get_by_name(GST_BIN(branch), "out");
    // The two elements pass data between separate pipelines once paired by this property; it is
    // set before addBranch(), so frames find the pair complete.
    g_object_set(m_proxySource, "proxysink", out, nullptr);
    gst_object_unref(out);
    if (!capturer->addBranch(branch)) {
        gst_object_unref(branch);
        return false;
    }
    // The reference sunk above is kept with the pointer until _detachCapture() drops it.
    m_captureBranch = branch;
    m_capturer = capturer;
    return true;
}

void RtpSender::_detachCapture()
{
    // The capturer lets go of the branch while this reference still keeps it valid. Clearing both
    // members makes a second call do nothing, as when stop() is followed by the destructor.
    if (m_capturer && m_captureBranch)
        m_capturer->removeBranch(m_captureBranch);
    if (m_captureBranch)
        gst_object_unref(m_captureBranch);
    m_captureBranch = nullptr;
    m_capturer.reset();
}

void RtpSender::stop()
{
    // The pipeline's elements stay in place; only the ties to the tracks and the capturer are cut,
    // since those are shared and may outlive the sender.
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_videoTrack)
        m_videoTrack->setEnabledObserver({});
    if (m_audioTrack)
        m_audioTrack->setEnabledObserver({});
    _detachCapture();
}

} // namespace kvrtc
