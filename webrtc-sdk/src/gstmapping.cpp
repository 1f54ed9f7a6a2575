/*
 * Translates constraint keys, raw video types and capture capabilities into GStreamer caps,
 * properties and directions, and device caps back into capabilities. Two constant tables drive it.
 * The constraint functions walk the first and take the rows of their own target; the format
 * functions search the second and stop at the first match, so its row order counts. Constraint
 * values arrive as text, and a capture bound that is not a plain number leaves its default in
 * place.
 */
#include "webrtc-sdk/src/gstmapping.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace kvrtc {

// The setting is read according to the target: a caps field, an element property or a media kind.
// captureLimits takes a size row for height unless its setting is "width".
const std::vector<GstConstraintMapping> kGstConstraintMappings {
    { "minWidth", GstTarget::CaptureMinimum, "width" },
    { "maxWidth", GstTarget::CaptureMaximum, "width" },
    { "minHeight", GstTarget::CaptureMinimum, "height" },
    { "maxHeight", GstTarget::CaptureMaximum, "height" },
    { "maxFrameRate", GstTarget::FrameRate, "framerate" },
    { "googEchoCancellation", GstTarget::DspProperty, "echo-cancel" },
    { "googEchoCancellation2", GstTarget::DspProperty, "extended-filter" },
    { "googAutoGainControl", GstTarget::DspProperty, "gain-control" },
    { "googAutoGainControl2", GstTarget::DspProperty, "experimental-agc" },
    { "googNoiseSuppression", GstTarget::DspProperty, "noise-suppression" },
    { "googHighpassFilter", GstTarget::DspProperty, "high-pass-filter" },
    { "OfferToReceiveAudio", GstTarget::Direction, "audio" },
    { "OfferToReceiveVideo", GstTarget::Direction, "video" },
};

// Where two rows share a GStreamer format, the upper one answers in rawTypeOf: I420 caps give
// kVideoI420, not kVideoIYUV. Each fourCC needs four characters, because pack reads that many.
const std::vector<RawTypeFormat> kRawTypeFormats {
    { kVideoI420, "I420", "video/x-raw", "I420" },
    { kVideoYV12, "YV12", "video/x-raw", "YV12" },
    { kVideoYUY2, "YUY2", "video/x-raw", "YUY2" },
    { kVideoUYVY, "UYVY", "video/x-raw", "UYVY" },
    { kVideoIYUV, "IYUV", "video/x-raw", "I420" },
    // The engine's ARGB is B, G, R, A in memory and its BGRA is A, R, G, B.
    { kVideoARGB, "ARGB", "video/x-raw", "BGRA" },
    { kVideoRGB24, "24BG", "video/x-raw", "BGR" },
    { kVideoRGB565, "RGBP", "video/x-raw", "RGB16" },
    { kVideoARGB4444, "R444", nullptr, nullptr },
    { kVideoARGB1555, "RGBO", nullptr, nullptr },
    { kVideoMJPEG, "MJPG", "image/jpeg", nullptr },
    { kVideoNV12, "NV12", "video/x-raw", "NV12" },
    { kVideoNV21, "NV21", "video/x-raw", "NV21" },
    { kVideoBGRA, "BGRA", "video/x-raw", "ARGB" },
};

namespace {

// The casts to uint8_t keep a negative char from spreading its sign over the higher bytes. "I420"
// is 0x49, 0x34, 0x32, 0x30 and gives 0x30323449.
uint32_t pack(const char* text)
{
    return uint32_t(uint8_t(text[0])) | uint32_t(uint8_t(text[1])) << 8 | uint32_t(uint8_t(text[2])) << 16
           | uint32_t(uint8_t(text[3])) << 24;
}

const RawTypeFormat* formatOfFourCC(uint32_t code)
{
    for (const RawTypeFormat& format : kRawTypeFormats) {
        if (pack(format.fourCC) == code)
            return &format;
    }
    return nullptr;
}

// A decimal number that fills the text, or -1.
int number(const std::string& text)
{
    // Nine characters at most keep the value below 1,000,000,000, so it fits an int and strtol
    // cannot overflow.
    if (text.empty() || text.size() > 9)
        return -1;
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    // The whole text must have been read: "1280" gives 1280, while "1280px" stops at the p and
    // gives -1.
    return *end == '\0' && value >= 0 ? int(value) : -1;
}

// The largest frame rate a structure allows, rounded down; 0 when it names none.
int largestFrameRate(const GValue* value)
{
    if (!value)
        return 0;
    if (GST_VALUE_HOLDS_FRACTION(value)) {
        // Integer division does the rounding: 30000/1001 gives 29.
        const int denominator = gst_value_get_fraction_denominator(value);
        return denominator > 0 ? gst_value_get_fraction_numerator(value) / denominator : 0;
    }
    // The upper end of the range is itself a fraction, so the recursion ends in the branch above.
    if (GST_VALUE_HOLDS_FRACTION_RANGE(value))
        return largestFrameRate(gst_value_get_fraction_range_max(value));
    if (GST_VALUE_HOLDS_LIST(value)) {
        int best = 0;
        for (guint i = 0; i < gst_value_list_get_size(value); ++i)
            best = std::max(best, largestFrameRate(gst_value_list_get_value(value, i)));
        return best;
    }
    return 0;
}

} // namespace

