#pragma once

#include <mutex>
#include <vector>

class WorkerExecutor;

// A pool of idle workers: five at first, one more whenever all are lent out. Workers are never
// destroyed, so a pool going away leaves its workers idle for good.
class WorkerExecutorPool
{
public:
    // Process-wide: workers live as long as the process, and one pool for all borrowers keeps
    // their number as small as the busiest moment needs.
    static WorkerExecutorPool& instance();

    // A pool of its own (tests); the program shares instance().
    WorkerExecutorPool();

    // The worker idle longest, or a new one; never null.
    WorkerExecutor* acquire();
    // Puts a worker back at the end of the idle list; null is ignored.
    void release(WorkerExecutor* executor);

    int idleCount();

private:
    std::mutex m_mutex;
    std::vector<WorkerExecutor*> m_idle;
};
