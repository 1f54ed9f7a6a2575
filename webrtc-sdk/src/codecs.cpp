/*
 * Keeps the table of codecs a call can use and matches it against the media sections of a session
 * description. For an offer, codecList() gives the codecs in order of preference and offerCaps()
 * turns them into RTP caps with the table's payload numbers. For an answer, supportedCodecs()
 * picks the formats of the other side that the table covers, and answerCaps() builds caps with the
 * other side's numbers. The H.264 flag is only stored here: codecList() does not read it, so the
 * caller passes the choice in.
 */
#include "webrtc-sdk/src/codecs.h"

#include "webrtc-sdk/src/mediaconstants.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <sstream>

namespace kvrtc {

namespace {

// Real time first: the encoders work on each frame as it comes, with no look-ahead. One thread
// each: libvpx's threads wait for each other by spinning, which on a busy machine burns a core
// per call for nothing.
const Codec kH264 { TrackCamera, "H264", 107, 90000, 0, "level-asymmetry-allowed=1;packetization-mode=1;profile-level-id=42e01f",
                    kH264HardwareEncoder, "rtph264pay config-interval=-1 aggregate-mode=zero-latency",
                    "rtph264depay ! h264parse ! video/x-h264,stream-format=byte-stream,alignment=au ! tessaryh264dec" };
// The bitrate is in bits per second, so this aims at 1.2 Mbit/s. At most 120 frames lie between
// key frames, which is 4 seconds at 30 frames per second; requests from the other side can bring
// one sooner.
const Codec kVP8 { TrackCamera, "VP8", 100, 90000, 0, "",
                   "vp8enc deadline=1 cpu-used=8 end-usage=cbr target-bitrate=1200000 lag-in-frames=0 keyframe-max-dist=120 "
                   "error-resilient=partitions threads=1",
                   "rtpvp8pay picture-id-mode=15-bit", "rtpvp8depay ! vp8dec threads=1" };
const Codec kVP9 { TrackCamera, "VP9", 101, 90000, 0, "",
                   "vp9enc deadline=1 cpu-used=8 end-usage=cbr target-bitrate=1200000 lag-in-frames=0 keyframe-max-dist=120 "
                   "threads=1",
                   "rtpvp9pay picture-id-mode=15-bit", "rtpvp9depay ! vp9dec threads=1" };
// At 32000 bits per second a 20 ms frame takes about 80 bytes (32000 * 0.02 / 8).
const Codec kOpus { TrackAudio, "OPUS", 111, 48000, 2, "minptime=10;useinbandfec=1", "opusenc bitrate=32000 frame-size=20 inband-fec=true",
                    "rtpopuspay", "rtpopusdepay ! opusdec" };

// Ignores case, so "opus" from the other side finds "OPUS". The lengths are compared first, which
// keeps std::equal from reading past the end of a.
bool sameName(const char* a, const std::string& b)
{
    return a && b.size() == std::strlen(a) && std::equal(b.begin(), b.end(), a, [](char x, char y) { return std::toupper(x) == std::toupper(y); });
}

// "a=b;c=d" into the structure as string fields.
void setFormatParameters(GstStructure* structure, const std::string& fmtp)
{
    std::istringstream parts(fmtp);
    std::string part;
    while (std::getline(parts, part, ';')) {
        // Only the first equals sign splits, so a value may contain more of them. Pieces without a
        // key or without an equals sign are skipped.
        const size_t equals = part.find('=');
        if (equals == std::string::npos || equals == 0)
            continue;
        gst_structure_set(structure, part.substr(0, equals).c_str(), G_TYPE_STRING, part.substr(equals + 1).c_str(), nullptr);
    }
}

// The rtpmap of a format: encoding name, clock rate and channels.
bool rtpmap(const GstSDPMedia* media, int payloadType, std::string* name, int* clockRate, int* channels)
{
    // The trailing space makes the number match whole: "10 " does not match "100 VP8/90000".
    const std::string prefix = std::to_string(payloadType) + " ";
    for (guint i = 0; i < gst_sdp_media_attributes_len(media); ++i) {
        const GstSDPAttribute* attribute = gst_sdp_media_get_attribute(media, i);
        if (!attribute->key || std::strcmp(attribute->key, "rtpmap") != 0 || !attribute->value)
            continue;
        const std::string value = attribute->value;
        if (value.compare(0, prefix.size(), prefix) != 0)
            continue;
        // "opus/48000/2" gives opus, 48000 and 2, while "VP8/90000" has no second slash and gets 1
        // channel. Without any slash the clock rate is 0, which no codec in the table has, so
        // supportedCodecs() passes over the format.
        const std::string encoding = value.substr(prefix.size());
        const size_t slash = encoding.find('/');
        *name = encoding.substr(0, slash);
        *clockRate = slash == std::string::npos ? 0 : std::atoi(encoding.c_str() + slash + 1);
        const size_t second = slash == std::string::npos ? std::string::npos : encoding.find('/', slash + 1);
        *channels = second == std::string::npos ? 1 : std::atoi(encoding.c_str() + second + 1);
        return true;
    }
    return false;
}

std::string fmtpOf(const GstSDPMedia* media, int payloadType)
{
    const std::string prefix = std::to_string(payloadType) + " ";
    for (guint i = 0; i < gst_sdp_media_attributes_len(media); ++i) {
        const GstSDPAttribute* attribute = gst_sdp_media_get_attribute(media, i);
        if (attribute->key && std::strcmp(attribute->key, "fmtp") == 0 && attribute->value
            && std::string(attribute->value).compare(0, prefix.size(), prefix) == 0)
            return std::string(attribute->value).substr(prefix.size());
    }
    return std::string();
}

// Spaces after a semicolon are dropped and the key is compared together with its equals sign, so a
// longer key with the same beginning does not match. An absent key and an empty value both give an
// empty string.
std::string parameter(const std::string& fmtp, const std::string& key)
{
    std::istringstream parts(fmtp);
    std::string part;
    while (std::getline(parts, part, ';')) {
        part.erase(0, part.find_first_not_of(' '));
        if (part.compare(0, key.size() + 1, key + "=") == 0)
            return part.substr(key.size() + 1);
    }
    return std::string();
}

// Atomic, so it can be set on one thread and read on another; it reads false until someone sets
// it.
std::atomic<bool> s_h264Supported { false };

} // namespace

void setH264HardwareSupported(bool supported)
{
    s_h264Supported = supported;
}

bool h264HardwareSupported()
{
    return s_h264Supported;
}

// The order is the order of preference, and offerCaps() keeps it. H.264 is optional because its
// entry encodes with the hardware encoder only.
std::vector<Codec> codecList(bool h264Supported)
{
    std::vector<Codec> codecs;
    if (h264Supported)
        codecs.push_back(kH264);
    codecs.push_back(kVP8);
    codecs.push_back(kVP9);
    codecs.push_back(kOpus);
    return codecs;
}

std::vector<Codec> codecsOfKind(const std::vector<Codec>& codecs, int kind)
{
    std::vector<Codec> result;
    std::copy_if(codecs.begin(), codecs.end(), std::back_inserter(result), [kind](const Codec& codec) { return codec.kind == kind; });
    return result;
}

// The pointer leads into the caller's vector and is good only while that vector lives unchanged.
const Codec* findCodec(const std::vector<Codec>& codecs, const std::string& encodingName)
{
    for (const Codec& codec : codecs) {
        if (sameName(codec.name, encodingName))
            return &codec;
    }
    return nullptr;
}

GstCaps* codecCaps(const Codec& codec, int payloadType)
{
    GstStructure* structure = gst_structure_new("application/x-rtp", "media", G_TYPE_STRING, codec.kind == TrackAudio ? "audio" : "video",
                                                "encoding-name", G_TYPE_STRING, codec.name, "payload", G_TYPE_INT, payloadType,
                                                "clock-rate", G_TYPE_INT, codec.clockRate, nullptr);
    // Video codecs have 0 channels in the table and get no such field; Opus gets "2".
    if (codec.channels > 0)
        gst_structure_set(structure, "encoding-params", G_TYPE_STRING, std::to_string(codec.channels).c_str(), nullptr);
    setFormatParameters(structure, codec.fmtp);
    if (codec.kind != TrackAudio) {
        // Key frames on request of the other side.
        gst_structure_set(structure, "rtcp-fb-nack-pli", G_TYPE_BOOLEAN, TRUE, "rtcp-fb-ccm-fir", G_TYPE_BOOLEAN, TRUE, nullptr);
    }
    GstCaps* caps = gst_caps_new_empty();
    // The caps take over the structure, so only the caps are left for the caller to release.
    gst_caps_append_structure(caps, structure);
    return caps;
}

GstCaps* offerCaps(const std::vector<Codec>& codecs)
{
    GstCaps* caps = gst_caps_new_empty();
    for (const Codec& codec : codecs)
        gst_caps_append(caps, codecCaps(codec, codec.payloadType));
    return caps;
}

// The result follows the order of the formats in the media section, so the other side's preference
// wins over the table's.
std::vector<NegotiatedCodec> supportedCodecs(const GstSDPMedia* media, const std::vector<Codec>& codecs)
{
    std::vector<NegotiatedCodec> result;
    if (!media)
        return result;
    for (guint i = 0; i < gst_sdp_media_formats_len(media); ++i) {
        const char* format = gst_sdp_media_get_format(media, i);
        char* end = nullptr;
        const long payloadType = std::strtol(format ? format : "", &end, 10);
        // RTP payload types have 7 bits, hence the limit of 127. A format that is not purely a
        // number, such as the name in a data channel section, is skipped.
        if (!format || *end != '\0' || payloadType < 0 || payloadType > 127)
            continue;
        std::string name;
        int clockRate = 0;
        int channels = 0;
        if (!rtpmap(media, int(payloadType), &name, &clockRate, &channels))
            continue;
        const Codec* codec = findCodec(codecs, name);
        // A matching name is not enough: Opus at another clock rate or with 1 channel is refused.
        // Channels are not compared for video.
        if (!codec || clockRate != codec->clockRate || (codec->channels > 0 && channels != codec->channels))
            continue;
        const std::string fmtp = fmtpOf(media, int(payloadType));
        // Without a profile-level-id the stream is baseline (42000a).
        const std::string profile = parameter(fmtp, "profile-level-id");
        // H.264 must state packetization-mode 1; leaving it out means mode 0 and is refused. A
        // profile-level-id has to start with 42, so "42e01f" passes and "640c1f" does not. The
        // level is not compared.
        if (sameName(codec->name, "H264")
            && (parameter(fmtp, "packetization-mode") != "1" || (!profile.empty() && profile.compare(0, 2, "42") != 0)))
            continue;
        // Repeats are judged by payload number: a number listed twice is taken once, but one codec
        // offered under two numbers stays in twice.
        bool known = false;
        for (const NegotiatedCodec& taken : result)
            known = known || taken.payloadType == int(payloadType);
        if (!known)
            result.push_back({ *codec, int(payloadType) });
    }
    return result;
}

GstCaps* answerCaps(const std::vector<NegotiatedCodec>& codecs)
{
    GstCaps* caps = gst_caps_new_empty();
    for (const NegotiatedCodec& negotiated : codecs) {
        // Works on a copy, so the negotiated entry keeps its own parameters.
        Codec codec = negotiated.codec;
        // The offer's own parameters decide; ours would only narrow the match.
        codec.fmtp = "";
        // Uses the number from the offer: VP8 offered as 96 gets caps with payload 96, not the
        // table's 100.
        GstCaps* one = codecCaps(codec, negotiated.payloadType);
        GstStructure* structure = gst_caps_get_structure(one, 0);
        // codecCaps() adds these feedback fields to every video codec, so they are taken out again
        // here; for audio there is nothing to remove.
        gst_structure_remove_fields(structure, "rtcp-fb-nack-pli", "rtcp-fb-ccm-fir", nullptr);
        gst_caps_append(caps, one);
    }
    return caps;
}

} // namespace kvrtc
