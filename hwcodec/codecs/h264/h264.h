#pragma once

// The media engine's H.264: the one test that decides whether H.264 is there at all (hardware
// only: the hub has no software H.264 encoder), and the creation of its encoder and decoder.

#include "hwcodec/engine/VideoCodecInterface.h"

#include <memory>

// Opens a hardware Media SDK session (API 1.0 asked for), reports on standard output what it
// found and closes it again. True for a runtime of API 1.7 or later. Nothing is kept between calls.
bool isH264HardwareSupported();

class H264Encoder : public media::VideoEncoder
{
public:
    static std::unique_ptr<H264Encoder> Create();
    static bool IsSupported();
};

class H264Decoder : public media::VideoDecoder
{
public:
    static std::unique_ptr<H264Decoder> Create();
    static bool IsSupported();
};
