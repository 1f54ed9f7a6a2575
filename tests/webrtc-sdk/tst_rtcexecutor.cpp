#include "webrtc-sdk/src/workerexecutor.h"

#include <QTest>

#include <atomic>
#include <condition_variable>
#include <future>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

using kvrtc::WorkerExecutor;

// The RTC layer's executor. Also built and run under AddressSanitizer (run-executor-asan): the
// detaching executor frees itself on its own thread, which only the sanitizer sees go wrong.
class TestRtcExecutor : public QObject
{
    Q_OBJECT

private:
    // Holds the executor's thread until released, so that tasks queue up behind it.
    struct Gate
    {
        std::mutex mutex;
        std::condition_variable condition;
        bool open = false;
        void wait()
        {
            std::unique_lock<std::mutex> lock(mutex);
            condition.wait(lock, [this] { return open; });
        }
        void release()
        {
            std::lock_guard<std::mutex> lock(mutex);
            open = true;
            condition.notify_all();
        }
    };

private slots:
    void tasksRunInOrderOnOneThread()
    {
        WorkerExecutor* executor = WorkerExecutor::create(true);
        std::vector<int> order;
        std::vector<std::thread::id> threads;
        for (int i = 0; i < 100; ++i)
            executor->post([&, i] {
                order.push_back(i);
                threads.push_back(std::this_thread::get_id());
            });
        WorkerExecutor::release(executor);
        QCOMPARE(int(order.size()), 100);
        for (int i = 0; i < 100; ++i)
            QCOMPARE(order[size_t(i)], i);
        for (const std::thread::id& id : threads) {
            QCOMPARE(id, threads.front());
            QVERIFY(id != std::this_thread::get_id());
        }
    }

    // A task posted from a running task runs after it, and after what was queued before.
    void postingFromATaskRunsAfterIt()
    {
        WorkerExecutor* executor = WorkerExecutor::create(true);
        Gate gate;
        std::vector<std::string> order;
        executor->post([&] {
            gate.wait();
            order.push_back("first");
            executor->post([&] { order.push_back("posted by first"); });
            order.push_back("first ends");
        });
        executor->post([&] { order.push_back("second"); });
        gate.release();
        WorkerExecutor::release(executor);
        const std::vector<std::string> expected { "first", "first ends", "second", "posted by first" };
        QCOMPARE(order, expected);
    }

    // Stopping with tasks queued runs them all; a joining release returns only after they ran.
    void stopDrainsTheQueue_data()
    {
        QTest::addColumn<int>("queued");
        QTest::newRow("three tasks") << 3;
        QTest::newRow("a thousand tasks") << 1000;
    }
    void stopDrainsTheQueue()
    {
        QFETCH(int, queued);
        WorkerExecutor* executor = WorkerExecutor::create(true);
        Gate gate;
        std::atomic<int> ran { 0 };
        executor->post([&] { gate.wait(); });
        for (int i = 0; i < queued; ++i)
            executor->post([&] { ++ran; });
        std::thread releaser([&] { WorkerExecutor::release(executor); });
        // The release cannot end while the gate holds the first task.
        gate.release();
        releaser.join();
        QCOMPARE(ran.load(), queued);
    }

    void clearDropsQueuedTasks()
    {
        WorkerExecutor* executor = WorkerExecutor::create(true);
        Gate gate;
        std::atomic<int> ran { 0 };
        executor->post([&] { gate.wait(); });
        for (int i = 0; i < 10; ++i)
            executor->post([&] { ++ran; });
        executor->clear();
        executor->post([&] { ran += 100; });
        gate.release();
        WorkerExecutor::release(executor);
        QCOMPARE(ran.load(), 100);
    }

