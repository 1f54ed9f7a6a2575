#include "webrtc-sdk/src/workerexecutor.h"

#include <QDebug>

namespace kvrtc {

WorkerExecutor* WorkerExecutor::create(bool joinOnRelease)
{
    return new WorkerExecutor(joinOnRelease);
}

WorkerExecutor::WorkerExecutor(bool joinOnRelease)
    : m_joinOnRelease(joinOnRelease)
{
    // The thread id is known before anyone can post: the constructor's lock publishes it.
    std::lock_guard<std::mutex> lock(m_mutex);
    m_thread = std::thread([this] { run(); });
    m_threadId = m_thread.get_id();
}

WorkerExecutor::~WorkerExecutor()
{
    if (m_thread.joinable())
        m_thread.join();
}

void WorkerExecutor::release(WorkerExecutor* executor)
{
    if (!executor)
        return;
    const bool join = executor->m_joinOnRelease;
    executor->stop();
    if (join)
        delete executor;
}

void WorkerExecutor::post(Task task)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_tasks.push_back(std::move(task));
    }
    m_condition.notify_one();
}

void WorkerExecutor::stop()
{
    // A detaching executor frees itself when its thread ends; nobody joins it.
    if (!m_joinOnRelease)
        m_thread.detach();
    // Woken under the lock: a detaching executor may delete itself as soon as the lock is free.
    std::lock_guard<std::mutex> lock(m_mutex);
    m_running = false;
    m_condition.notify_one();
}

void WorkerExecutor::clear()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_tasks.clear();
    }
    m_condition.notify_one();
}

void WorkerExecutor::run()
{
    {
        // Waits until the constructor has stored the thread.
        std::lock_guard<std::mutex> lock(m_mutex);
    }
    for (;;) {
        Task task;
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_condition.wait(lock, [this] { return !m_running || !m_tasks.empty(); });
            if (m_tasks.empty())
                break;
            task = std::move(m_tasks.front());
            m_tasks.pop_front();
        }
        task();
    }
    // Stopped with an empty queue: the loop above has run every task queued before the stop.
    qDebug().noquote() << "void kvrtc::WorkerExecutor::run()"
                       << "Stopping Worker";
    if (!m_joinOnRelease)
        delete this;
}

} // namespace kvrtc
