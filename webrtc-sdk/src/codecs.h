#pragma once

// The codecs a call offers and accepts, with their fixed payload types, and what GStreamer encodes,
// packs, unpacks and decodes each with. One table, built by codecList() from whether H.264 runs on
// the graphics hardware: without it VP8 leads and H.264 is neither offered nor accepted (there is
// no software H.264 encoder); with it H.264 leads.
//
// Retransmission, RED and ULPFEC are not offered: webrtcbin chooses their payload types itself,
// so they could not keep fixed ones.

#include <gst/gst.h>
#include <gst/sdp/sdp.h>

#include <string>
#include <vector>

namespace kvrtc {

// The element the hardware codec registers as its H.264 encoder (I420 in, byte-stream out).
constexpr const char* kH264HardwareEncoder = "tessaryh264enc";
// And its H.264 decoder (byte-stream access units in, I420 or RGB out).
constexpr const char* kH264HardwareDecoder = "tessaryh264dec";

struct Codec
{
    int kind;          // TrackCamera for video, TrackAudio for audio
    const char* name;  // the SDP encoding name, upper case
    int payloadType;   // fixed for what this side offers
    int clockRate;
    int channels;      // 0 for video
    const char* fmtp;  // format parameters as SDP writes them ("" for none)
    const char* encoder;   // a gst-launch description, raw media in, encoded out
    const char* payloader; // an element name; its "pt" is set to the payload type in use
    const char* decoder;   // a gst-launch description, RTP in, raw media out
};

// Video first (H.264 only when supported), then audio; each kind in order of preference.
std::vector<Codec> codecList(bool h264Supported);
// Whether H.264 runs on the graphics hardware: the answer of the hardware codec's probe, handed to
// the layer when it starts (false until then).
void setH264HardwareSupported(bool supported);
bool h264HardwareSupported();
// The codecs of one kind, in order.
std::vector<Codec> codecsOfKind(const std::vector<Codec>& codecs, int kind);
// The codec of that encoding name (any case) in the list, or null.
const Codec* findCodec(const std::vector<Codec>& codecs, const std::string& encodingName);

// "application/x-rtp" caps of the codec under this payload type, with its format parameters; the
// caller owns them.
GstCaps* codecCaps(const Codec& codec, int payloadType);
// The caps of every codec in the list under its own payload type: what the offer lists.
GstCaps* offerCaps(const std::vector<Codec>& codecs);

// A codec of the other side's media section that this side can take, under the other side's
// payload type.
struct NegotiatedCodec
{
    Codec codec;
    int payloadType;
};
// The formats of a media section that this side supports, in the section's order (the order of
// preference of its author). H.264 counts only in packetization mode 1 and the baseline profiles.
std::vector<NegotiatedCodec> supportedCodecs(const GstSDPMedia* media, const std::vector<Codec>& codecs);
// The caps that make webrtcbin answer exactly those codecs under the offer's payload types.
GstCaps* answerCaps(const std::vector<NegotiatedCodec>& codecs);

} // namespace kvrtc
