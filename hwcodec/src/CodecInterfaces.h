#pragma once

// The interfaces between the pipelines, the facade and its users, and the records that cross them.

#include "hwcodec/src/allocators/buffering.h"

#include <mfxvideo.h>

#include <memory>

namespace hwcodec {

// One encoded frame as the encode pipeline hands it on: Annex B bytes with their start codes.
// Valid during the call only.
struct EncodedBitstream {
    const mfxU8* data = nullptr;
    mfxU32 length = 0;
    // Set when the Media SDK frame type has the I, reference and IDR bits (mask 0xC1).
    mfxU8 keyFrame = 0;
};

class IDecodeRender
{
public:
    // One decoded surface; the hold keeps it locked for whoever keeps the hold.
    virtual int Render(mfxFrameSurface1* surface, mfxFrameAllocator* allocator, std::shared_ptr<SurfaceHold> hold) = 0;

protected:
    ~IDecodeRender() = default;
};

class IEncodeRender
{
public:
    virtual int Render(const EncodedBitstream& bitstream) = 0;

protected:
    ~IEncodeRender() = default;
};

class IDecodeSink
{
public:
    virtual void OnDecodedSurface(mfxFrameSurface1* surface, std::shared_ptr<SurfaceHold> hold) = 0;

protected:
    ~IDecodeSink() = default;
};

class IEncodeSink
{
public:
    virtual void OnEncodedBitstream(const EncodedBitstream& bitstream) = 0;

protected:
    ~IEncodeSink() = default;
};

} // namespace hwcodec
