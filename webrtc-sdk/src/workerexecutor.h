#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace kvrtc {

// The RTC layer's own executor: one thread that runs posted tasks one at a time, in posting order,
// outside its lock (so a task may post to its own executor). Stopping lets the queued tasks run
// before the thread ends.
//
// Lifetime: a joining executor (joinOnRelease true) is stopped, joined and deleted by release().
// A detaching one is detached by stop() and deletes itself when its thread ends, so it may be
// released from one of its own tasks. Nothing may be posted once stop() has been called.
class WorkerExecutor
{
public:
    using Task = std::function<void()>;

    static WorkerExecutor* create(bool joinOnRelease);
    static void release(WorkerExecutor* executor);

    // An empty task is a programming error: it throws std::bad_function_call when its turn comes.
    void post(Task task);
    void stop();
    // Drops every queued task without running it.
    void clear();

    bool isCurrentThread() const { return std::this_thread::get_id() == m_threadId; }

    WorkerExecutor(const WorkerExecutor&) = delete;
    WorkerExecutor& operator=(const WorkerExecutor&) = delete;

private:
    explicit WorkerExecutor(bool joinOnRelease);
    ~WorkerExecutor();
    void run();

    bool m_running = true;
    std::thread m_thread;
    std::thread::id m_threadId;
    std::deque<Task> m_tasks;
    std::condition_variable m_condition;
    std::mutex m_mutex;
    const bool m_joinOnRelease;
};

} // namespace kvrtc
