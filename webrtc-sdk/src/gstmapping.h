#pragma once

// What the layer's constraint keys and camera pixel formats mean to GStreamer, in one place.
// A key that is not in the table is carried all the same and changes nothing, as the original
// engine did with keys it did not know.

#include "webrtc-sdk/src/constraints.h"
#include "webrtc-sdk/src/mediaconstants.h"

#define GST_USE_UNSTABLE_API
#include <gst/gst.h>
#include <gst/webrtc/webrtc.h>

#include <climits>
#include <cstdint>
#include <string>
#include <vector>

namespace kvrtc {

enum class GstTarget {
    CaptureMinimum, // a lower bound of a field of the capture caps (its setting names the field)
    CaptureMaximum, // an upper bound of a field of the capture caps
    FrameRate,      // the upper bound of the capture's frame rate (caps and videorate's max-rate)
    DspProperty,    // a boolean property of webrtcdsp (its setting names the property)
    Direction,      // whether a transceiver of the media kind in its setting receives
};

struct GstConstraintMapping
{
    const char* key;
    GstTarget target;
    const char* setting;
};

extern const std::vector<GstConstraintMapping> kGstConstraintMappings;
// The row of a key, or null for a key without effect.
const GstConstraintMapping* gstMapping(const std::string& key);

// The capture limits a constraint set names; a bound it does not name is open.
struct CaptureLimits
{
    int minWidth = 1;
    int maxWidth = INT_MAX;
    int minHeight = 1;
    int maxHeight = INT_MAX;
    int maxFrameRate = 0; // 0: no limit

    bool operator==(const CaptureLimits& other) const
    {
        return minWidth == other.minWidth && maxWidth == other.maxWidth && minHeight == other.minHeight
               && maxHeight == other.maxHeight && maxFrameRate == other.maxFrameRate;
    }
};
CaptureLimits captureLimits(const Constraints& constraints);
// The limits of exactly this mode: its size, at most its frame rate.
CaptureLimits captureLimits(const VideoCaptureCapability& capability);
// "video/x-raw, format=I420, width=[..], height=[..], framerate=[0/1, max/1]"; the caller owns it.
GstCaps* limitsCaps(const CaptureLimits& limits);

// Sets webrtcdsp's switches from the audio keys ("true" on, anything else off); keys the set does
// not name leave the element's defaults.
void applyAudioConstraints(GObject* webrtcdsp, const Constraints& constraints);

// The direction of a call's transceiver of that kind (TrackAudio or TrackCamera): it receives when
// the set's OfferToReceive key for the kind is "true", and sends when the peer sends that kind.
GstWebRTCRTPTransceiverDirection transceiverDirection(const Constraints& constraints, int kind, bool sending);

// Camera pixel formats: the FourCC of each raw type (packed little-endian, first character in the
// lowest byte) and the GStreamer caps it is captured as.
struct RawTypeFormat
{
    RawVideoType rawType;
    const char* fourCC;
    const char* mediaType; // null: GStreamer has no such format
    const char* format;    // the video/x-raw format, null for other media types
};
extern const std::vector<RawTypeFormat> kRawTypeFormats;

constexpr uint32_t kAnyFourCC = 0xFFFFFFFF;
uint32_t fourCC(int rawType);
// The raw type of a caps structure, kVideoUnknown when none matches.
RawVideoType rawTypeOf(const GstStructure* structure);
// The caps that capture exactly this mode (any pixel format for kVideoUnknown); the caller owns it.
GstCaps* captureCaps(int width, int height, int framesPerSecond, uint32_t fourCC);

// The capture capabilities of a device's caps: one per structure, size and frame rate (lists and
// ranges of frame rates give their largest value; a structure without fixed size is skipped).
std::vector<VideoCaptureCapability> capabilitiesOf(const GstCaps* caps);

} // namespace kvrtc
