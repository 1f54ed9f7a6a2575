#pragma once

#include <QObject>
#include <QTimer>

class ManualClock;

// A single-shot time-out that can be started again and stopped: on real time, or on a
// ManualClock when one is given (before it is started). Each start replaces the one before;
// expired comes once per start that is neither stopped nor replaced first.
class Countdown : public QObject
{
    Q_OBJECT

public:
    explicit Countdown(QObject* parent = nullptr);

    void setClock(ManualClock* clock);
    void start(int ms);
    void stop();
    bool isActive() const { return m_active; }
    // The length of the last start.
    int interval() const { return m_interval; }

signals:
    void expired();

private:
    void _expire(quint64 generation);

    ManualClock* m_clock = nullptr;
    QTimer m_timer;
    bool m_active = false;
    int m_interval = 0;
    // Tells a start's own expiry from that of one it replaced.
    quint64 m_generation = 0;
};
