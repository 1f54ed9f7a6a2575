#pragma once

#include <gst/gst.h>

#include <memory>
#include <string>

namespace kvrtc {

class RemoteVideoTrack;

// The decoded end of a call's received video, as one bin with a sink pad: "queue ! <decoder> !
// videoconvert ! video/x-raw,format={ RGB, I420 } ! appsink", whose pictures go to the track. The
// layer's H.264 decoder gives RGB pictures by pointer: videoconvert lets them through untouched
// and the track's sinks get the decoder's native buffer itself, without a copy or a conversion
// (and, when the decoder is released, its empty picture: black). Every other decoder's I420
// pictures reach the sinks as planes. Null, with the error, when the description does not build.
GstElement* makeRemoteVideoTail(const std::string& decoder, const std::shared_ptr<RemoteVideoTrack>& track, GError** error);

} // namespace kvrtc
