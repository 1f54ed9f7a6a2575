/*
 * Manages bitstream buffers, turns frame rates into ratios and finds surfaces the SDK has
 * released. The present data of a bitstream is the DataLength bytes from DataOffset on, and Data
 * must come from new[] here, since these routines free it with delete[]. Lock counts are shared
 * with the SDK's threads, so the surface search reads them through surfaceLocks.
 */
#include "hwcodec/src/sample_utils.h"

#include "hwcodec/src/CodecConsole.h"

#include <cmath>
#include <cstring>
#include <new>

namespace hwcodec {

namespace {
constexpr char kSourceName[] = "src/sample_utils";
}

mfxStatus InitBitstream(mfxBitstream* bitstream, mfxU32 size)
{
    if (!bitstream)
        return MFX_ERR_NULL_PTR;
    if (size == 0) {
        printReturnOnError(MFX_ERR_NOT_INITIALIZED, kSourceName, __LINE__);
        return MFX_ERR_NOT_INITIALIZED;
    }
    // The new buffer is obtained before the old one is freed, so a failed allocation leaves the
    // bitstream as it was.
    auto* data = new (std::nothrow) mfxU8[size];
    if (!data)
        return MFX_ERR_MEMORY_ALLOC;
    delete[] bitstream->Data;
    bitstream->Data = data;
    bitstream->MaxLength = size;
    return MFX_ERR_NONE;
}

mfxStatus GrowBitstream(mfxBitstream* bitstream, mfxU32 newSize)
{
    if (!bitstream)
        return MFX_ERR_NULL_PTR;
    if (newSize <= bitstream->MaxLength) {
        printReturnOnError(MFX_ERR_UNSUPPORTED, kSourceName, __LINE__);
        return MFX_ERR_UNSUPPORTED;
    }
    auto* data = new (std::nothrow) mfxU8[newSize];
    if (!data)
        return MFX_ERR_MEMORY_ALLOC;
    // Only present data is carried over: with offset 100 and length 50, those 50 bytes land at 0.
    if (bitstream->DataLength)
        std::memmove(data, bitstream->Data + bitstream->DataOffset, bitstream->DataLength);
    delete[] bitstream->Data;
    bitstream->Data = data;
    bitstream->MaxLength = newSize;
    bitstream->DataOffset = 0;
    return MFX_ERR_NONE;
}

void FreeBitstream(mfxBitstream* bitstream)
{
    if (!bitstream)
        return;
    delete[] bitstream->Data;
    bitstream->Data = nullptr;
    bitstream->MaxLength = 0;
    bitstream->DataOffset = 0;
    bitstream->DataLength = 0;
}

mfxStatus MoveBitstreamData(mfxBitstream* target, mfxBitstream* source, mfxU32 count)
{
    if (!target || !source)
        return MFX_ERR_NULL_PTR;
    if (source->DataLength < count) {
        printReturnOnError(MFX_ERR_MORE_DATA, kSourceName, __LINE__);
        return MFX_ERR_MORE_DATA;
    }
    if (target->MaxLength - target->DataLength < count) {
        printReturnOnError(MFX_ERR_NOT_ENOUGH_BUFFER, kSourceName, __LINE__);
        return MFX_ERR_NOT_ENOUGH_BUFFER;
    }
    // There is room in total but not behind the data, so the data moves to the front. With
    // MaxLength 100, offset 60, length 30 and count 20, only 10 bytes are left at the end; after
    // the move the new bytes go to 30. The ranges may overlap, hence memmove.
    if (target->MaxLength - target->DataOffset - target->DataLength < count) {
        std::memmove(target->Data, target->Data + target->DataOffset, target->DataLength);
        target->DataOffset = 0;
    }
    if (count)
        std::memcpy(target->Data + target->DataOffset + target->DataLength, source->Data + source->DataOffset, count);
    target->DataLength += count;
    source->DataLength -= count;
    source->DataOffset += count;
    return MFX_ERR_NONE;
}

// Tries a whole number, then a multiple of 1000/1001, then ten-thousandths. The rate must not be
// negative.
mfxStatus FrameRateToRatio(double rate, mfxU32* numerator, mfxU32* denominator)
{
    if (!numerator || !denominator)
        return MFX_ERR_NULL_PTR;
    mfxU32 whole = mfxU32(rate + 0.5);
    if (std::fabs(double(whole) - rate) < 0.0001) {
        *numerator = whole;
        *denominator = 1;
        return MFX_ERR_NONE;
    }
    // 29.97 * 1.001 rounds to 30, and 30000 is within 10 of 29.97 * 1001, so it becomes
    // 30000/1001. For 12.5 the candidate 13000 is 487.5 away, and the last form is used.
    whole = mfxU32(rate * 1.001 + 0.5);
    if (std::fabs(double(mfxU32(whole * 1000)) - rate * 1001) < 10) {
        *numerator = whole * 1000;
        *denominator = 1001;
        return MFX_ERR_NONE;
    }
    *numerator = mfxU32(rate * 10000 + 0.5);
    *denominator = 10000;
    return MFX_ERR_NONE;
}

// The surface found is not marked as taken: until it is locked, another search returns it again.
mfxU16 FindFreeSurface(const mfxFrameSurface1* surfaces, mfxU16 count)
{
    if (!surfaces)
        return kNoFreeSurface;
    for (mfxU16 i = 0; i < count && i != kNoFreeSurface; ++i) {
        if (surfaceLocks(surfaces[i]) == 0)
            return i;
    }
    return kNoFreeSurface;
}

// Looks at least once, even with a timeout of 0. As it sleeps in steps of 10 ms, 67 ms end at
// about 70.
mfxU16 WaitForFreeSurface(const mfxFrameSurface1* surfaces, mfxU16 count, int timeoutMs, WaitClock& clock)
{
    const int64_t deadline = clock.nowMs() + (timeoutMs > 0 ? timeoutMs : 0);
    for (;;) {
        const mfxU16 index = FindFreeSurface(surfaces, count);
        if (index != kNoFreeSurface || clock.nowMs() >= deadline)
            return index;
        clock.sleepMs(10);
    }
}

mfxU16 surfaceLocks(const mfxFrameSurface1& surface)
{
    // Acquire pairs with the release in unlockSurface: whoever sees 0 also sees what was written
    // before the unlock.
    return __atomic_load_n(&surface.Data.Locked, __ATOMIC_ACQUIRE);
}

void lockSurface(mfxFrameSurface1& surface)
{
    __atomic_add_fetch(&surface.Data.Locked, 1, __ATOMIC_ACQ_REL);
}

// Must match an earlier lockSurface: below 0 the 16-bit count wraps to 65535 and the surface no
// longer counts as free.
void unlockSurface(mfxFrameSurface1& surface)
{
    __atomic_sub_fetch(&surface.Data.Locked, 1, __ATOMIC_ACQ_REL);
}

} // namespace hwcodec
