#pragma once

#include <QObject>
#include <QPointer>

#include <functional>
#include <map>

// A clock that moves only when told to. The time-outs given one (Countdown, after) fall due as
// the clock passes their deadline, in the order of their deadlines; without one they run on real
// time. The tests and the headless test hub use it to reach a 10 or 20 second time-out at once.
// GUI thread only.
class ManualClock : public QObject
{
    Q_OBJECT

public:
    explicit ManualClock(QObject* parent = nullptr);

    // Milliseconds since the clock was made.
    qint64 now() const { return m_now; }
    // Moves the clock on and runs every action that falls due meanwhile, each at its deadline
    // (actions added by them included).
    void advance(qint64 ms);
    // Actions waiting for their deadline, their context still alive.
    int pendingCount() const;

    // Runs the action once ms have passed on the clock, or on real time without one; never once
    // the context is gone.
    static void after(ManualClock* clock, int ms, QObject* context, std::function<void()> action);

private:
    struct Entry
    {
        QPointer<QObject> context;
        std::function<void()> action;
    };

    qint64 m_now = 0;
    // By deadline, then by the order given.
    std::multimap<qint64, Entry> m_entries;
};
