#include "app/WorkerExecutorPool.h"

#include "app/WorkerExecutor.h"

WorkerExecutorPool& WorkerExecutorPool::instance()
{
    static WorkerExecutorPool pool;
    return pool;
}

WorkerExecutorPool::WorkerExecutorPool()
{
    for (int i = 0; i < 5; ++i)
        m_idle.push_back(new WorkerExecutor);
}

WorkerExecutor* WorkerExecutorPool::acquire()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_idle.empty()) {
            WorkerExecutor* executor = m_idle.front();
            m_idle.erase(m_idle.begin());
            return executor;
        }
    }
    return new WorkerExecutor;
}

void WorkerExecutorPool::release(WorkerExecutor* executor)
{
    if (!executor)
        return;
    std::lock_guard<std::mutex> lock(m_mutex);
    m_idle.push_back(executor);
}

int WorkerExecutorPool::idleCount()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return int(m_idle.size());
}
