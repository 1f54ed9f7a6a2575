/*
 * Checks the worker pool and its workers: who gets which worker, and how posted tasks run, are
 * dropped or fail. A borrower acquires a worker, posts tasks to it and releases it again. Apart
 * from the first test, which builds its own pool, the tests borrow from the process-wide instance
 * and give back what they took, since later tests draw on it too. Tasks capture locals by
 * reference, so a test has to wait for them through promises or clear() before it returns.
 */
#include "app/WorkerExecutor.h"
#include "app/WorkerExecutorPool.h"
#include "tests/common/TestEnvironment.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QTest>

#include <atomic>
#include <chrono>
#include <future>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

using namespace std::chrono_literals;

class TestWorkerExecutor : public QObject
{
    Q_OBJECT

private slots:
    // A new pool, as the process-wide one is at its first use.
    void poolHandsOutWorkersInOrder()
    {
        WorkerExecutorPool pool;
        QCOMPARE(pool.idleCount(), 5);
        std::vector<WorkerExecutor*> lent;
        for (int i = 0; i < 5; ++i)
            lent.push_back(pool.acquire());
        QCOMPARE(pool.idleCount(), 0);
        // With no idle worker left the pool makes another one; it neither waits nor returns null.
        WorkerExecutor* sixth = pool.acquire();
        QVERIFY(sixth);
        for (WorkerExecutor* worker : lent)
            QVERIFY(worker != sixth);

        // Released A then B: A comes back first.
        pool.release(lent[2]);
        pool.release(lent[0]);
        // First in, first out: a pool that reused the latest release would hand back lent[0] here.
        QCOMPARE(pool.acquire(), lent[2]);
        QCOMPARE(pool.acquire(), lent[0]);

        // Workers already idle come back before those released later.
        pool.release(lent[1]);
        pool.release(sixth);
        pool.release(lent[3]);
        QCOMPARE(pool.acquire(), lent[1]);
        QCOMPARE(pool.acquire(), sixth);
        QCOMPARE(pool.acquire(), lent[3]);

        // A null release is ignored. If it were queued, the idle count would be 1 and a later
        // borrower would get null.
        pool.release(nullptr);
        QCOMPARE(pool.idleCount(), 0);
        for (WorkerExecutor* worker : { lent[0], lent[1], lent[2], lent[3], lent[4], sixth })
            pool.release(worker);
        QCOMPARE(pool.idleCount(), 6);
    }

    void tasksRunInOrderOnOneThread()
    {
        WorkerExecutor* worker = WorkerExecutorPool::instance().acquire();
        std::mutex mutex;
        std::vector<int> order;
        std::vector<std::thread::id> threads;
        std::atomic<int> running { 0 };
        std::atomic<bool> overlapped { false };
        std::promise<void> done;
        for (int i = 1; i <= 50; ++i) {
            // i is captured by value because the loop has moved on by the time the task runs.
            worker->post([&, i] {
                // fetch_add returns the count before this task, so anything but 0 means another
                // task is still inside. The short sleep gives an overlap time to show.
                if (running.fetch_add(1) != 0)
                    overlapped = true;
                std::this_thread::sleep_for(100us);
                {
                    // Needed in case the tasks do run on several threads, which is what the test
                    // is there to find out.
                    std::lock_guard<std::mutex> lock(mutex);
                    order.push_back(i);
                    threads.push_back(std::this_thread::get_id());
                }
                running.fetch_sub(1);
                if (i == 50)
                    done.set_value();
            });
        }
        QVERIFY(done.get_future().wait_for(5s) == std::future_status::ready);
        QVERIFY(!overlapped);
        for (int i = 0; i < 50; ++i)
            QCOMPARE(order[size_t(i)], i + 1);
        for (const auto& id : threads)
            QVERIFY(id == threads.front());
        QVERIFY(threads.front() != std::this_thread::get_id());
        WorkerExecutorPool::instance().release(worker);
    }

