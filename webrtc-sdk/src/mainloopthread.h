#pragma once

#include <functional>
#include <thread>

typedef struct _GMainContext GMainContext;
typedef struct _GMainLoop GMainLoop;

namespace kvrtc {

// The layer's GLib main loop on a thread of its own, with a context of its own: the media
// pipelines attach their bus watches and hand their callbacks here (webrtcbin calls back on its
// streaming threads). It works whatever the GUI thread's event dispatcher is.
class MainLoopThread
{
public:
    MainLoopThread();
    // Quits the loop and joins the thread; tasks not yet run are dropped.
    ~MainLoopThread();
    MainLoopThread(const MainLoopThread&) = delete;
    MainLoopThread& operator=(const MainLoopThread&) = delete;

    // For g_source_attach and gst_bus_create_watch.
    GMainContext* context() const { return m_context; }
    bool isCurrent() const;

    // Runs the task on the loop's thread and returns when it has run (at once when called there).
    void invoke(const std::function<void()>& task);
    // Queues the task for the loop's thread and returns at once.
    void post(std::function<void()> task);

private:
    GMainContext* m_context;
    GMainLoop* m_loop;
    std::thread m_thread;
};

} // namespace kvrtc
