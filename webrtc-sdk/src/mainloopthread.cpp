/*
 * Runs a GLib main loop on a thread of its own and passes it tasks as one-shot sources. The
 * constructor returns once the loop iterates; post() queues a task, and invoke() also waits for it
 * to finish.
 */
#include "webrtc-sdk/src/mainloopthread.h"

#include <glib.h>

#include <condition_variable>
#include <mutex>

namespace kvrtc {

namespace {

// Removing the source after one run also triggers deleteTask, which frees the heap copy of the
// task.
gboolean runTask(gpointer data)
{
    (*static_cast<std::function<void()>*>(data))();
    return G_SOURCE_REMOVE;
}

void deleteTask(gpointer data)
{
    delete static_cast<std::function<void()>*>(data);
}

} // namespace

MainLoopThread::MainLoopThread()
    : m_context(g_main_context_new())
    , m_loop(g_main_loop_new(m_context, FALSE))
{
    std::mutex mutex;
    std::condition_variable started;
    bool running = false;
    m_thread = std::thread([&] {
        // GLib objects that look up the thread's default context now find this one.
        g_main_context_push_thread_default(m_context);
        // Tells the constructor once the loop iterates, so that invoke() never waits on a loop
        // that has not started.
        GSource* ready = g_idle_source_new();
        auto signal = new std::function<void()>([&] {
            std::lock_guard<std::mutex> lock(mutex);
            running = true;
            started.notify_one();
        });
        g_source_set_callback(ready, runTask, signal, deleteTask);
        g_source_attach(ready, m_context);
        g_source_unref(ready);
        g_main_loop_run(m_loop);
        g_main_context_pop_thread_default(m_context);
    });
    std::unique_lock<std::mutex> lock(mutex);
    started.wait(lock, [&] { return running; });
}

MainLoopThread::~MainLoopThread()
{
    g_main_loop_quit(m_loop);
    // Joined before the unrefs, as the thread uses loop and context until it ends.
    if (m_thread.joinable())
        m_thread.join();
    g_main_loop_unref(m_loop);
    g_main_context_unref(m_context);
}

bool MainLoopThread::isCurrent() const
{
    return std::this_thread::get_id() == m_thread.get_id();
}

void MainLoopThread::post(std::function<void()> task)
{
    // Always through the loop, never run on the caller's thread as g_main_context_invoke may.
    GSource* source = g_idle_source_new();
    // Idle sources start at a lower priority and would yield to the loop's other work.
    g_source_set_priority(source, G_PRIORITY_DEFAULT);
    g_source_set_callback(source, runTask, new std::function<void()>(std::move(task)), deleteTask);
    g_source_attach(source, m_context);
    g_source_unref(source);
}

void MainLoopThread::invoke(const std::function<void()>& task)
{
    // Waiting here on the loop's own thread would block the very loop that has to run the task.
    if (isCurrent()) {
        task();
        return;
    }
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
    post([&] {
        task();
        // Notifying under the lock keeps the waiter from returning and destroying the mutex and
        // condition while they are in use.
        std::lock_guard<std::mutex> lock(mutex);
        finished = true;
        done.notify_one();
    });
    std::unique_lock<std::mutex> lock(mutex);
    done.wait(lock, [&] { return finished; });
}

} // namespace kvrtc
