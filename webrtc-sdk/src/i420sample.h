#pragma once

#include "webrtc-sdk/src/videosink.h"

#include <gst/app/gstappsink.h>

#include <functional>

namespace kvrtc {

// Takes the next sample of an appsink that hands over I420 pictures and gives `deliver` the
// picture while it is mapped; a sample of another format, or one that cannot be mapped, is let
// go unseen. Meant for an appsink's new-sample callback.
GstFlowReturn deliverI420Sample(GstAppSink* appsink, const std::function<void(const I420Frame&)>& deliver);
// The same for one sample: false (nothing delivered) when it is not I420 or cannot be mapped.
bool deliverI420Picture(GstSample* sample, const std::function<void(const I420Frame&)>& deliver);

} // namespace kvrtc
