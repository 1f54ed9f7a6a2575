/*
 * Runs one camera as a GStreamer pipeline: the source, a conversion bin rebuilt at each start, and
 * a tee whose branches come and go while pictures flow. Init has to succeed first; a start then
 * blocks until a picture reaches the tee, an error is posted or the time runs out. m_mutex guards
 * the pipeline and is held through a start, while m_startMutex guards only the start's outcome,
 * which GStreamer's threads report. addSink wraps a receiver in a queue and an appsink and
 * attaches it as a branch, and removeSink undoes that.
 */
#include "webrtc-sdk/src/videocapturer.h"

#include "app/Logging.h"
#include "webrtc-sdk/src/i420sample.h"

#include <gst/app/gstappsink.h>
#include <gst/video/video.h>

#include <chrono>

namespace kvrtc {

namespace {

// The new element has a floating reference, so callers that give up before adding it to a bin sink
// the reference first and then drop it.
GstElement* make(const char* factory)
{
    GstElement* element = gst_element_factory_make(factory, nullptr);
    if (!element)
        LOG_WARN << "GStreamer has no element" << factory;
    return element;
}

// Runs on the branch's own streaming thread with the raw pointer given to addSink, so the sink
// must live until removeSink returns. OnFrame must not call methods that take m_mutex:
// removeBranch holds it while it waits for this thread to end.
GstFlowReturn onSample(GstAppSink* appsink, gpointer data)
{
    return deliverI420Sample(appsink, [data](const I420Frame& frame) { static_cast<VideoSinkInterface*>(data)->OnFrame(frame); });
}

} // namespace

// Takes the mode at its highest frame rate, stored as the interval between two frames.
VideoFormat VideoFormat::of(const VideoCaptureCapability& capability)
{
    VideoFormat format;
    format.width = capability.width;
    format.height = capability.height;
    format.interval = FpsToInterval(capability.maxFPS);
    format.fourcc = fourCC(capability.rawType);
    return format;
}

VideoCapturer::~VideoCapturer()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_pipeline)
        return;
    // Stopping first ends the streaming threads, so none of them calls back into this object while
    // it goes away.
    gst_element_set_state(m_pipeline, GST_STATE_NULL);
    GstBus* bus = gst_element_get_bus(m_pipeline);
    gst_bus_set_sync_handler(bus, nullptr, nullptr, nullptr);
    gst_object_unref(bus);
    gst_object_unref(m_pipeline);
}

// Succeeds once; a set m_pipeline marks the capturer as ready, and later calls return false.
bool VideoCapturer::Init(GstDevice* device, const std::string& id, const std::string& name)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_pipeline || !device)
        return false;
    m_source = gst_device_create_element(device, nullptr);
    GstElement* tee = make("tee");
    if (!m_source || !tee) {
        if (m_source)
            gst_object_unref(gst_object_ref_sink(m_source));
        if (tee)
            gst_object_unref(gst_object_ref_sink(tee));
        // Cleared so that a failed Init leaves no dangling pointer behind and can be tried again.
        m_source = nullptr;
        return false;
    }
    m_id = id;
    m_name = name;
    GstCaps* caps = gst_device_get_caps(device);
    m_capabilities = capabilitiesOf(caps);
    if (caps)
        gst_caps_unref(caps);
    m_tee = tee;
    // Branches come and go; a tee pad without a branch must not stop the capture.
    g_object_set(m_tee, "allow-not-linked", TRUE, nullptr);
    m_pipeline = gst_pipeline_new(("capture:" + id).c_str());
    // The pipeline now owns both elements; m_source and m_tee are borrowed and valid as long as it
    // lives.
    gst_bin_add_many(GST_BIN(m_pipeline), m_source, m_tee, nullptr);
    GstBus* bus = gst_element_get_bus(m_pipeline);
    // Handled where they are posted: nothing else reads this bus, so nothing may pile up on it.
    gst_bus_set_sync_handler(bus, &VideoCapturer::_onBusMessage, this, nullptr);
    gst_object_unref(bus);
    return true;
}

