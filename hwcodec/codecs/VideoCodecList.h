#pragma once

// Which video codecs a call offers and accepts, in the order of preference. H.264 is there only
// when the hardware can encode and decode it, and then it comes first; otherwise VP8 leads.

#include <map>
#include <string>
#include <vector>

namespace media {

struct VideoCodecFormat {
    std::string name;
    int payloadType = 0;
    // The retransmission (rtx) payload type, -1 for none.
    int rtxPayloadType = -1;
    std::map<std::string, std::string> parameters;
};

// "VP8" and "VP9" always; "H264" when the probe succeeds as the encoder's test and then again as
// the decoder's (names compare without regard to case).
bool isCodecSupported(const std::string& name);
// H264 107/99 (when supported), VP8 100/96, VP9 101/97, red 116/98, ulpfec 117.
std::vector<VideoCodecFormat> defaultVideoCodecs();
// The codecs of a session description that this hub can take, in their order.
std::vector<VideoCodecFormat> filterSupportedCodecs(const std::vector<VideoCodecFormat>& codecs);

} // namespace media
