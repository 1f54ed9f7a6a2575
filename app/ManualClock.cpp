#include "app/ManualClock.h"

#include <QTimer>

ManualClock::ManualClock(QObject* parent)
    : QObject(parent)
{
}

void ManualClock::advance(qint64 ms)
{
    const qint64 target = m_now + qMax<qint64>(0, ms);
    while (!m_entries.empty() && m_entries.begin()->first <= target) {
        auto first = m_entries.begin();
        m_now = first->first;
        const Entry entry = first->second;
        m_entries.erase(first);
        if (entry.context)
            entry.action();
    }
    m_now = target;
}

int ManualClock::pendingCount() const
{
    int count = 0;
    for (const auto& entry : m_entries)
        count += entry.second.context ? 1 : 0;
    return count;
}

void ManualClock::after(ManualClock* clock, int ms, QObject* context, std::function<void()> action)
{
    if (!clock) {
        QTimer::singleShot(ms, Qt::PreciseTimer, context, std::move(action));
        return;
    }
    clock->m_entries.emplace(clock->m_now + qMax(0, ms), Entry { context, std::move(action) });
}
