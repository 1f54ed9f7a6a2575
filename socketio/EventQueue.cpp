#include "socketio/EventQueue.h"

#include <QMutexLocker>

namespace socketio {

EventQueue::EventQueue(int maxEvents, qint64 maxBytes)
    : m_maxEvents(qMax(1, maxEvents))
    , m_maxBytes(qMax<qint64>(1, maxBytes))
{
}

EventQueue::Push EventQueue::push(Event&& event, bool always)
{
    QMutexLocker lock(&m_mutex);
    const bool first = m_events.empty();
    if (!first && !always && (int(m_events.size()) >= m_maxEvents || m_bytes + event.bytes > m_maxBytes))
        return Push::Refused;
    m_bytes += event.bytes;
    m_events.push_back(std::move(event));
    return first ? Push::QueuedFirst : Push::Queued;
}

bool EventQueue::take(Event* event)
{
    QMutexLocker lock(&m_mutex);
    if (m_events.empty())
        return false;
    *event = std::move(m_events.front());
    m_events.pop_front();
    m_bytes -= event->bytes;
    return true;
}

bool EventQueue::isEmpty() const
{
    QMutexLocker lock(&m_mutex);
    return m_events.empty();
}

int EventQueue::size() const
{
    QMutexLocker lock(&m_mutex);
    return int(m_events.size());
}

qint64 EventQueue::bytes() const
{
    QMutexLocker lock(&m_mutex);
    return m_bytes;
}

} // namespace socketio
