#include "whiteboard/items/ShapeSynchronizer.h"

#include "app/WorkerExecutor.h"
#include "app/WorkerExecutorPool.h"
#include "whiteboard/items/IShape.h"

#include <QMetaObject>
#include <QPointer>
#include <QThread>

#include <algorithm>
#include <atomic>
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

void synchronizeAllLater(const QList<IShape*>& items, QObject* context, std::function<void()> done, int workers)
{
    auto tasks = std::make_shared<std::vector<std::function<void()>>>();
    tasks->reserve(items.size());
    QList<QPointer<IShape>> synchronized;
    for (IShape* item : items) {
        if (std::function<void()> task = item->prepareSynchronize()) {
            tasks->push_back(std::move(task));
            synchronized.append(item);
        }
    }
    // Runs on the GUI thread once every painter is done.
    const QPointer<QObject> receiver(context);
    auto finish = [synchronized, receiver, done = std::move(done)] {
        for (const QPointer<IShape>& item : synchronized)
            if (item)
                item->update();
        if (receiver && done)
            done();
    };
    // The relay lives on the GUI thread and brings the end back there; it goes with it.
    auto* relay = new QObject;
    const auto finishOnRelay = [relay, finish] {
        QMetaObject::invokeMethod(
            relay,
            [relay, finish] {
                relay->deleteLater();
                finish();
            },
            Qt::QueuedConnection);
    };
    if (tasks->empty()) {
        finishOnRelay();
        return;
    }
    const int count = std::clamp(workers > 0 ? workers : QThread::idealThreadCount(), 1, int(tasks->size()));
    auto remaining = std::make_shared<std::atomic<int>>(count);
    for (int w = 0; w < count; ++w) {
        WorkerExecutorPool* pool = &WorkerExecutorPool::instance();
        WorkerExecutor* executor = pool->acquire();
        executor->post([tasks, remaining, finishOnRelay, executor, pool, w, count] {
            for (std::size_t i = std::size_t(w); i < tasks->size(); i += std::size_t(count))
                (*tasks)[i]();
            if (--*remaining == 0)
                finishOnRelay();
            pool->release(executor);
        });
    }
}

} // namespace ShapeSynchronizer