    void releasedWhileBusyServesTheNextBorrower()
    {
        WorkerExecutorPool& pool = WorkerExecutorPool::instance();
        WorkerExecutor* worker = pool.acquire();
        std::promise<void> started;
        std::promise<void> finish;
        std::atomic<bool> firstDone { false };
        worker->post([&] {
            started.set_value();
            finish.get_future().wait();
            firstDone = true;
        });
        started.get_future().wait();
        pool.release(worker);

        // The released worker is handed out again at once (it is the last idle one).
        std::vector<WorkerExecutor*> others;
        WorkerExecutor* again = nullptr;
        // The released worker queues behind those already idle, so the others are borrowed until
        // it comes round, and are kept to be given back.
        while ((again = pool.acquire()) != worker)
            others.push_back(again);
        std::promise<bool> second;
        again->post([&] { second.set_value(firstDone.load()); });
        // The first task is let go only after the second has been posted. The second then reads
        // firstDone as true only if it waited its turn, although the worker changed hands in
        // between.
        finish.set_value();
        auto result = second.get_future();
        QVERIFY(result.wait_for(5s) == std::future_status::ready);
        QVERIFY(result.get());
        for (WorkerExecutor* other : others)
            pool.release(other);
        pool.release(again);
    }

    void clearDropsPendingAndWaitsForTheRunningTask()
    {
        WorkerExecutor* worker = WorkerExecutorPool::instance().acquire();
        std::promise<void> started;
        std::atomic<bool> runningDone { false };
        std::atomic<int> pendingRan { 0 };
        worker->post([&] {
            started.set_value();
            std::this_thread::sleep_for(200ms);
            runningDone = true;
        });
        for (int i = 0; i < 10; ++i)
            worker->post([&] { ++pendingRan; });
        // Without this wait clear() could find the first task still pending and drop it, and
        // runningDone would stay false.
        started.get_future().wait();
        worker->clear();
        // Once clear returns nothing of the borrower runs any more.
        QVERIFY(runningDone);
        // Leaves time for a task that was not dropped to run and be counted.
        std::this_thread::sleep_for(50ms);
        QCOMPARE(pendingRan.load(), 0);

        // The worker goes on with new work.
        std::promise<void> after;
        worker->post([&] { after.set_value(); });
        QVERIFY(after.get_future().wait_for(5s) == std::future_status::ready);
        WorkerExecutorPool::instance().release(worker);
    }

    void clearFromATaskDoesNotWaitForItself()
    {
        WorkerExecutor* worker = WorkerExecutorPool::instance().acquire();
        std::promise<void> done;
        std::atomic<int> pendingRan { 0 };
        worker->post([&] {
            // The running task is the caller itself, so a clear() that waited for it here would
            // never return.
            worker->clear();
            done.set_value();
        });
        QVERIFY(done.get_future().wait_for(5s) == std::future_status::ready);
        // The worker goes on with work posted afterwards.
        std::promise<void> ran;
        worker->post([&] {
            ++pendingRan;
            ran.set_value();
        });
        QVERIFY(ran.get_future().wait_for(5s) == std::future_status::ready);
        // ran is set before the task has returned; clear() waits for its end, so it no longer uses
        // the locals.
        worker->clear();
        QCOMPARE(pendingRan.load(), 1);
        WorkerExecutorPool::instance().release(worker);
    }

    void throwingTaskIsLoggedAndWorkerGoesOn()
    {
        WorkerExecutor* worker = WorkerExecutorPool::instance().acquire();
        // Both messages must be announced before the tasks are posted; an announced message that
        // does not come fails the test.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("\\[ WARN \\] \\S+ A worker task failed: disk on fire$"));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("\\[ WARN \\] \\S+ A worker task failed with an unknown exception$"));
        std::promise<void> done;
        worker->post([] { throw std::runtime_error("disk on fire"); });
        worker->post([] { throw 42; });
        // Runs only if the worker's thread has survived both exceptions, the second of which is
        // not a std::exception.
        worker->post([&] { done.set_value(); });
        QVERIFY(done.get_future().wait_for(5s) == std::future_status::ready);
        worker->clear();
        WorkerExecutorPool::instance().release(worker);
    }
};

TESSARY_TEST_MAIN(TestWorkerExecutor, QCoreApplication)
#include "tst_workerexecutor.moc"
