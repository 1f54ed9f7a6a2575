/*
 * Turns a count of attempts into a capped, doubling wait with a random spread.
 */
#include "socketio/Backoff.h"

#include <QtGlobal>

#include <algorithm>
#include <limits>

namespace socketio {

Backoff::Backoff(int firstDelayMs, int maxDelayMs, double jitter)
    : Backoff(firstDelayMs, maxDelayMs, jitter, QRandomGenerator::global()->generate())
{
}

Backoff::Backoff(int firstDelayMs, int maxDelayMs, double jitter, quint32 seed)
    : m_firstDelayMs(qMax(1, firstDelayMs))
    , m_maxDelayMs(qMax(m_firstDelayMs, maxDelayMs))
    , m_jitter(qBound(0.0, jitter, 1.0))
    , m_random(seed)
{
}

int Backoff::nominalDelay(int attempt) const
{
    qint64 delay = m_firstDelayMs;
    // Stopping at the cap avoids overflow at high counts: with 1000 and 5000, attempt 4 reaches
    // 8000 and returns 5000.
    for (int i = 1; i < attempt && delay < m_maxDelayMs; ++i)
        delay *= 2;
    return int(std::min<qint64>(delay, m_maxDelayMs));
}

int Backoff::next()
{
    // The count stops at the int maximum instead of overflowing.
    if (m_attempts < std::numeric_limits<int>::max())
        ++m_attempts;
    const double nominal = nominalDelay(m_attempts);
    // With jitter 0.5 and nominal 2000, the wait falls between 1000 and 3000.
    const double spread = (m_random.generateDouble() * 2.0 - 1.0) * m_jitter * nominal;
    const double delay = std::min<double>(nominal + spread, m_maxDelayMs);
    return std::max(1, int(delay));
}

} // namespace socketio
