#include "bench/BenchSupport.h"

#include <QCoreApplication>
#include <QEventLoop>

#include <algorithm>
#include <cstdio>

namespace BenchSupport {

void print(const char* name, double value, const char* unit, int decimals)
{
    std::printf("%s %.*f %s\n", name, decimals, value, unit);
    std::fflush(stdout);
}

void print(const QString& name, double value, const char* unit, int decimals)
{
    print(qPrintable(name), value, unit, decimals);
}

double percentile(std::vector<double> values, double p)
{
    if (values.empty())
        return -1;
    std::sort(values.begin(), values.end());
    return values.at(std::min(values.size() - 1, std::size_t(p * double(values.size() - 1) + 0.5)));
}

double percentile(const QVector<double>& values, double p)
{
    return percentile(std::vector<double>(values.begin(), values.end()), p);
}

bool runUntil(const std::function<bool()>& done, int timeoutMs)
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

StallMeter::StallMeter(const QElapsedTimer& clock)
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

void StallMeter::start(qint64 lastTick)
{
    m_longest = 0;
    m_lastTick = lastTick;
    m_tick.start(1);
}

qint64 StallMeter::stop()
{
    m_tick.stop();
    return m_longest;
}

qint64 StallMeter::idle()
{
    start();
    const qint64 until = m_clock.nsecsElapsed() + 1000000000LL;
    runUntil([&] { return m_clock.nsecsElapsed() >= until; });
    return stop();
}

bool sendAtPace(int count, int intervalMs, const std::function<void(int)>& send, const std::function<int()>& arrived)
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

bool timeStroke(const QElapsedTimer& clock, StallMeter& stalls, int count, int perTick, const std::function<void(int)>& send,
                const std::function<int()>& arrived, const char* bench, const char* arrivedWord, StrokeTimes* times)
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