const GstConstraintMapping* gstMapping(const std::string& key)
{
    for (const GstConstraintMapping& mapping : kGstConstraintMappings) {
        if (key == mapping.key)
            return &mapping;
    }
    return nullptr;
}

CaptureLimits captureLimits(const Constraints& constraints)
{
    CaptureLimits limits;
    // A key that is absent or has no usable number is passed over, so one bad bound does not spoil
    // the others.
    for (const GstConstraintMapping& mapping : kGstConstraintMappings) {
        std::string text;
        if (!constraints.find(mapping.key, &text))
            continue;
        const int value = number(text);
        if (value < 0)
            continue;
        const bool width = std::strcmp(mapping.setting, "width") == 0;
        // Zero means something different in each case: a minimum of 0 becomes 1, a maximum of 0 is
        // ignored and a frame rate of 0 lifts the limit.
        switch (mapping.target) {
        case GstTarget::CaptureMinimum:
            (width ? limits.minWidth : limits.minHeight) = std::max(1, value);
            break;
        case GstTarget::CaptureMaximum:
            if (value > 0)
                (width ? limits.maxWidth : limits.maxHeight) = value;
            break;
        case GstTarget::FrameRate:
            limits.maxFrameRate = value;
            break;
        // Audio and direction rows come here when their text happens to be a number; they have no
        // say in the limits.
        default:
            break;
        }
    }
    return limits;
}

CaptureLimits captureLimits(const VideoCaptureCapability& capability)
{
    CaptureLimits limits;
    // Equal bounds make limitsCaps write fixed sizes: 1280x720 at 30 gives width=1280, height=720
    // and framerate=[0/1, 30/1]. A negative rate becomes 0, which means no limit.
    limits.minWidth = limits.maxWidth = std::max(1, capability.width);
    limits.minHeight = limits.maxHeight = std::max(1, capability.height);
    limits.maxFrameRate = std::max(0, capability.maxFPS);
    return limits;
}

GstCaps* limitsCaps(const CaptureLimits& limits)
{
    GstStructure* structure = gst_structure_new("video/x-raw", "format", G_TYPE_STRING, "I420", nullptr);
    auto setRange = [structure](const char* field, int low, int high) {
        // A GStreamer int range needs a low end below its high end, so equal bounds are written as
        // a plain int.
        if (low >= high)
            gst_structure_set(structure, field, G_TYPE_INT, high, nullptr);
        else
            gst_structure_set(structure, field, GST_TYPE_INT_RANGE, low, high, nullptr);
    };
    // A maximum below the minimum gives way to it: minWidth 640 with maxWidth 320 gives width=640.
    setRange("width", limits.minWidth, std::max(limits.minWidth, limits.maxWidth));
    setRange("height", limits.minHeight, std::max(limits.minHeight, limits.maxHeight));
    if (limits.maxFrameRate > 0)
        gst_structure_set(structure, "framerate", GST_TYPE_FRACTION_RANGE, 0, 1, limits.maxFrameRate, 1, nullptr);
    GstCaps* caps = gst_caps_new_empty();
    // The caps take over the structure here, so it is not freed separately.
    gst_caps_append_structure(caps, structure);
    return caps;
}

void applyAudioConstraints(GObject* webrtcdsp, const Constraints& constraints)
{
    // A property is set only when the element's class has it, because g_object_set warns about an
    // unknown name.
    for (const GstConstraintMapping& mapping : kGstConstraintMappings) {
        std::string text;
        if (mapping.target == GstTarget::DspProperty && constraints.find(mapping.key, &text)
            && g_object_class_find_property(G_OBJECT_GET_CLASS(webrtcdsp), mapping.setting))
            g_object_set(webrtcdsp, mapping.setting, gboolean(text == "true"), nullptr);
    }
}

