#pragma once

#include <QJsonArray>
#include <QMutex>
#include <QString>

#include <deque>

namespace socketio {

// The received events on their way from the network thread to the client's thread, bounded in
// count and bytes so that a server sending faster than the client's thread takes them cannot make
// it hold more: past either limit, newly received events are refused (the caller drops them)
// until the client's thread has taken some. Order is kept; nothing is refused below the limits,
// and an event finding the queue empty is always taken. Used from both threads.
class EventQueue
{
public:
    // An event, or the server's acknowledgement of one this client sent (ackId set, no name).
    struct Event
    {
        QString nsp;
        QString name;
        QJsonArray args;
        qint64 bytes = 0; // what it counts against the byte limit
        qint64 ackId = -1;
    };

    enum class Push {
        Queued,
        QueuedFirst, // the queue was empty: the client's thread must be told
        Refused,
    };

    EventQueue(int maxEvents, qint64 maxBytes);

    // An acknowledgement (always) is taken whatever the limits: the client waits for it, and it
    // keeps its place among the events.
    Push push(Event&& event, bool always = false);
    // The oldest event; false when there is none.
    bool take(Event* event);
    bool isEmpty() const;
    int size() const;
    qint64 bytes() const;

    int maxEvents() const { return m_maxEvents; }
    qint64 maxBytes() const { return m_maxBytes; }

private:
    const int m_maxEvents;
    const qint64 m_maxBytes;
    mutable QMutex m_mutex;
    std::deque<Event> m_events;
    qint64 m_bytes = 0;
};

} // namespace socketio
