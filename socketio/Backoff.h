#pragma once

#include <QRandomGenerator>

namespace socketio {

// The waits between reconnection attempts: doubling from the first delay up to the cap, each
// spread at random by ±jitter of itself (never beyond the cap), so that hubs cut off together
// do not all come back in the same instant.
class Backoff
{
public:
    Backoff(int firstDelayMs, int maxDelayMs, double jitter);
    // A fixed seed makes the waits repeatable in tests.
    Backoff(int firstDelayMs, int maxDelayMs, double jitter, quint32 seed);

    // The wait before the next attempt; each call counts one attempt.
    int next();
    void reset() { m_attempts = 0; }
    int attempts() const { return m_attempts; }

    // The wait of an attempt before the spread: firstDelay * 2^(attempt - 1), at most the cap.
    int nominalDelay(int attempt) const;

private:
    int m_firstDelayMs;
    int m_maxDelayMs;
    double m_jitter;
    int m_attempts = 0;
    QRandomGenerator m_random;
};

} // namespace socketio