GstWebRTCRTPTransceiverDirection transceiverDirection(const Constraints& constraints, int kind, bool sending)
{
    const char* media = kind == TrackAudio ? "audio" : "video";
    // Without the key the side does not receive, so the result is SENDONLY or INACTIVE.
    bool receiving = false;
    for (const GstConstraintMapping& mapping : kGstConstraintMappings) {
        std::string text;
        if (mapping.target == GstTarget::Direction && std::strcmp(mapping.setting, media) == 0
            && constraints.find(mapping.key, &text))
            receiving = text == "true";
    }
    if (sending)
        return receiving ? GST_WEBRTC_RTP_TRANSCEIVER_DIRECTION_SENDRECV : GST_WEBRTC_RTP_TRANSCEIVER_DIRECTION_SENDONLY;
    return receiving ? GST_WEBRTC_RTP_TRANSCEIVER_DIRECTION_RECVONLY : GST_WEBRTC_RTP_TRANSCEIVER_DIRECTION_INACTIVE;
}

uint32_t fourCC(int rawType)
{
    // A raw type without a row gives kAnyFourCC, which captureCaps takes as any pixel format.
    for (const RawTypeFormat& format : kRawTypeFormats) {
        if (format.rawType == rawType)
            return pack(format.fourCC);
    }
    return kAnyFourCC;
}

RawVideoType rawTypeOf(const GstStructure* structure)
{
    const char* mediaType = gst_structure_get_name(structure);
    const char* format = gst_structure_get_string(structure, "format");
    for (const RawTypeFormat& candidate : kRawTypeFormats) {
        if (!candidate.mediaType || std::strcmp(candidate.mediaType, mediaType) != 0)
            continue;
        // A row without a format matches on the media type alone, so image/jpeg gives kVideoMJPEG.
        // A raw row needs a single format string in the structure; a list of formats reads as null
        // and matches none.
        if (!candidate.format || (format && std::strcmp(candidate.format, format) == 0))
            return candidate.rawType;
    }
    return kVideoUnknown;
}

GstCaps* captureCaps(int width, int height, int framesPerSecond, uint32_t code)
{
    const RawTypeFormat* format = formatOfFourCC(code);
    GstCaps* caps = gst_caps_new_empty();
    auto add = [&](const char* mediaType, const char* pixelFormat) {
        GstStructure* structure = gst_structure_new(mediaType, "width", G_TYPE_INT, width, "height", G_TYPE_INT, height, nullptr);
        if (pixelFormat)
            gst_structure_set(structure, "format", G_TYPE_STRING, pixelFormat, nullptr);
        // A rate of 0 or less leaves the field out, so the caps accept any rate.
        if (framesPerSecond > 0)
            gst_structure_set(structure, "framerate", GST_TYPE_FRACTION, framesPerSecond, 1, nullptr);
        gst_caps_append_structure(caps, structure);
    };
    // kVideoARGB4444 and kVideoARGB1555 have rows without a media type, so they take the open
    // branch as well.
    if (format && format->mediaType) {
        add(format->mediaType, format->format);
    } else {
        // Any pixel format the camera has in that size.
        add("video/x-raw", nullptr);
        add("image/jpeg", nullptr);
    }
    return caps;
}

std::vector<VideoCaptureCapability> capabilitiesOf(const GstCaps* caps)
{
    std::vector<VideoCaptureCapability> result;
    if (!caps)
        return result;
    for (guint i = 0; i < gst_caps_get_size(caps); ++i) {
        const GstStructure* structure = gst_caps_get_structure(caps, i);
        VideoCaptureCapability capability;
        // gst_structure_get_int reads a plain int, so a range or a list of sizes fails here.
        if (!gst_structure_get_int(structure, "width", &capability.width)
            || !gst_structure_get_int(structure, "height", &capability.height))
            continue;
        // A structure without a framerate passes null and gets 0.
        capability.maxFPS = largestFrameRate(gst_structure_get_value(structure, "framerate"));
        capability.rawType = rawTypeOf(structure);
        const char* interlace = gst_structure_get_string(structure, "interlace-mode");
        // A missing interlace-mode counts as progressive.
        capability.interlaced = interlace && std::strcmp(interlace, "progressive") != 0;
        result.push_back(capability);
    }
    return result;
}

} // namespace kvrtc
