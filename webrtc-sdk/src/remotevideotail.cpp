#include "webrtc-sdk/src/remotevideotail.h"

#include "app/Logging.h"
#include "webrtc-sdk/src/codecs.h"
#include "webrtc-sdk/src/hwdecode/H264Elements.h"
#include "webrtc-sdk/src/i420sample.h"
#include "webrtc-sdk/src/remotetracks.h"

#include <gst/app/gstappsink.h>
#include <gst/video/video.h>

#include <atomic>
#include <cstring>

namespace kvrtc {

namespace {

using TrackHandle = std::shared_ptr<RemoteVideoTrack>;

void deliverNative(RemoteVideoTrack& track, const media::VideoFrameBuffer* native, GstClockTime timestamp)
{
    I420Frame frame;
    frame.width = native->width();
    frame.height = native->height();
    frame.nativeBuffer = native->nativeHandle();
    frame.timestampNs = GST_CLOCK_TIME_IS_VALID(timestamp) ? int64_t(timestamp) : -1;
    track.deliver(frame);
}

GstFlowReturn onDecodedFrame(GstAppSink* appsink, gpointer data)
{
    RemoteVideoTrack& track = **static_cast<TrackHandle*>(data);
    GstSample* sample = gst_app_sink_pull_sample(appsink);
    if (!sample)
        return GST_FLOW_OK;
    GstBuffer* buffer = gst_sample_get_buffer(sample);
    if (const std::shared_ptr<const media::VideoFrameBuffer> native = nativePictureOf(buffer)) {
        deliverNative(track, native.get(), GST_BUFFER_PTS(buffer));
    } else if (!deliverI420Picture(sample, [&track](const I420Frame& frame) { track.deliver(frame); })) {
        static std::atomic<bool> warned { false };
        if (!warned.exchange(true))
            LOG_WARN << "A picture of the other side's video came neither as I420 nor as the decoder's own; it is not shown";
    }
    gst_sample_unref(sample);
    return GST_FLOW_OK;
}

void onPictureReleased(GstElement*, gpointer native, gpointer data)
{
    deliverNative(**static_cast<TrackHandle*>(data), static_cast<const media::VideoFrameBuffer*>(native), GST_CLOCK_TIME_NONE);
}

void forgetTrack(gpointer data, GClosure*)
{
    delete static_cast<TrackHandle*>(data);
}

void forgetTrackOfSink(gpointer data)
{
    delete static_cast<TrackHandle*>(data);
}

// How long the other side's video may arrive without a picture coming of it before a key frame is
// asked for, and again for as long as none comes.
constexpr gint64 kPictureWaitUs = 1000 * 1000;

// Asks the other side for a key frame while its video arrives and nothing is decoded. A stream
// decodes nothing from a lost key frame on (h264parse drops every slice that follows, lacking
// the parameter sets) until the next key frame, and an encoder sends one only when asked: the
// first packets of a call can be lost that way, coming before the keys that decrypt them.
struct PictureWatch
{
    // The start of the current wait: the first packet of a stream (or of one resumed after a
    // pause), then each picture decoded.
    std::atomic<gint64> waitingSince { 0 };
    std::atomic<gint64> lastInput { 0 };
    std::atomic<gint64> lastRequest { 0 };
    std::atomic<guint> requests { 0 };
};

using WatchHandle = std::shared_ptr<PictureWatch>;

GstPadProbeReturn onPictureDecoded(GstPad*, GstPadProbeInfo*, gpointer data)
{
    (*static_cast<WatchHandle*>(data))->waitingSince = g_get_monotonic_time();
    return GST_PAD_PROBE_OK;
}

GstPadProbeReturn onVideoArrived(GstPad* pad, GstPadProbeInfo*, gpointer data)
{
    PictureWatch& watch = **static_cast<WatchHandle*>(data);
    const gint64 now = g_get_monotonic_time();
    const gint64 previous = watch.lastInput.exchange(now);
    if (previous == 0 || now - previous > kPictureWaitUs) {
        watch.waitingSince = now;
        return GST_PAD_PROBE_OK;
    }
    if (now - watch.waitingSince < kPictureWaitUs || now - watch.lastRequest < kPictureWaitUs)
        return GST_PAD_PROBE_OK;
    watch.lastRequest = now;
    const guint count = ++watch.requests;
    if (count == 1 || count % 30 == 0)
        LOG_INFO << "The other side's video arrives but no picture came of it for" << (now - watch.waitingSince) / 1000
                 << "ms: a key frame is asked for, request" << count;
    // Pushed from the tail's first pad, the request goes up to the RTP session, which sends the
    // other side a picture loss indication.
    gst_pad_push_event(pad, gst_video_event_new_upstream_force_key_unit(GST_CLOCK_TIME_NONE, TRUE, count));
    return GST_PAD_PROBE_OK;
}

void forgetWatch(gpointer data)
{
    delete static_cast<WatchHandle*>(data);
}

// The layer's H.264 decoder among the chain's elements, or null.
GstElement* hardwareDecoderOf(GstElement* chain)
{
    GstIterator* elements = gst_bin_iterate_recurse(GST_BIN(chain));
    GstElement* found = nullptr;
    GValue item = G_VALUE_INIT;
    while (!found && gst_iterator_next(elements, &item) == GST_ITERATOR_OK) {
        auto* element = GST_ELEMENT(g_value_get_object(&item));
        GstElementFactory* factory = gst_element_get_factory(element);
        if (factory && std::strcmp(GST_OBJECT_NAME(factory), kH264HardwareDecoder) == 0)
            found = GST_ELEMENT(gst_object_ref(element));
        g_value_reset(&item);
    }
    g_value_unset(&item);
    gst_iterator_free(elements);
    return found;
}

} // namespace

GstElement* makeRemoteVideoTail(const std::string& decoder, const std::shared_ptr<RemoteVideoTrack>& track, GError** error)
{
    const std::string description = "queue name=arrival ! " + decoder
                                     + " ! videoconvert ! video/x-raw,format={ RGB, I420 } ! appsink name=frames sync=false async=false "
                                       "max-buffers=1 drop=true";
    GstElement* chain = gst_parse_bin_from_description(description.c_str(), TRUE, error);
    if (!chain)
        return nullptr;
    GstElement* frames = gst_bin_get_by_name(GST_BIN(chain), "frames");
    GstAppSinkCallbacks callbacks {};
    callbacks.new_sample = onDecodedFrame;
    gst_app_sink_set_callbacks(GST_APP_SINK(frames), &callbacks, new TrackHandle(track), forgetTrackOfSink);
    const auto watch = std::make_shared<PictureWatch>();
    GstElement* queue = gst_bin_get_by_name(GST_BIN(chain), "arrival");
    GstPad* queueSink = gst_element_get_static_pad(queue, "sink");
    gst_pad_add_probe(queueSink, GST_PAD_PROBE_TYPE_BUFFER, onVideoArrived, new WatchHandle(watch), forgetWatch);
    gst_object_unref(queueSink);
    gst_object_unref(queue);
    GstPad* framesSink = gst_element_get_static_pad(frames, "sink");
    gst_pad_add_probe(framesSink, GST_PAD_PROBE_TYPE_BUFFER, onPictureDecoded, new WatchHandle(watch), forgetWatch);
    gst_object_unref(framesSink);
    gst_object_unref(frames);
    if (GstElement* hardware = hardwareDecoderOf(chain)) {
        g_signal_connect_data(hardware, kPictureReleasedSignal, G_CALLBACK(onPictureReleased), new TrackHandle(track), forgetTrack,
                              GConnectFlags(0));
        gst_object_unref(hardware);
    }
    return chain;
}

} // namespace kvrtc
