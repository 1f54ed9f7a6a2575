#include "app/WorkerExecutor.h"

#include "app/Logging.h"

#include <atomic>
#include <exception>

namespace {

std::atomic<WorkerExecutor::ThreadStartHook> s_threadStartHook { nullptr };

} // namespace

void WorkerExecutor::setThreadStartHook(ThreadStartHook hook)
{
    s_threadStartHook.store(hook);
}

void WorkerExecutor::_runThreadStartHook()
{
    thread_local ThreadStartHook ran = nullptr;
    const ThreadStartHook hook = s_threadStartHook.load();
    if (hook && hook != ran) {
        ran = hook;
        hook();
    }
}

WorkerExecutor::WorkerExecutor()
    : m_thread(&WorkerExecutor::_run, this)
{
}

void WorkerExecutor::post(Task task)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_queue.push_back(std::move(task));
    }
    m_condition.notify_one();
}

void WorkerExecutor::clear()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    std::vector<Task>().swap(m_queue);
    if (isCurrentThread())
        return;
    m_idle.wait(lock, [this] { return !m_running; });
}

bool WorkerExecutor::isCurrentThread() const
{
    return std::this_thread::get_id() == m_thread.get_id();
}

void WorkerExecutor::_run()
{
    _runThreadStartHook();
    for (;;) {
        Task task;
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_condition.wait(lock, [this] { return !m_queue.empty(); });
            task = std::move(m_queue.front());
            m_queue.erase(m_queue.begin());
            m_running = true;
        }
        _runThreadStartHook();
        try {
            task();
        } catch (const std::exception& error) {
            LOG_WARN << "A worker task failed:" << error.what();
        } catch (...) {
            LOG_WARN << "A worker task failed with an unknown exception";
        }
        task = nullptr;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_running = false;
        }
        m_idle.notify_all();
    }
}
