#include "app/shell/GenericCrashHandler.h"

#include "app/Logging.h"
#include "app/WorkerExecutor.h"

#include <QByteArray>
#include <QDebug>
#include <QFile>
#include <QUuid>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <execinfo.h>
#include <fcntl.h>
#include <pthread.h>
#include <sys/syscall.h>
#include <unistd.h>

// Trace lines name the source, the function and the line, without blanks between the parts.
#define CRASH_TRACE() \
    qDebug().nospace().noquote() << "app/GenericCrashHandler.cpp::" \
                                 << tessary::log::qualifiedName(Q_FUNC_INFO).constData() << "::" << __LINE__

namespace GenericCrashManager {

namespace {

const int kSignals[] = { SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT };

// Everything the signal handler touches is prepared before a crash: it may only use
// async-signal-safe calls, so no allocation, no Qt and no locks in there.
constexpr size_t kPathCapacity = 4096;
char s_dumpFile[kPathCapacity];
char s_dumpFolder[kPathCapacity];
std::atomic<bool> s_installed { false };
// The thread that writes the dump; 0 until a fatal signal arrives.
std::atomic<long> s_handlingThread { 0 };
struct sigaction s_previous[sizeof(kSignals) / sizeof(kSignals[0])];

// The alternate signal stack of one thread: a stack overflow leaves no stack to run the handler
// on, and each thread needs a stack of its own. Given up when the thread ends.
struct AlternateStack
{
    void* memory = nullptr;

    ~AlternateStack()
    {
        if (!memory)
            return;
        stack_t disable {};
        disable.ss_flags = SS_DISABLE;
        ::sigaltstack(&disable, nullptr);
        ::free(memory);
    }
};
thread_local AlternateStack t_alternateStack;

void writeText(int fd, const char* text)
{
    size_t left = std::strlen(text);
    while (left > 0) {
        const ssize_t n = ::write(fd, text, left);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        text += n;
        left -= size_t(n);
    }
}

// Formats an unsigned value without the C library's formatted output (not signal-safe).
void writeNumber(int fd, unsigned long long value, unsigned base)
{
    char buffer[32];
    size_t i = sizeof(buffer);
    buffer[--i] = '\0';
    do {
        const unsigned digit = unsigned(value % base);
        buffer[--i] = char(digit < 10 ? '0' + digit : 'a' + digit - 10);
        value /= base;
    } while (value != 0 && i > 0);
    if (base == 16)
        writeText(fd, "0x");
    writeText(fd, buffer + i);
}

const char* signalName(int signal)
{
    switch (signal) {
    case SIGSEGV: return "SIGSEGV";
    case SIGBUS: return "SIGBUS";
    case SIGILL: return "SIGILL";
    case SIGFPE: return "SIGFPE";
    case SIGABRT: return "SIGABRT";
    default: return "signal";
    }
}

void onFatalSignal(int signal, siginfo_t* info, void*)
{
    const long self = long(::syscall(SYS_gettid));
    long writer = 0;
    if (!s_handlingThread.compare_exchange_strong(writer, self) && writer != self) {
        // Another thread is writing the dump and then ends the process: dying now would cut the
        // dump short. Wait for it, but not forever, in case writing hangs.
        const timespec pause { 0, 100 * 1000 * 1000 };
        for (int i = 0; i < 100; ++i)
            ::nanosleep(&pause, nullptr);
    }
    // A fault while writing the dump in this thread goes straight to the default action.
    if (writer == 0) {
        const int fd = ::open(s_dumpFile, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0) {
            writeText(fd, "Tessary Workspace crash dump\nsignal: ");
            writeNumber(fd, unsigned(signal), 10);
            writeText(fd, " (");
            writeText(fd, signalName(signal));
            writeText(fd, ")\ncode: ");
            writeNumber(fd, info ? unsigned(info->si_code) : 0u, 10);
            writeText(fd, "\naddress: ");
            writeNumber(fd, info ? reinterpret_cast<unsigned long long>(info->si_addr) : 0ull, 16);
            writeText(fd, "\nprocess: ");
            writeNumber(fd, unsigned(::getpid()), 10);
            writeText(fd, "\nthread: ");
            writeNumber(fd, static_cast<unsigned long long>(::syscall(SYS_gettid)), 10);
            writeText(fd, "\nbacktrace:\n");
            void* frames[128];
            const int count = ::backtrace(frames, 128);
            ::backtrace_symbols_fd(frames, count, fd);
            ::fsync(fd);
            ::close(fd);
        }
        writeText(STDOUT_FILENO, " Minidump file path ");
        writeText(STDOUT_FILENO, s_dumpFolder);
        writeText(STDOUT_FILENO, "filename");
        writeText(STDOUT_FILENO, s_dumpFile + std::strlen(s_dumpFolder) + 1);
        writeText(STDOUT_FILENO, "\n");
    }

    // Let the process die of the signal, as it would have without us.
    ::signal(signal, SIG_DFL);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, signal);
    ::pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
    ::raise(signal);
}

} // namespace

