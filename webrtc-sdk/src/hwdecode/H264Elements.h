#pragma once

// The call's H.264 on the graphics hardware as two GStreamer elements: "tessaryh264enc" (I420 in,
// Annex B access units out) around the media engine's H.264 encoder, and "tessaryh264dec" (Annex B
// access units in, raw pictures out) around the layer's decoder factory, with the engine's own
// H.264 decoder behind it when the factory's decoder finds no hardware device.

#include "hwcodec/engine/VideoCodecInterface.h"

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

} // namespace kvrtc