    // A detaching executor released from one of its own tasks finishes that task, runs what is
    // queued and frees itself on its own thread.
    void detachingExecutorReleasedFromItsOwnTask()
    {
        WorkerExecutor* executor = WorkerExecutor::create(false);
        std::promise<void> done;
        std::vector<std::string> order;
        executor->post([&] {
            WorkerExecutor::release(executor);
            order.push_back("releasing task ends");
        });
        executor->post([&] {
            order.push_back("queued task");
            // The last touch of the executor's memory is after this task; the sanitizer reports
            // any use after the executor deleted itself.
        });
        executor->post([&] { done.set_value(); });
        QVERIFY(done.get_future().wait_for(std::chrono::seconds(10)) == std::future_status::ready);
        const std::vector<std::string> expected { "releasing task ends", "queued task" };
        QCOMPARE(order, expected);
    }

    // Many detaching executors stopped from outside while busy: each frees itself exactly once.
    void detachingExecutorsStoppedFromOutside()
    {
        std::atomic<int> ran { 0 };
        for (int i = 0; i < 50; ++i) {
            WorkerExecutor* executor = WorkerExecutor::create(false);
            for (int j = 0; j < 20; ++j)
                executor->post([&] { ++ran; });
            WorkerExecutor::release(executor);
        }
        QTRY_COMPARE_WITH_TIMEOUT(ran.load(), 1000, 10000);
    }

    // Idle detaching executors released from outside: each thread wakes, frees its executor and
    // ends while the releasing thread may still be inside release(). Only these executors' ends are
    // counted, by their threads: the executors of the tests before end on their own threads, and
    // so does another executor ended here once these are counted; each logs the same line.
    void idleDetachingExecutorsReleasedFromOutside()
    {
        static std::mutex mutex;
        static std::set<std::thread::id> ours;
        static int stopped = 0;
        static int othersStopped = 0;
        const auto counted = [](const int& count) {
            std::lock_guard<std::mutex> lock(mutex);
            return count;
        };
        ours.clear();
        stopped = 0;
        othersStopped = 0;
        const QtMessageHandler previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& text) {
            if (!text.contains("Stopping Worker"))
                return;
            std::lock_guard<std::mutex> lock(mutex);
            ++(ours.count(std::this_thread::get_id()) ? stopped : othersStopped);
        });
        WorkerExecutor* other = WorkerExecutor::create(false);
        Gate otherGate;
        other->post([&] { otherGate.wait(); });
        WorkerExecutor::release(other);
        for (int i = 0; i < 200; ++i) {
            WorkerExecutor* executor = WorkerExecutor::create(false);
            // Its thread is known by the first task it runs; then it waits, idle, for its release.
            const auto idle = std::make_shared<std::promise<void>>();
            executor->post([idle] {
                {
                    std::lock_guard<std::mutex> lock(mutex);
                    ours.insert(std::this_thread::get_id());
                }
                idle->set_value();
            });
            idle->get_future().wait();
            WorkerExecutor::release(executor);
        }
        QTRY_COMPARE_WITH_TIMEOUT(counted(stopped), 200, 10000);
        otherGate.release();
        QTRY_VERIFY_WITH_TIMEOUT(counted(othersStopped) >= 1, 10000);
        QCOMPARE(counted(stopped), 200);
        qInstallMessageHandler(previous);
    }

    void releaseIgnoresNull()
    {
        WorkerExecutor::release(nullptr);
    }

    // Posting from many threads at once loses nothing.
    void postingFromManyThreads()
    {
        WorkerExecutor* executor = WorkerExecutor::create(true);
        std::atomic<int> ran { 0 };
        std::vector<std::thread> posters;
        for (int t = 0; t < 8; ++t)
            posters.emplace_back([&] {
                for (int i = 0; i < 500; ++i)
                    executor->post([&] { ++ran; });
            });
        for (std::thread& poster : posters)
            poster.join();
        WorkerExecutor::release(executor);
        QCOMPARE(ran.load(), 4000);
    }
};

QTEST_GUILESS_MAIN(TestRtcExecutor)
#include "tst_rtcexecutor.moc"