// Builds the chain from camera to tee: a filter that pins the camera's mode, a JPEG decoder if
// needed, colour conversion, scaling, rate limiting and a filter for the output limits. The bin
// comes back with a floating reference, or null when an element is missing.
GstElement* VideoCapturer::_makeConversion(const VideoFormat& format, const CaptureLimits& limits)
{
    GstElement* bin = gst_bin_new(nullptr);
    GstElement* formatFilter = make("capsfilter");
    GstElement* convert = make("videoconvert");
    GstElement* scale = make("videoscale");
    GstElement* rate = make("videorate");
    GstElement* limitsFilter = make("capsfilter");
    const bool jpeg = format.fourcc == fourCC(kVideoMJPEG);
    GstElement* decoder = jpeg ? make("jpegdec") : nullptr;
    if (!formatFilter || !convert || !scale || !rate || !limitsFilter || (jpeg && !decoder)) {
        for (GstElement* element : { formatFilter, convert, scale, rate, limitsFilter, decoder }) {
            if (element)
                gst_object_unref(gst_object_ref_sink(element));
        }
        gst_object_unref(gst_object_ref_sink(bin));
        return nullptr;
    }
    // A format without a size leaves the mode to negotiation, for raw video only.
    GstCaps* formatCaps = format.width > 0 && format.height > 0
                              ? captureCaps(format.width, format.height, format.framesPerSecond(), format.fourcc)
                              : gst_caps_from_string("video/x-raw");
    g_object_set(formatFilter, "caps", formatCaps, nullptr);
    gst_caps_unref(formatCaps);
    GstCaps* outputCaps = limitsCaps(limits);
    g_object_set(limitsFilter, "caps", outputCaps, nullptr);
    gst_caps_unref(outputCaps);
    // Frames are only dropped, never repeated: with a limit of 15 a camera at 30 fps loses about
    // every second picture, while one at 10 fps stays at 10.
    g_object_set(rate, "drop-only", TRUE, nullptr);
    if (limits.maxFrameRate > 0)
        g_object_set(rate, "max-rate", limits.maxFrameRate, nullptr);

    // Elements can be linked only once they share a parent, so they are added first.
    gst_bin_add_many(GST_BIN(bin), formatFilter, convert, scale, rate, limitsFilter, nullptr);
    if (decoder) {
        gst_bin_add(GST_BIN(bin), decoder);
        gst_element_link_many(formatFilter, decoder, convert, nullptr);
    } else {
        gst_element_link(formatFilter, convert);
    }
    gst_element_link_many(convert, scale, rate, limitsFilter, nullptr);
    // The inner pads are shown as "sink" and "src" of the bin, so that _start can link it like a
    // single element.
    GstPad* sink = gst_element_get_static_pad(formatFilter, "sink");
    GstPad* src = gst_element_get_static_pad(limitsFilter, "src");
    gst_element_add_pad(bin, gst_ghost_pad_new("sink", sink));
    gst_element_add_pad(bin, gst_ghost_pad_new("src", src));
    gst_object_unref(sink);
    gst_object_unref(src);
    return bin;
}

// Blocks for up to kStartTimeoutMs with m_mutex held, so other calls that need the lock wait as
// long.
bool VideoCapturer::Start(const VideoFormat& format, const CaptureLimits& limits)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return _start(format, limits);
}

bool VideoCapturer::Start(const VideoFormat& format)
{
    // The output is pinned to the camera's own mode: 1280 x 720 sets the least and the greatest
    // size alike, so nothing is scaled.
    CaptureLimits limits;
    limits.minWidth = limits.maxWidth = format.width;
    limits.minHeight = limits.maxHeight = format.height;
    limits.maxFrameRate = format.framesPerSecond();
    std::lock_guard<std::mutex> lock(m_mutex);
    return _start(format, limits);
}

