// A program that crashes as it is told, for the crash handler's tests: a real process whose
// dump and end the test looks at.
//
//   crash_child <dump folder> worker-overflow         stack overflow on a pool worker
//   crash_child <dump folder> early-worker-overflow   the same on a worker that started before
//                                                     the handler was installed
//   crash_child <dump folder> render-thread-overflow  stack overflow on the scene graph's render
//                                                     thread of a window
//
// It prints "main thread <id>" and "crashing thread <id>" (kernel thread ids) before it crashes.
#include "app/WorkerExecutor.h"
#include "app/WorkerExecutorPool.h"
#include "app/shell/GenericCrashHandler.h"
#include "app/shell/Startup.h"

#include <QGuiApplication>
#include <QQuickWindow>

#include <cstdio>
#include <cstring>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

volatile int s_depth = 0;

// Recursion that never ends: the handler must run on a stack of its own. Small frames, so that
// the stack pointer itself runs into the guard page below a thread's stack instead of leaping
// over it (a leap lands in other memory, where the signal could still be delivered).
int overflowStack(int n)
{
    volatile char frame[64];
    frame[0] = char(n);
    s_depth = n;
    return s_depth >= 0 ? overflowStack(n + 1) + frame[0] : 0;
}

long threadId()
{
    return long(::syscall(SYS_gettid));
}

void overflowHere()
{
    std::printf("crashing thread %ld\n", threadId());
    std::fflush(stdout);
    overflowStack(0);
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc != 3)
        return 2;
    const QString folder = QString::fromLocal8Bit(argv[1]);
    const char* how = argv[2];
    std::printf("main thread %ld\n", threadId());
    std::fflush(stdout);

    if (std::strcmp(how, "worker-overflow") == 0 || std::strcmp(how, "early-worker-overflow") == 0) {
        const bool early = std::strcmp(how, "early-worker-overflow") == 0;
        WorkerExecutorPool pool;
        WorkerExecutor* worker = nullptr;
        if (early)
            worker = pool.acquire();
        GenericCrashManager::GenericCrashHandler::instance()->init(folder);
        if (!early)
            worker = pool.acquire();
        worker->post(&overflowHere);
        for (;;)
            ::pause();
    }

    if (std::strcmp(how, "render-thread-overflow") == 0) {
        qputenv("QSG_RENDER_LOOP", "threaded");
        QGuiApplication app(argc, argv);
        GenericCrashManager::GenericCrashHandler::instance()->init(folder);
        QQuickWindow window;
        Startup::prepareRenderThread(&window);
        QObject::connect(&window, &QQuickWindow::beforeRendering, &window, &overflowHere, Qt::DirectConnection);
        window.resize(64, 64);
        window.show();
        return app.exec();
    }
    return 2;
}
