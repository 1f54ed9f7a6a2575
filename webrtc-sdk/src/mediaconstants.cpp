/*
 * Fills the constant tables of media settings and looks entries up in them. Objects at namespace
 * scope in one translation unit are built from top to bottom, so the strings and at30() stand
 * above the tables that copy from them. mediaConstraint() and namedResolution() return references
 * into the constant vectors, while rawTypeRank() returns a plain number. Code that runs during
 * another translation unit's static initialisation cannot count on these tables being filled.
 */
#include "webrtc-sdk/src/mediaconstants.h"

#include <stdexcept>

namespace kvrtc {

namespace {

// The capture-limit values come first, so that the entries below copy values that exist.
const std::string kCameraMaxFrameRate = "12";
// Numbers are kept as text because ConstraintEntry::value is a string for limits and switches
// alike.
const std::string kCameraMaxWidth = "640";
const std::string kCameraMaxHeight = "480";
const std::string kCameraMinWidth = "320";
const std::string kCameraMinHeight = "240";
const std::string kScreenMaxFrameRate = "15";
const std::string kScreenMaxWidth = "1920";
const std::string kScreenMaxHeight = "1080";
const std::string kScreenMinWidth = "640";
const std::string kScreenMinHeight = "480";

// Sets size and rate only; the pixel format stays kVideoUnknown. A named 640x480 entry is
// therefore not equal, by operator==, to a camera's 640x480 mode at 30 fps in kVideoI420.
VideoCaptureCapability at30(int32_t width, int32_t height)
{
    VideoCaptureCapability capability;
    capability.width = width;
    capability.height = height;
    capability.maxFPS = 30;
    return capability;
}

} // namespace

// Together these allow 320x240 up to 640x480 at no more than 12 frames per second.
const std::vector<ConstraintEntry> kCameraCaptureLimits {
    { Mandatory, "maxFrameRate", kCameraMaxFrameRate }, { Mandatory, "maxWidth", kCameraMaxWidth },
    { Mandatory, "maxHeight", kCameraMaxHeight },       { Mandatory, "minWidth", kCameraMinWidth },
    { Mandatory, "minHeight", kCameraMinHeight },
};

const std::vector<ConstraintEntry> kScreenCaptureLimits {
    { Mandatory, "maxFrameRate", kScreenMaxFrameRate }, { Mandatory, "maxWidth", kScreenMaxWidth },
    { Mandatory, "maxHeight", kScreenMaxHeight },       { Mandatory, "minWidth", kScreenMinWidth },
    { Mandatory, "minHeight", kScreenMinHeight },
};

// A key can stand here with both of its values, as "OfferToReceiveAudio" does. The table lists
// pairs a reader can pick, not settings in force, which is why a lookup needs the value too.
const std::vector<ConstraintEntry> kMediaConstraintEntries {
    { Optional, "DtlsSrtpKeyAgreement", "false" },
    { Optional, "DtlsSrtpKeyAgreement", "true" },
    { Optional, "googAudioMirroring", "false" },
    { Optional, "googAutoGainControl2", "true" },
    { Optional, "googAutoGainControl", "true" },
    { Optional, "googCpuOveruseDetection", "true" },
    { Optional, "googCpuOveruseEncodeUsage", "true" },
    { Optional, "googCpuOveruseThreshold", "85" },
    { Optional, "googCpuUnderuseThreshold", "55" },
    { Optional, "googEchoCancellation2", "true" },
    { Optional, "googEchoCancellation", "true" },
    { Optional, "googHighBitrate", "true" },
    { Optional, "googHighStartBitrate", "true" },
    { Optional, "googHighpassFilter", "true" },
    { Optional, "googNoiseSuppression2", "true" },
    { Optional, "googNoiseSuppression", "true" },
    { Optional, "googNumUnsignalledRecvStreams", "10" },
    { Optional, "googScreencastMinBitrate", "400" },
    { Optional, "googSkipEncodingUnusedStreams", "true" },
    { Optional, "googVeryHighBitrate", "true" },
    { Optional, "intelligibilityEnhancer", "true" },
    { Optional, "internalSctpDataChannels", "true" },
    { Optional, "kEnableDtlsSrtp", "true" },
    { Mandatory, "OfferToReceiveAudio", "false" },
    { Mandatory, "OfferToReceiveAudio", "true" },
    { Mandatory, "OfferToReceiveVideo", "false" },
    { Mandatory, "OfferToReceiveVideo", "true" },
    { Optional, "RtpDataChannels", "true" },
};

// Ordered by pixel count: 480p (307200 pixels) comes before 360p (230400), though both are 640
// wide.
const std::vector<NamedResolution> kNamedResolutions {
    { "4K (UHD)", at30(3840, 2160) }, { "1080p", at30(1920, 1080) }, { "UXGA", at30(1600, 1200) },
    { "720p", at30(1280, 720) },      { "SVGA", at30(800, 600) },    { "480p", at30(640, 480) },
    { "360p", at30(640, 360) },       { "CIF", at30(352, 288) },     { "QVGA", at30(320, 240) },
    { "QCIF", at30(176, 144) },       { "QQVGA", at30(160, 120) },
};

// Ranks can tie: kVideoARGB and kVideoBGRA both have 6, so a caller needs its own tie-break.
const std::map<int, int> kRawTypePreference {
    { kVideoI420, 8 },      { kVideoNV12, 7 },     { kVideoARGB, 6 },     { kVideoBGRA, 6 },
    { kVideoNV21, 5 },      { kVideoYV12, 4 },     { kVideoYUY2, 4 },     { kVideoUYVY, 4 },
    { kVideoIYUV, 4 },      { kVideoRGB24, 3 },    { kVideoRGB565, 3 },   { kVideoARGB4444, 2 },
    { kVideoARGB1555, 2 },  { kVideoMJPEG, 1 },    { kVideoUnknown, 0 },
};

// Indexed by TrackKind, so the order must follow that enum.
const char* const kTrackKindNames[4] = { "none", "screen", "camera", "audio" };

// Both strings must match exactly: "googHighBitrate" with "true" is found, with "false" it throws.
const ConstraintEntry& mediaConstraint(const std::string& key, const std::string& value)
{
    for (const ConstraintEntry& entry : kMediaConstraintEntries) {
        if (entry.key == key && entry.value == value)
            return entry;
    }
    throw std::out_of_range("no media constraint entry " + key + "=" + value);
}

// rawTypeRank(11) gives 7 for kVideoNV12; rawTypeRank(50) gives 0, the same rank as kVideoUnknown.
int rawTypeRank(int rawType)
{
    const auto found = kRawTypePreference.find(rawType);
    return found == kRawTypePreference.end() ? 0 : found->second;
}

const NamedResolution& namedResolution(const std::string& name)
{
    for (const NamedResolution& resolution : kNamedResolutions) {
        if (resolution.name == name)
            return resolution;
    }
    throw std::out_of_range("no named resolution " + name);
}

} // namespace kvrtc
