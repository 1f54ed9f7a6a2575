#pragma once

// For the benchmarks that run the whole program in a child process of their own: the program's
// start as its entry point makes it, and the GUI thread's stalls in it (a 1 ms timer whose gaps
// are the stalls).

#include "app/ProcessExit.h"
#include "app/shell/Startup.h"

#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <ctime>

namespace BenchSupport {

// Runs the program's start-up and event loop, then ends the process as the program does.
inline int runProgram(int argc, char** argv)
{
    {
        Startup startup(argc, argv);
        const int exitCode = startup.run();
        if (!startup.hasRun())
            return exitCode;
    }
    ProcessExit::terminateProcess();
    return 0;
}

// Ticks every millisecond on the GUI thread from start() on; a gap between ticks is a stall. The
// GUI thread's processor time within a gap is the program's own work in it; the rest is waiting
// (for the render thread, a lock, or a processor on a busy machine).
class StallTick
{
public:
    StallTick()
    {
        m_tick.setTimerType(Qt::PreciseTimer);
        QObject::connect(&m_tick, &QTimer::timeout, [this] {
            const qint64 now = m_clock.nsecsElapsed();
            const qint64 cpu = threadCpuNs();
            if (m_last) {
                const qint64 gap = now - m_last;
                m_longest = std::max(m_longest, gap);
                m_over16 += gap > 16000000;
                m_over50 += gap > 50000000;
                const qint64 own = cpu - m_lastCpu;
                m_ownLongest = std::max(m_ownLongest, own);
                m_ownOver16 += own > 16000000;
            }
            m_last = now;
            m_lastCpu = cpu;
        });
    }

    void start()
    {
        m_clock.start();
        m_tick.start(1);
    }
    // No more ticks: a timer that wakes the GUI thread every millisecond would be part of what
    // a benchmark of the GUI thread's own work measures.
    void stop() { m_tick.stop(); }
    // Counts afresh from the next tick.
    void restart()
    {
        m_longest = 0;
        m_over16 = 0;
        m_over50 = 0;
        m_ownLongest = 0;
        m_ownOver16 = 0;
        m_last = 0;
    }
    double longestMs() const { return m_longest / 1e6; }
    int over16() const { return m_over16; }
    int over50() const { return m_over50; }
    double ownLongestMs() const { return m_ownLongest / 1e6; }
    int ownOver16() const { return m_ownOver16; }

private:
    QElapsedTimer m_clock;
    QTimer m_tick;
    qint64 m_last = 0;
    qint64 m_longest = 0;
    int m_over16 = 0;
    int m_over50 = 0;
    static qint64 threadCpuNs()
    {
        timespec cpu {};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &cpu);
        return qint64(cpu.tv_sec) * 1000000000 + cpu.tv_nsec;
    }

    qint64 m_lastCpu = 0;
    qint64 m_ownLongest = 0;
    int m_ownOver16 = 0;
};

} // namespace BenchSupport
