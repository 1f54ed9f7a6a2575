#include "app/ProcessExit.h"

#include "app/WorkerExecutor.h"
#include "app/WorkerExecutorPool.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QThread>
#include <QtGlobal>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace ProcessExit {

namespace {

// How long the program may take to wind down once told to end. A build instrumented with
// AddressSanitizer runs two to three times slower, and its deadline is longer in proportion: it
// is there to show what the orderly end does, which a cut short end would hide.
#if defined(__SANITIZE_ADDRESS__)
constexpr unsigned long kExitDeadlineSeconds = 10;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr unsigned long kExitDeadlineSeconds = 10;
#else
constexpr unsigned long kExitDeadlineSeconds = 3;
#endif
#else
constexpr unsigned long kExitDeadlineSeconds = 3;
#endif

std::atomic_flag s_terminating = ATOMIC_FLAG_INIT;
std::atomic_flag s_exitScheduled = ATOMIC_FLAG_INIT;
// When the exit task ends the process, on the steady clock, in milliseconds; 0 until scheduled.
std::atomic<qint64> s_exitAtMs { 0 };

qint64 steadyMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
}
int s_signalSockets[2] = { -1, -1 };

void onTerminationSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(s_signalSockets[0], &byte, 1);
}

} // namespace

void scheduleExitTask()
{
    if (s_exitScheduled.test_and_set())
        return;
    s_exitAtMs = steadyMs() + qint64(kExitDeadlineSeconds) * 1000;
    WorkerExecutor* worker = WorkerExecutorPool::instance().acquire();
    worker->post([] {
        QThread::sleep(kExitDeadlineSeconds);
        terminateProcess();
    });
}

int remainingMs()
{
    const qint64 exitAt = s_exitAtMs;
    if (exitAt == 0)
        return -1;
    return int(std::max<qint64>(0, exitAt - steadyMs()));
}

void terminateProcess()
{
    if (s_terminating.test_and_set()) {
        for (;;)
            ::pause();
    }
    qInfo("Terminating process");
    ::_exit(0);
}

void quitOnTerminationSignals()
{
    if (s_signalSockets[0] >= 0)
        return;
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, s_signalSockets) != 0)
        return;
    ::fcntl(s_signalSockets[0], F_SETFL, O_NONBLOCK);

    auto* notifier = new QSocketNotifier(s_signalSockets[1], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [] {
        char buffer[16];
        [[maybe_unused]] const ssize_t n = ::read(s_signalSockets[1], buffer, sizeof(buffer));
        qInfo("Termination requested");
        // The countdown starts with the request: the event loop may take a while to wind down.
        scheduleExitTask();
        QCoreApplication::exit(0);
    });

    struct sigaction action {};
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signal : { SIGTERM, SIGINT, SIGHUP })
        ::sigaction(signal, &action, nullptr);
}

} // namespace ProcessExit
