#pragma once

#include <QString>
#include <QUrl>

#include <atomic>
#include <condition_variable>
#include <mutex>

// What an exporter and the pool thread doing its work share: the state, which cancel and the
// time-out change and the work reads at each step, and the end of the work, which the exporter
// waits for before it goes away.
struct ExportRun
{
    enum State { Idle = 0, Running = 1, Finished = 2, Failed = 3, Canceled = 4 };

    std::atomic<int> state { Running };

    // Running becomes to; false when the run had left Running already.
    bool leaveRunning(int to)
    {
        int expected = Running;
        return state.compare_exchange_strong(expected, to);
    }

    void markDone()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_done = true;
        m_condition.notify_all();
    }

    void waitDone()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_condition.wait(lock, [this] { return m_done; });
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_condition;
    bool m_done = false;
};

// The file an export writes: the local file of url with suffix added unless it ends with it in
// lower or upper case; empty for an address that names no local file.
QString exportTargetPath(const QUrl& url, const QString& lowerSuffix);
