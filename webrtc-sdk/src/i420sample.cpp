/*
 * Pulls a sample from an appsink and shows its I420 planes to a callback without copying them. The
 * frame only borrows the mapped memory, so it is good for the length of the callback.
 */
#include "webrtc-sdk/src/i420sample.h"

#include <gst/video/video.h>

namespace kvrtc {

bool deliverI420Picture(GstSample* sample, const std::function<void(const I420Frame&)>& deliver)
{
    GstVideoInfo info;
    GstVideoFrame mapped;
    // The format check and the mapping need info filled first. The first failure ends the chain,
    // so nothing is left mapped on return.
    if (!gst_video_info_from_caps(&info, gst_sample_get_caps(sample)) || GST_VIDEO_INFO_FORMAT(&info) != GST_VIDEO_FORMAT_I420
        || !gst_video_frame_map(&mapped, &info, gst_sample_get_buffer(sample), GST_MAP_READ))
        return false;
    I420Frame frame;
    frame.width = GST_VIDEO_FRAME_WIDTH(&mapped);
    frame.height = GST_VIDEO_FRAME_HEIGHT(&mapped);
    frame.y = static_cast<const uint8_t*>(GST_VIDEO_FRAME_PLANE_DATA(&mapped, 0));
    frame.u = static_cast<const uint8_t*>(GST_VIDEO_FRAME_PLANE_DATA(&mapped, 1));
    frame.v = static_cast<const uint8_t*>(GST_VIDEO_FRAME_PLANE_DATA(&mapped, 2));
    frame.strideY = GST_VIDEO_FRAME_PLANE_STRIDE(&mapped, 0);
    frame.strideU = GST_VIDEO_FRAME_PLANE_STRIDE(&mapped, 1);
    frame.strideV = GST_VIDEO_FRAME_PLANE_STRIDE(&mapped, 2);
    const GstClockTime timestamp = GST_BUFFER_PTS(gst_sample_get_buffer(sample));
    // Without a valid time the frame carries -1, as 0 is a real time.
    frame.timestampNs = GST_CLOCK_TIME_IS_VALID(timestamp) ? int64_t(timestamp) : -1;
    deliver(frame);
    gst_video_frame_unmap(&mapped);
    return true;
}

GstFlowReturn deliverI420Sample(GstAppSink* appsink, const std::function<void(const I420Frame&)>& deliver)
{
    GstSample* sample = gst_app_sink_pull_sample(appsink);
    // End of stream or a stopped sink, not an error.
    if (!sample)
        return GST_FLOW_OK;
    deliverI420Picture(sample, deliver);
    gst_sample_unref(sample);
    return GST_FLOW_OK;
}

} // namespace kvrtc