// The caller holds m_mutex. Also serves to restart a running capture, and leaves the capturer
// stopped when it fails.
bool VideoCapturer::_start(const VideoFormat& format, const CaptureLimits& limits)
{
    if (!m_pipeline)
        return false;
    // The conversion can be swapped only while no data flows; the source, the tee and its branches
    // stay in the pipeline.
    gst_element_set_state(m_pipeline, GST_STATE_NULL);
    m_running = false;
    if (m_conversion) {
        gst_element_unlink_many(m_source, m_conversion, m_tee, nullptr);
        // The pipeline held the only reference, so this frees the old conversion.
        gst_bin_remove(GST_BIN(m_pipeline), m_conversion);
        m_conversion = nullptr;
    }
    m_conversion = _makeConversion(format, limits);
    if (!m_conversion)
        return false;
    gst_bin_add(GST_BIN(m_pipeline), m_conversion);
    // A conversion that cannot be linked stays in the pipeline, and the next start takes it out.
    if (!gst_element_link_many(m_source, m_conversion, m_tee, nullptr)) {
        LOG_WARN << "The capture of" << m_name.c_str() << "cannot be linked";
        return false;
    }

    {
        // Reset before the pipeline plays, so that a frame or an error of an earlier run does not
        // decide this one.
        std::lock_guard<std::mutex> startLock(m_startMutex);
        ++m_startSerial;
        m_firstFrame = false;
        m_failed = false;
        m_negotiatedCaps.clear();
    }
    GstPad* teeSink = gst_element_get_static_pad(m_tee, "sink");
    // Placed behind the conversion: a buffer here shows that the camera, the decoder and the
    // scaler all work, and its caps are those the branches get.
    const gulong probe = gst_pad_add_probe(teeSink, GST_PAD_PROBE_TYPE_BUFFER, &VideoCapturer::_onFirstBuffer, this, nullptr);
    bool started = false;
    // An error may be posted on this very thread during the state change, and its handler takes
    // m_startMutex, so the lock is taken only after the call returns.
    if (gst_element_set_state(m_pipeline, GST_STATE_PLAYING) != GST_STATE_CHANGE_FAILURE) {
        std::unique_lock<std::mutex> startLock(m_startMutex);
        // A state change that does not fail is no proof of pictures, hence the wait. The predicate
        // also covers a frame or an error that came before the wait began.
        m_started.wait_for(startLock, std::chrono::milliseconds(kStartTimeoutMs), [this] { return m_firstFrame || m_failed; });
        // An error counts even when a frame came before it.
        started = m_firstFrame && !m_failed;
    }
    // Until removed, the probe would run for each picture.
    gst_pad_remove_probe(teeSink, probe);
    gst_object_unref(teeSink);
    if (!started) {
        gst_element_set_state(m_pipeline, GST_STATE_NULL);
        LOG_WARN << "The capture of" << m_name.c_str() << "did not start in" << format.width << "x" << format.height << "at"
                 << format.framesPerSecond() << "fps";
        return false;
    }
    // Stored only on success, so after a failure both still describe the last start that worked.
    m_format = format;
    m_limits = limits;
    m_running = true;
    return true;
}

bool VideoCapturer::Restart(const VideoFormat& format)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Copied before _start, which clears m_running right away.
    const bool wasRunning = m_running;
    const VideoFormat previous = m_format;
    const CaptureLimits previousLimits = m_limits;
    CaptureLimits limits;
    limits.minWidth = limits.maxWidth = format.width;
    limits.minHeight = limits.maxHeight = format.height;
    limits.maxFrameRate = format.framesPerSecond();
    if (_start(format, limits))
        return true;
    // Returns false even when the old format runs again: the result tells only whether the new one
    // was taken. A capture that was stopped before stays stopped.
    if (wasRunning && !_start(previous, previousLimits))
        LOG_WARN << "The capture of" << m_name.c_str() << "could not go back to its previous format";
    return false;
}

// Modes outside the size limits are left out; the rest are compared by area, then by reaching the
// wanted frame rate, then by the rate itself, then by the rank of the raw type. Area comes first,
// so within a limit of 1280 x 720 at 30 fps, 1280 x 720 at 10 fps wins over 640 x 480 at 30.
VideoFormat VideoCapturer::chooseFormat(const std::vector<VideoCaptureCapability>& capabilities, const CaptureLimits& limits)
{
    const VideoCaptureCapability* best = nullptr;
    auto reaches = [&](const VideoCaptureCapability& c) { return limits.maxFrameRate <= 0 || c.maxFPS >= limits.maxFrameRate; };
    for (const VideoCaptureCapability& candidate : capabilities) {
        if (candidate.width < limits.minWidth || candidate.width > limits.maxWidth || candidate.height < limits.minHeight
            || candidate.height > limits.maxHeight || candidate.maxFPS <= 0)
            continue;
        if (!best) {
            best = &candidate;
            continue;
        }
        // Multiplied in 64 bits so that large sizes cannot overflow an int.
        const int64_t area = int64_t(candidate.width) * candidate.height;
        const int64_t bestArea = int64_t(best->width) * best->height;
        if (area != bestArea) {
            if (area > bestArea)
                best = &candidate;
            continue;
        }
        if (reaches(candidate) != reaches(*best)) {
            if (reaches(candidate))
                best = &candidate;
            continue;
        }
        // With a wanted rate of 30, a mode of 30 fps beats one of 60; if neither reaches it, 15
        // beats 10.
        if (candidate.maxFPS != best->maxFPS) {
            // Past the limit the slower mode wastes less; short of it the faster one gives more.
            if (reaches(candidate) ? candidate.maxFPS < best->maxFPS : candidate.maxFPS > best->maxFPS)
                best = &candidate;
            continue;
        }
        // Only a higher rank replaces the best, so among equals the earlier entry stays.
        if (rawTypeRank(candidate.rawType) > rawTypeRank(best->rawType))
            best = &candidate;
    }
    // With no fitting mode the result is a default-constructed format.
    return best ? VideoFormat::of(*best) : VideoFormat();
}

