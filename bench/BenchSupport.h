#pragma once

// What the benchmarks share: figures printed as "name value unit", percentiles, running the event
// loop until something holds, and the GUI thread's longest stall.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <QVector>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace BenchSupport {

inline double percentile(QVector<double> values, double p)
{
    if (values.isEmpty())
        return -1;
    std::sort(values.begin(), values.end());
    return values.at(std::min<int>(values.size() - 1, int(p * (values.size() - 1) + 0.5)));
}

// Runs the event loop until done() holds or the time is up.
inline bool runUntil(const std::function<bool()>& done, int timeoutMs = 20000)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 10);
    }
    return true;
}

inline void print(const char* name, double value, const char* unit)
{
    std::printf("%s %.3f %s\n", name, value, unit);
    std::fflush(stdout);
}

// The GUI thread's longest wait for its turn: the longest gap between the ticks of a 1 ms timer,
// in nanoseconds of the given clock.
class StallMeter
{
public:
    explicit StallMeter(const QElapsedTimer& clock)
        : m_clock(clock)
    {
        m_tick.setTimerType(Qt::PreciseTimer);
        QObject::connect(&m_tick, &QTimer::timeout, [this] {
            const qint64 now = m_clock.nsecsElapsed();
            if (m_lastTick)
                m_longest = std::max(m_longest, now - m_lastTick);
            m_lastTick = now;
        });
    }

    // Starts afresh; the first gap is counted from lastTick, or from the first tick when it is 0.
    void start(qint64 lastTick = 0)
    {
        m_longest = 0;
        m_lastTick = lastTick;
        m_tick.start(1);
    }

    // Stops and gives the longest stall since start().
    qint64 stop()
    {
        m_tick.stop();
        return m_longest;
    }

    // The longest stall of a second with nothing else to do: what the machine itself adds.
    qint64 idle()
    {
        start();
        const qint64 until = m_clock.nsecsElapsed() + 1000000000LL;
        runUntil([&] { return m_clock.nsecsElapsed() >= until; });
        return stop();
    }

private:
    const QElapsedTimer& m_clock;
    QTimer m_tick;
    qint64 m_longest = 0;
    qint64 m_lastTick = 0;
};

// Sends count commands, send(i) each, one every intervalMs, until arrived() reaches count.
inline bool sendAtPace(int count, int intervalMs, const std::function<void(int)>& send, const std::function<int()>& arrived)
{
    int next = 0;
    QTimer pace;
    pace.setTimerType(Qt::PreciseTimer);
    QObject::connect(&pace, &QTimer::timeout, [&] {
        send(next);
        if (++next == count)
            pace.stop();
    });
    pace.start(intervalMs);
    return runUntil([&] { return arrived() == count; });
}

struct StrokeTimes
{
    qint64 pacedStall = 0; // ns, the longest stall while the stroke came at the touch screen's pace
    qint64 sendCost = 0; // ns, sending the whole stroke at once
    qint64 burstTime = 0; // ns, from the first send at once to the last command's arrival
    qint64 burstStall = 0; // ns, the longest stall until then
};

// Sends a stroke of count commands, send(i) each, twice: at the pace of a 120 Hz touch screen
// (perTick of them every 8 ms), then all at once, each time until arrived() has grown by count.
// Says on stderr, under the benchmark's name, how many arrived when they did not all come.
inline bool timeStroke(const QElapsedTimer& clock, StallMeter& stalls, int count, int perTick,
                       const std::function<void(int)>& send, const std::function<int()>& arrived,
                       const char* bench, const char* arrivedWord, StrokeTimes* times)
{
    int before = arrived();
    const auto allArrived = [&] {
        if (runUntil([&] { return arrived() == before + count; }))
            return true;
        std::fprintf(stderr, "%s: %d of %d stroke commands %s\n", bench, arrived() - before, count, arrivedWord);
        return false;
    };

    int sent = 0;
    QTimer touch;
    touch.setTimerType(Qt::PreciseTimer);
    QObject::connect(&touch, &QTimer::timeout, [&] {
        for (int i = 0; i < perTick && sent < count; ++i)
            send(sent++);
        if (sent == count)
            touch.stop();
    });
    stalls.start();
    touch.start(8);
    if (!allArrived())
        return false;
    times->pacedStall = stalls.stop();

    before = arrived();
    const qint64 start = clock.nsecsElapsed();
    for (int i = 0; i < count; ++i)
        send(i);
    times->sendCost = clock.nsecsElapsed() - start;
    stalls.start(clock.nsecsElapsed());
    if (!allArrived())
        return false;
    times->burstTime = clock.nsecsElapsed() - start;
    times->burstStall = stalls.stop();
    return true;
}

} // namespace BenchSupport
