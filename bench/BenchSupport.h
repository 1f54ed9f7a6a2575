#pragma once

// What the benchmarks share (the library Tessary::BenchSupport): figures printed as
// "name value unit", medians and percentiles, running the event loop until something holds, and
// the GUI thread's longest stall.

#include <QElapsedTimer>
#include <QString>
#include <QTimer>
#include <QVector>

#include <functional>
#include <vector>

namespace BenchSupport {

// One figure on the standard output, with the given number of decimals.
void print(const char* name, double value, const char* unit, int decimals = 3);
void print(const QString& name, double value, const char* unit, int decimals = 3);

// The value at rank p (0 to 1) of the sorted values, the nearest to p * (count - 1); -1 when
// there are none.
double percentile(std::vector<double> values, double p);
double percentile(const QVector<double>& values, double p);
template <typename Values>
double median(const Values& values)
{
    return percentile(values, 0.5);
}

// Runs the event loop until done() holds or the time is up.
bool runUntil(const std::function<bool()>& done, int timeoutMs = 20000);

// The GUI thread's longest wait for its turn: the longest gap between the ticks of a 1 ms timer,
// in nanoseconds of the given clock.
class StallMeter
{
public:
    explicit StallMeter(const QElapsedTimer& clock);

    // Starts afresh; the first gap is counted from lastTick, or from the first tick when it is 0.
    void start(qint64 lastTick = 0);
    // Stops and gives the longest stall since start().
    qint64 stop();
    // The longest stall of a second with nothing else to do: what the machine itself adds.
    qint64 idle();

private:
    const QElapsedTimer& m_clock;
    QTimer m_tick;
    qint64 m_longest = 0;
    qint64 m_lastTick = 0;
};

// Sends count commands, send(i) each, one every intervalMs, until arrived() reaches count.
bool sendAtPace(int count, int intervalMs, const std::function<void(int)>& send, const std::function<int()>& arrived);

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
bool timeStroke(const QElapsedTimer& clock, StallMeter& stalls, int count, int perTick, const std::function<void(int)>& send,
                const std::function<int()>& arrived, const char* bench, const char* arrivedWord, StrokeTimes* times);

} // namespace BenchSupport
