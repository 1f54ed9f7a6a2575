#include "app/Countdown.h"

#include "app/ManualClock.h"

Countdown::Countdown(QObject* parent)
    : QObject(parent)
{
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, [this] { _expire(m_generation); });
}

void Countdown::setClock(ManualClock* clock)
{
    stop();
    m_clock = clock;
}

void Countdown::start(int ms)
{
    stop();
    m_active = true;
    m_interval = ms;
    if (!m_clock) {
        m_timer.start(ms);
        return;
    }
    const quint64 generation = m_generation;
    ManualClock::after(m_clock, ms, this, [this, generation] { _expire(generation); });
}

void Countdown::stop()
{
    ++m_generation;
    m_active = false;
    m_timer.stop();
}

void Countdown::_expire(quint64 generation)
{
    if (!m_active || generation != m_generation)
        return;
    m_active = false;
    emit expired();
}
