#include "whiteboard/items/ShapeSynchronizer.h"

#include "app/WorkerExecutor.h"
#include "app/WorkerExecutorPool.h"
#include "whiteboard/items/IShape.h"

#include <QThread>

#include <algorithm>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace ShapeSynchronizer {

void synchronizeAll(const QList<IShape*>& items, int workers)
{
    auto tasks = std::make_shared<std::vector<std::function<void()>>>();
    tasks->reserve(items.size());
    for (IShape* item : items) {
        if (std::function<void()> task = item->prepareSynchronize())
            tasks->push_back(std::move(task));
    }
    if (tasks->empty())
        return;
    const int count = std::clamp(workers > 0 ? workers : QThread::idealThreadCount(), 1, int(tasks->size()));

    struct Latch
    {
        std::mutex mutex;
        std::condition_variable done;
        int remaining = 0;
    };
    auto latch = std::make_shared<Latch>();
    latch->remaining = count;
    std::vector<WorkerExecutor*> borrowed;
    for (int w = 0; w < count; ++w) {
        WorkerExecutor* executor = WorkerExecutorPool::instance().acquire();
        borrowed.push_back(executor);
        // Every worker takes every count-th task: pen strokes and small shapes mix evenly.
        executor->post([tasks, latch, w, count] {
            for (std::size_t i = std::size_t(w); i < tasks->size(); i += std::size_t(count))
                (*tasks)[i]();
            std::lock_guard<std::mutex> lock(latch->mutex);
            if (--latch->remaining == 0)
                latch->done.notify_all();
        });
    }
    {
        std::unique_lock<std::mutex> lock(latch->mutex);
        latch->done.wait(lock, [&] { return latch->remaining == 0; });
    }
    for (WorkerExecutor* executor : borrowed)
        WorkerExecutorPool::instance().release(executor);
    for (IShape* item : items)
        item->update();
}

} // namespace ShapeSynchronizer
