#pragma once

#include <mutex>
#include <vector>

class WorkerExecutor;

// The process-wide pool of idle workers: five at first use, one more whenever all are lent out.
class WorkerExecutorPool
{
public:
    static WorkerExecutorPool& instance();

    // The worker idle longest, or a new one; never null.
    WorkerExecutor* acquire();
    // Puts a worker back at the end of the idle list; null is ignored.
    void release(WorkerExecutor* executor);

    int idleCount();

private:
    WorkerExecutorPool();

    std::mutex m_mutex;
    std::vector<WorkerExecutor*> m_idle;
};