// Runs on the streaming thread while _start waits, and wakes it.
GstPadProbeReturn VideoCapturer::_onFirstBuffer(GstPad* pad, GstPadProbeInfo*, gpointer data)
{
    auto* self = static_cast<VideoCapturer*>(data);
    GstCaps* caps = gst_pad_get_current_caps(pad);
    gchar* text = caps ? gst_caps_to_string(caps) : nullptr;
    {
        std::lock_guard<std::mutex> lock(self->m_startMutex);
        // More buffers may pass before the probe is gone; only the first sets the caps and
        // notifies.
        if (!self->m_firstFrame) {
            self->m_firstFrame = true;
            self->m_negotiatedCaps = text ? text : "";
            self->m_started.notify_all();
        }
    }
    g_free(text);
    if (caps)
        gst_caps_unref(caps);
    // Removed by the start once it has seen the frame.
    return GST_PAD_PROBE_OK;
}

// Called on whichever thread posts the message. It must not take m_mutex, which a start holds
// while it waits for this very report.
GstBusSyncReply VideoCapturer::_onBusMessage(GstBus*, GstMessage* message, gpointer data)
{
    if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_ERROR) {
        auto* self = static_cast<VideoCapturer*>(data);
        GError* error = nullptr;
        gchar* debug = nullptr;
        gst_message_parse_error(message, &error, &debug);
        LOG_WARN << "Capture error of" << self->m_name.c_str() << ":" << (error ? error->message : "") << (debug ? debug : "");
        g_clear_error(&error);
        g_free(debug);
        std::lock_guard<std::mutex> lock(self->m_startMutex);
        // Ends the wait in _start at once, where it would otherwise last until the timeout.
        self->m_failed = true;
        self->m_started.notify_all();
    }
    // Dropping a message in a sync handler leaves its reference to the handler, so it is released
    // here for each type.
    gst_message_unref(message);
    return GST_BUS_DROP;
}

// The pipeline and its branches are kept, so a later Start delivers to the same sinks.
void VideoCapturer::Stop()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_pipeline)
        gst_element_set_state(m_pipeline, GST_STATE_NULL);
    m_running = false;
}

bool VideoCapturer::IsRunning() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_running;
}

// The format of the last successful start, also after Stop.
VideoFormat VideoCapturer::GetCaptureFormat() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_format;
}

// Needs only m_startMutex, so it does not wait for a start in progress; it is empty from the reset
// until the first frame. The caps are those behind the conversion, not the camera's own.
std::string VideoCapturer::negotiatedCaps() const
{
    std::lock_guard<std::mutex> lock(m_startMutex);
    return m_negotiatedCaps;
}

bool VideoCapturer::addBranch(GstElement* branch)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_pipeline || !branch)
        return false;
    // The pipeline takes over a floating reference; a caller that needs the branch after its
    // removal must hold one of its own, as addSink does.
    gst_bin_add(GST_BIN(m_pipeline), branch);
    // Running before it is linked: a buffer that met a stopped branch would make the tee answer
    // "flushing" and stop the camera's streaming thread.
    gst_element_sync_state_with_parent(branch);
    GstPad* sink = gst_element_get_static_pad(branch, "sink");
    // The tee makes a new pad for each branch, named src_0, src_1 and so on.
    GstPad* teePad = gst_element_request_pad_simple(m_tee, "src_%u");
    const bool linked = sink && teePad && GST_PAD_LINK_SUCCESSFUL(gst_pad_link(teePad, sink));
    if (sink)
        gst_object_unref(sink);
    if (!linked) {
        if (teePad) {
            gst_element_release_request_pad(m_tee, teePad);
            gst_object_unref(teePad);
        }
        // An element has to be in the NULL state before its last reference goes, so the branch is
        // stopped before it is removed.
        gst_element_set_state(branch, GST_STATE_NULL);
        gst_bin_remove(GST_BIN(m_pipeline), branch);
        return false;
    }
    // Only the local reference goes; the tee keeps the pad, and removeBranch finds it again as the
    // peer of the branch's sink.
    gst_object_unref(teePad);
    return true;
}

