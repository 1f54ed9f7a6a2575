#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

// One worker thread that runs the tasks posted to it one at a time, in the order they were
// posted. A worker lives until the process ends; the pool lends workers out.
class WorkerExecutor
{
public:
    using Task = std::function<void()>;

    WorkerExecutor();
    // Workers are never destroyed: their threads run until the process ends.
    ~WorkerExecutor() = delete;
    WorkerExecutor(const WorkerExecutor&) = delete;
    WorkerExecutor& operator=(const WorkerExecutor&) = delete;

    void post(Task task);

    // Drops every task that has not started and, unless called from this worker's own thread,
    // waits for the task that is running. A borrower calls it before it releases the worker or
    // goes away, so that none of its tasks runs on after it.
    void clear();

    bool isCurrentThread() const;

    // A function each worker thread runs once before its first task, and a worker that started
    // before it was set runs before its next task: the shell gives every worker what its crash
    // handler needs there. Set once, early; null removes it.
    using ThreadStartHook = void (*)();
    static void setThreadStartHook(ThreadStartHook hook);

private:
    void _run();
    static void _runThreadStartHook();

    std::vector<Task> m_queue;
    std::condition_variable m_condition;
    std::condition_variable m_idle;
    std::mutex m_mutex;
    bool m_running = false;
    std::thread m_thread;
};
