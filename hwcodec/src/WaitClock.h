#pragma once

#include <cstdint>

namespace hwcodec {

// The clock that the codec's waits are measured on. Every wait of the codec is bounded; tests hand
// in a clock whose sleep only moves its time on.
class WaitClock
{
public:
    virtual ~WaitClock() = default;
    virtual int64_t nowMs() = 0;
    virtual void sleepMs(int milliseconds) = 0;

    // The steady clock and a real sleep.
    static WaitClock& system();
};

} // namespace hwcodec
