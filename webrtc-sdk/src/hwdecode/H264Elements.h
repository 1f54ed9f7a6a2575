#pragma once

// The call's H.264 on the graphics hardware as two GStreamer elements: "tessaryh264enc" (I420 in,
// Annex B access units out) around the media engine's H.264 encoder, and "tessaryh264dec" (Annex B
// access units in, raw pictures out) around the layer's decoder factory, with the engine's own
// H.264 decoder behind it when the factory's decoder finds no hardware device.

#include "hwcodec/engine/VideoCodecInterface.h"

#include <gst/gst.h>

#include <functional>
#include <memory>

namespace kvrtc {

// Where the elements get their codecs. By default: H264Encoder::Create, the decoder factory's
// H.264 decoder, and H264Decoder::Create as its fallback. Tests put codecs over fake devices here.
struct HardwareCodecMakers
{
    std::function<std::unique_ptr<media::VideoEncoder>()> encoder;
    std::function<std::unique_ptr<media::VideoDecoder>()> decoder;
    std::function<std::unique_ptr<media::VideoDecoder>()> fallbackDecoder;
};
HardwareCodecMakers defaultHardwareCodecMakers();
// Applies to the elements made from then on.
void setHardwareCodecMakers(const HardwareCodecMakers& makers);

// Registers both elements with GStreamer (once per process); false when GStreamer refused them.
bool registerHardwareH264Elements();

// The decoder element hands the RGB pictures of the layer's decoder on by pointer: the output
// buffer's one memory is the picture's pixels, and it holds the native buffer that owns them. The
// native buffer of such a GStreamer buffer, unchanged on its way (a passthrough videoconvert, a
// queue); null for every other buffer.
std::shared_ptr<const media::VideoFrameBuffer> nativePictureOf(GstBuffer* buffer);

// The decoder element's signal "picture-released" (a const media::VideoFrameBuffer*, valid during
// the emission): the empty picture its codec hands over when it is released after pictures went
// out, so that the sinks show black. It comes while the element stops, when no buffer flows any
// more, on the thread that stops it.
constexpr const char* kPictureReleasedSignal = "picture-released";

} // namespace kvrtc
