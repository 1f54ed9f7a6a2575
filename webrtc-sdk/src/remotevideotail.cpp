#include "webrtc-sdk/src/remotevideotail.h"

#include "app/Logging.h"
#include "webrtc-sdk/src/codecs.h"
#include "webrtc-sdk/src/hwdecode/H264Elements.h"
#include "webrtc-sdk/src/i420sample.h"
#include "webrtc-sdk/src/remotetracks.h"

#include <gst/app/gstappsink.h>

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
    const std::string description = "queue ! " + decoder
                                     + " ! videoconvert ! video/x-raw,format={ RGB, I420 } ! appsink name=frames sync=false async=false "
                                       "max-buffers=1 drop=true";
    GstElement* chain = gst_parse_bin_from_description(description.c_str(), TRUE, error);
    if (!chain)
        return nullptr;
    GstElement* frames = gst_bin_get_by_name(GST_BIN(chain), "frames");
    GstAppSinkCallbacks callbacks {};
    callbacks.new_sample = onDecodedFrame;
    gst_app_sink_set_callbacks(GST_APP_SINK(frames), &callbacks, new TrackHandle(track), forgetTrackOfSink);
    gst_object_unref(frames);
    if (GstElement* hardware = hardwareDecoderOf(chain)) {
        g_signal_connect_data(hardware, kPictureReleasedSignal, G_CALLBACK(onPictureReleased), new TrackHandle(track), forgetTrack,
                              GConnectFlags(0));
        gst_object_unref(hardware);
    }
    return chain;
}

} // namespace kvrtc
