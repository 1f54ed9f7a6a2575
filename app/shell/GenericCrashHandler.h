#pragma once

#include <QString>

namespace GenericCrashManager {

class GenericCrashHandlerPrivate;

// Writes a dump file "<folder>/<UUID>.dmp" when the process dies of a fatal signal
// (SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT) on any thread: the signal, the fault address, the
// thread and a backtrace. The process then dies of that same signal. One handler per process.
class GenericCrashHandler
{
public:
    // Process-wide: signal handlers belong to the process, so there is one handler and one dump
    // folder for all threads.
    static GenericCrashHandler* instance();

    // Installs the handler for the dump folder, once per process; an empty folder installs nothing.
    void init(const QString& reportPath);

    // The folder dumps go to; empty until init has succeeded.
    QString dumpPath() const;

    // Gives the calling thread an alternate signal stack, so that a stack overflow on it still
    // leaves a dump. Once per thread; init does it for its own thread and for every worker.
    static void prepareThread();

private:
    GenericCrashHandler();
    GenericCrashHandlerPrivate* d;
};

} // namespace GenericCrashManager
