#pragma once

// The RTC layer's fixed tables: the constraint entries it hands to the media engine, the named
// capture resolutions, the ranking of camera pixel formats and the names of its media kinds.
// Built at static initialisation in one translation unit and never changed, so any thread reads
// them without a lock.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace kvrtc {

enum ConstraintType : int32_t { Mandatory = 0, Optional = 1 };

struct ConstraintEntry
{
    ConstraintType type;
    std::string key;
    std::string value;
};

// Pixel formats of a camera mode, numbered as the capture capabilities of the original engine.
enum RawVideoType : int {
    kVideoI420 = 0,
    kVideoYV12 = 1,
    kVideoYUY2 = 2,
    kVideoUYVY = 3,
    kVideoIYUV = 4,
    kVideoARGB = 5,
    kVideoRGB24 = 6,
    kVideoRGB565 = 7,
    kVideoARGB4444 = 8,
    kVideoARGB1555 = 9,
    kVideoMJPEG = 10,
    kVideoNV12 = 11,
    kVideoNV21 = 12,
    kVideoBGRA = 13,
    kVideoUnknown = 99
};

enum VideoCodecType : int { kVideoCodecUnknown = 0 };

// One capture mode of a camera. Equality ignores the expected capture delay.
struct VideoCaptureCapability
{
    int32_t width = 0;
    int32_t height = 0;
    int32_t maxFPS = 0;
    int32_t expectedCaptureDelay = 0;
    RawVideoType rawType = kVideoUnknown;
    VideoCodecType codecType = kVideoCodecUnknown;
    bool interlaced = false;

    bool operator==(const VideoCaptureCapability& other) const
    {
        return width == other.width && height == other.height && maxFPS == other.maxFPS && rawType == other.rawType
               && codecType == other.codecType && interlaced == other.interlaced;
    }
    bool operator!=(const VideoCaptureCapability& other) const { return !(*this == other); }
};

struct NamedResolution
{
    std::string name;
    VideoCaptureCapability capability;
};

// Capture limits, each "maxFrameRate", "maxWidth", "maxHeight", "minWidth", "minHeight".
extern const std::vector<ConstraintEntry> kCameraCaptureLimits;
extern const std::vector<ConstraintEntry> kScreenCaptureLimits;
// The 28 constraint entries, in their table order.
extern const std::vector<ConstraintEntry> kMediaConstraintEntries;
// Largest picture first.
extern const std::vector<NamedResolution> kNamedResolutions;
// Raw video type -> rank; higher is preferred. Every raw type is a key.
extern const std::map<int, int> kRawTypePreference;

// Media kinds 0 to 3 and their names.
enum TrackKind : int { TrackNone = 0, TrackScreen = 1, TrackCamera = 2, TrackAudio = 3 };
extern const char* const kTrackKindNames[4];

// The entry of kMediaConstraintEntries with this key and value; throws std::out_of_range when
// there is none (a typo in a reader's list).
const ConstraintEntry& mediaConstraint(const std::string& key, const std::string& value);
// The rank of a raw type; 0 for a value that is no raw type.
int rawTypeRank(int rawType);
// The named resolution with this name; throws std::out_of_range when there is none.
const NamedResolution& namedResolution(const std::string& name);

} // namespace kvrtc