class GenericCrashHandlerPrivate
{
public:
    void initCrashHandler(const QString& dumpPath);
};

void GenericCrashHandlerPrivate::initCrashHandler(const QString& dumpPath)
{
    CRASH_TRACE() << " dumpPath " << dumpPath;
    if (s_installed.load()) {
        CRASH_TRACE() << " Google breakpad handler already initialized ";
        return;
    }

    const QByteArray folder = QFile::encodeName(dumpPath);
    const QByteArray file = folder + '/' + QUuid::createUuid().toByteArray(QUuid::WithoutBraces) + ".dmp";
    if (size_t(file.size()) >= kPathCapacity) {
        CRASH_TRACE() << " dumpPath is too long";
        return;
    }
    std::memcpy(s_dumpFolder, folder.constData(), size_t(folder.size()) + 1);
    std::memcpy(s_dumpFile, file.constData(), size_t(file.size()) + 1);

    // The first backtrace() call loads the unwinder; do it now rather than inside the handler.
    void* warmUp[4];
    ::backtrace(warmUp, 4);

    // This thread now; the workers as they start (or before their next task); the scene graph's
    // render thread is given its stack by start-up when it starts.
    GenericCrashHandler::prepareThread();
    WorkerExecutor::setThreadStartHook(&GenericCrashHandler::prepareThread);

    struct sigaction action {};
    action.sa_sigaction = onFatalSignal;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    for (size_t i = 0; i < sizeof(kSignals) / sizeof(kSignals[0]); ++i)
        ::sigaction(kSignals[i], &action, &s_previous[i]);
    s_installed.store(true);
}

void GenericCrashHandler::prepareThread()
{
    if (t_alternateStack.memory)
        return;
    // A stack that someone else gave the thread stays.
    stack_t current {};
    if (::sigaltstack(nullptr, &current) == 0 && !(current.ss_flags & SS_DISABLE))
        return;
    const size_t size = std::max<size_t>(SIGSTKSZ, 64 * 1024);
    void* memory = ::malloc(size);
    if (!memory)
        return;
    stack_t stack {};
    stack.ss_sp = memory;
    stack.ss_size = size;
    if (::sigaltstack(&stack, nullptr) == 0)
        t_alternateStack.memory = memory;
    else
        ::free(memory);
}

GenericCrashHandler* GenericCrashHandler::instance()
{
    static GenericCrashHandler* handler = new GenericCrashHandler;
    return handler;
}

GenericCrashHandler::GenericCrashHandler()
    : d(new GenericCrashHandlerPrivate)
{
}

void GenericCrashHandler::init(const QString& reportPath)
{
    CRASH_TRACE();
    if (reportPath.isEmpty()) {
        CRASH_TRACE() << " reportPath specified is empty, any reportPath is needed";
        return;
    }
    CRASH_TRACE() << " reportPath " << reportPath;
    d->initCrashHandler(reportPath);
}

QString GenericCrashHandler::dumpPath() const
{
    return s_installed.load() ? QFile::decodeName(s_dumpFolder) : QString();
}

} // namespace GenericCrashManager
