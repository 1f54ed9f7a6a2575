#pragma once

// Routines around the Media SDK's structures: the data buffer of a bitstream, frame rates as
// ratios, and frames that the SDK no longer holds.

#include "hwcodec/src/WaitClock.h"

#include <mfxstructures.h>

namespace hwcodec {

constexpr mfxU16 kNoFreeSurface = 0xFFFF;
// How long a wait for a free surface lasts when the caller names no frame interval.
constexpr int kDefaultSurfaceWaitMs = 100;

// A fresh buffer of size bytes (the old one is freed); DataOffset and DataLength stay.
// Whether the runtime's API version is major.minor or later (a 2.x runtime offers what 1.x did).
inline bool versionAtLeast(const mfxVersion& version, mfxU16 major, mfxU16 minor)
{
    return version.Major > major || (version.Major == major && version.Minor >= minor);
}

mfxStatus InitBitstream(mfxBitstream* bitstream, mfxU32 size);
// A larger buffer holding the present data at offset 0.
mfxStatus GrowBitstream(mfxBitstream* bitstream, mfxU32 newSize);
// Frees the buffer and clears the bitstream's length fields.
void FreeBitstream(mfxBitstream* bitstream);
// Moves count bytes from the source's present data behind the target's.
mfxStatus MoveBitstreamData(mfxBitstream* target, mfxBitstream* source, mfxU32 count);
// 25 -> 25/1, 29.97 -> 30000/1001, 12.5 -> 125000/10000.
mfxStatus FrameRateToRatio(double rate, mfxU32* numerator, mfxU32* denominator);
// The first frame whose Data.Locked is 0, or kNoFreeSurface.
mfxU16 FindFreeSurface(const mfxFrameSurface1* surfaces, mfxU16 count);
// Like FindFreeSurface, trying again every 10 ms until timeoutMs have passed on the clock.
mfxU16 WaitForFreeSurface(const mfxFrameSurface1* surfaces, mfxU16 count, int timeoutMs = kDefaultSurfaceWaitMs,
                          WaitClock& clock = WaitClock::system());

// Data.Locked, read and changed as the SDK does it: atomically.
mfxU16 surfaceLocks(const mfxFrameSurface1& surface);
void lockSurface(mfxFrameSurface1& surface);
void unlockSurface(mfxFrameSurface1& surface);

} // namespace hwcodec
