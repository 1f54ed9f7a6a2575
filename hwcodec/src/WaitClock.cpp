/*
 * Supplies the one process-wide clock behind the codec's waits, read from the steady clock so that
 * a change of the system time can neither stretch nor shorten a wait.
 */
#include "hwcodec/src/WaitClock.h"

#include <chrono>
#include <thread>

namespace hwcodec {

namespace {
class SystemClock : public WaitClock
{
public:
    int64_t nowMs() override
    {
        using namespace std::chrono;
        return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
    }
    void sleepMs(int milliseconds) override { std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds)); }
};
} // namespace

WaitClock& WaitClock::system()
{
    static SystemClock clock;
    return clock;
}

} // namespace hwcodec
