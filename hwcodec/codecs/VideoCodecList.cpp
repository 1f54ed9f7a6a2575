/*
 * Builds the codec list a call starts with and trims the codecs of a session description to those
 * that can be handled here. Both paths put their question to isCodecSupported, where only H264
 * costs a hardware probe; formats that merely accompany a video codec bypass it.
 */
#include "hwcodec/codecs/VideoCodecList.h"

#include "hwcodec/codecs/h264/h264.h"

#include <strings.h>

namespace media {

namespace {
bool sameName(const std::string& a, const char* b)
{
    return ::strcasecmp(a.c_str(), b) == 0;
}
} // namespace

bool isCodecSupported(const std::string& name)
{
    if (sameName(name, "VP8") || sameName(name, "VP9"))
        return true;
    // A failed encoder test short-circuits, so the hardware is then probed once instead of twice.
    if (sameName(name, "H264"))
        return H264Encoder::IsSupported() && H264Decoder::IsSupported();
    return false;
}

std::vector<VideoCodecFormat> defaultVideoCodecs()
{
    std::vector<VideoCodecFormat> codecs;
    if (isCodecSupported("H264")) {
        codecs.push_back({ "H264", 107, 99,
                           { { "profile-level-id", "42e01f" }, { "level-asymmetry-allowed", "1" }, { "packetization-mode", "1" } } });
    }
    codecs.push_back({ "VP8", 100, 96, {} });
    if (isCodecSupported("VP9"))
        codecs.push_back({ "VP9", 101, 97, {} });
    codecs.push_back({ "red", 116, 98, {} });
    codecs.push_back({ "ulpfec", 117, -1, {} });
    return codecs;
}

std::vector<VideoCodecFormat> filterSupportedCodecs(const std::vector<VideoCodecFormat>& codecs)
{
    std::vector<VideoCodecFormat> kept;
    bool h264Checked = false;
    bool h264Supported = false;
    for (const VideoCodecFormat& codec : codecs) {
        if (sameName(codec.name, "H264")) {
            // One probe for the whole description.
            if (!h264Checked) {
                h264Supported = isCodecSupported(codec.name);
                h264Checked = true;
            }
            if (h264Supported)
                kept.push_back(codec);
        } else if (sameName(codec.name, "red") || sameName(codec.name, "ulpfec") || sameName(codec.name, "rtx")
                   || isCodecSupported(codec.name)) {
            // The accompanying formats red, ulpfec and rtx are matched by name because
            // isCodecSupported answers false for them and they would otherwise be dropped.
            kept.push_back(codec);
        }
    }
    return kept;
}

} // namespace media