void VideoCapturer::removeBranch(GstElement* branch)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_pipeline || !branch)
        return;
    GstPad* sink = gst_element_get_static_pad(branch, "sink");
    // A branch that is not linked has no peer: it skips the unlinking and is just stopped and
    // removed.
    GstPad* teePad = sink ? gst_pad_get_peer(sink) : nullptr;
    if (teePad) {
        // Unlinked only while no buffer is on its way into the branch: one that met the branch
        // stopping would make the tee answer "flushing" and stop the camera's streaming thread.
        struct Unlink
        {
            GstPad* sink;
            std::mutex mutex;
            std::condition_variable condition;
            bool done = false;
        } unlink { sink, {}, {}, false };
        // An idle probe may run at once on this thread or later on the streaming thread, so the
        // job's mutex is taken only after it has been added.
        gst_pad_add_probe(
            teePad, GST_PAD_PROBE_TYPE_IDLE,
            [](GstPad* pad, GstPadProbeInfo*, gpointer data) {
                auto* job = static_cast<Unlink*>(data);
                gst_pad_unlink(pad, job->sink);
                std::lock_guard<std::mutex> lock(job->mutex);
                job->done = true;
                // Notified under the lock: the job lives on the waiter's stack, and the waiter
                // could otherwise leave before the condition had been used.
                job->condition.notify_all();
                // Removes the probe, so the unlinking happens once.
                return GST_PAD_PROBE_REMOVE;
            },
            &unlink, nullptr);
        {
            std::unique_lock<std::mutex> wait(unlink.mutex);
            unlink.condition.wait(wait, [&] { return unlink.done; });
        }
        // A requested pad stays on the tee until it is given back, so each removal has to release
        // its own.
        gst_element_release_request_pad(m_tee, teePad);
        gst_object_unref(teePad);
    }
    if (sink)
        gst_object_unref(sink);
    // Joins the branch's streaming thread: no buffer reaches it after this.
    gst_element_set_state(branch, GST_STATE_NULL);
    // Drops the pipeline's reference, which destroys the branch unless the caller holds another.
    gst_bin_remove(GST_BIN(m_pipeline), branch);
}

// A null sink or one already attached is ignored. The lock is let go in between because addBranch
// takes the same mutex.
void VideoCapturer::addSink(VideoSinkInterface* sink)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!sink || m_sinks.count(sink))
            return;
    }
    // The queue gives each sink a thread of its own, so a slow OnFrame holds up neither the camera
    // nor the other sinks.
    GstElement* queue = make("queue");
    GstElement* appsink = make("appsink");
    if (!queue || !appsink) {
        for (GstElement* element : { queue, appsink }) {
            if (element)
                gst_object_unref(gst_object_ref_sink(element));
        }
        return;
    }
    // Only the newest picture waits for a slow sink.
    g_object_set(queue, "leaky", 2, "max-size-buffers", 1u, "max-size-bytes", 0u, "max-size-time", guint64(0), nullptr);
    // The branch contains no converter, so the pictures must already leave the tee as I420.
    GstCaps* caps = gst_caps_from_string("video/x-raw, format=I420");
    // Not asynchronous: a sink that waits for a frame to reach PLAYING would make the running
    // pipeline fall back to PAUSED, where the live camera delivers nothing.
    g_object_set(appsink, "caps", caps, "sync", FALSE, "async", FALSE, "max-buffers", 1u, "drop", TRUE, nullptr);
    gst_caps_unref(caps);
    GstAppSinkCallbacks callbacks {};
    callbacks.new_sample = onSample;
    gst_app_sink_set_callbacks(GST_APP_SINK(appsink), &callbacks, sink, nullptr);
    GstElement* branch = gst_bin_new(nullptr);
    gst_bin_add_many(GST_BIN(branch), queue, appsink, nullptr);
    gst_element_link(queue, appsink);
    GstPad* pad = gst_element_get_static_pad(queue, "sink");
    gst_element_add_pad(branch, gst_ghost_pad_new("sink", pad));
    gst_object_unref(pad);
    // Turns the floating reference into one owned here, kept with the entry in m_sinks and
    // released by removeSink.
    gst_object_ref_sink(branch);
    if (!addBranch(branch)) {
        gst_object_unref(branch);
        return;
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    m_sinks[sink] = branch;
}

// Once this returns no OnFrame call is running or will follow from this branch, so the caller may
// destroy the sink. An unknown sink is ignored.
void VideoCapturer::removeSink(VideoSinkInterface* sink)
{
    GstElement* branch = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        const auto found = m_sinks.find(sink);
        if (found == m_sinks.end())
            return;
        branch = found->second;
        // Taken out under the lock, which must be free again before removeBranch locks it.
        m_sinks.erase(found);
    }
    removeBranch(branch);
    gst_object_unref(branch);
}

// Counts what addSink attached; branches given straight to addBranch are not included.
size_t VideoCapturer::sinkCount() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_sinks.size();
}

} // namespace kvrtc
