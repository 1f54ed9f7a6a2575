/*
 * Provokes real crashes in child processes and checks what is left behind: a dump in the chosen
 * folder and a process that still dies of its signal. The forked cases call init inside the child,
 * so one case's handler state does not reach the next; the wait status and the dump folder carry
 * the result back. The thread overflow cases start a separate program instead, whose output names
 * the threads involved. Cases that count dumps use folders of their own, since the count is part
 * of the check.
 */
#include "app/shell/GenericCrashHandler.h"
#include "tests/common/TestEnvironment.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QRegularExpressionMatch>
#include <QTest>

#include <atomic>
#include <csignal>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

// Volatile, so the compiler must reload it in overflowStack and cannot work out that the recursion
// has no end.
volatile int s_depth = 0;

// Recursion that never ends: the handler must run on its own stack.
int overflowStack(int n)
{
    // With 4 KiB or more per call, an 8 MiB stack is used up in fewer than 2048 calls.
    volatile char frame[4096];
    frame[0] = char(n);
    s_depth = n;
    // Adding frame[0] after the call returns keeps this from being a tail call, which could be
    // turned into a loop that uses no stack.
    return s_depth >= 0 ? overflowStack(n + 1) + frame[0] : 0;
}

// SIGSEGV and SIGFPE come from a real faulting instruction, other signals from raise. If the
// process survives, exit code 3 makes the caller's WIFSIGNALED check fail.
[[noreturn]] void crash(int how)
{
    switch (how) {
    case SIGSEGV: {
        // The pointer itself is volatile too, so the compiler cannot see the null and drop or
        // replace the store.
        volatile int* volatile nowhere = nullptr;
        *nowhere = 1;
        break;
    }
    case SIGFPE: {
        // Volatile operands keep the division at run time. It traps on x86; on a processor where
        // integer division by zero gives a result, such as 64-bit ARM, the child would reach the
        // exit code 3.
        volatile int numerator = 7;
        volatile int zero = 0;
        volatile int result = numerator / zero;
        (void)result;
        break;
    }
    default:
        ::raise(how);
    }
    ::_exit(3);
}

// Runs body in a child process and returns its wait status.
template<typename Body>
int inChild(Body body)
{
    // Output still buffered here would be copied into the child by fork and could be printed
    // twice.
    fflush(stdout);
    const pid_t pid = ::fork();
    // The child leaves through _exit, so it never returns into the test run or performs the
    // parent's exit clean-up. A body that returns shows up as a normal exit with code 0.
    if (pid == 0) {
        body();
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return status;
}

QStringList dumps(const QString& folder)
{
    // Gives bare file names, so callers put the folder in front before reading. A folder without
    // dumps gives an empty list.
    return QDir(folder).entryList(QStringList("*.dmp"), QDir::Files);
}

} // namespace


class TestCrashHandler : public QObject
{
    Q_OBJECT

private slots:
    void crashWritesOneDump_data()
    {
        QTest::addColumn<int>("signal");
        QTest::addColumn<bool>("onWorkerThread");
        QTest::addColumn<bool>("stackOverflow");
        QTest::newRow("segmentation fault") << SIGSEGV << false << false;
        QTest::newRow("abort") << SIGABRT << false << false;
        QTest::newRow("division by zero") << SIGFPE << false << false;
        QTest::newRow("bus error") << SIGBUS << false << false;
        QTest::newRow("fault on another thread") << SIGSEGV << true << false;
        QTest::newRow("stack overflow") << SIGSEGV << false << true;
    }
    void crashWritesOneDump()
    {
        QFETCH(int, signal);
        QFETCH(bool, onWorkerThread);
        QFETCH(bool, stackOverflow);
        // The row's tag is part of the name, so dumps of other rows cannot disturb the count
        // below.
        const QString folder = TestEnvironment::instance().root() + "/dumps-" + QTest::currentDataTag();
        QDir().mkpath(folder);

        const int status = inChild([&] {
            GenericCrashManager::GenericCrashHandler::instance()->init(folder);
            // The join is not expected to return: the signal raised on the worker ends the whole
            // process.
            if (onWorkerThread) {
                std::thread worker([signal] { crash(signal); });
                worker.join();
            }
            if (stackOverflow)
                overflowStack(0);
            crash(signal);
        });
        // The process still dies of its signal.
        QVERIFY2(WIFSIGNALED(status), qPrintable(QString::number(status, 16)));
        // The handler has to pass the signal on after writing; ending the process with an exit
        // code of its own would fail here.
        QCOMPARE(WTERMSIG(status), signal);

        const QStringList files = dumps(folder);
        QCOMPARE(files.size(), 1);
        QVERIFY(QRegularExpression("^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}\\.dmp$").match(files.first()).hasMatch());
        const QString path = folder + "/" + files.first();
        // 0x0077 covers the read, write and execute bits of group and others, so a dump may be
        // accessible to its owner alone.
        QCOMPARE(QFileInfo(path).permissions() & 0x0077, QFileDevice::Permissions());
        const QByteArray dump = readWholeFile(path);
        QVERIFY(dump.contains("signal: " + QByteArray::number(signal)));
        QVERIFY(dump.contains("thread: "));
        QVERIFY(dump.contains("address: 0x"));
        QVERIFY(dump.contains("backtrace:\n"));
        QVERIFY(dump.count('\n') > 6);
    }

    // Every thread the program starts has a stack of its own for the handler, so that a stack
    // overflow there leaves a dump too. A real process crashes on such a thread.
    void overflowOnAThreadOfTheProgram_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("pool worker") << "worker-overflow";
        QTest::newRow("worker started before the handler") << "early-worker-overflow";
        QTest::newRow("render thread") << "render-thread-overflow";
    }
    void overflowOnAThreadOfTheProgram()
    {
        QFETCH(QString, how);
        // The render thread case needs a window; the other rows run without a display.
        if (how.startsWith("render") && qEnvironmentVariableIsEmpty("DISPLAY"))
            QSKIP("The scene graph needs a display");
        const QString folder = TestEnvironment::instance().root() + "/dumps-thread-" + how;
        QDir().mkpath(folder);
        QProcess child;
        // Both output channels are merged, so the two thread lines can be matched in one text
        // whichever channel they were written to.
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(TESSARY_CRASH_CHILD, { folder, how });
        // Also false when the program could not be started, not just after 30 seconds.
        QVERIFY(child.waitForFinished(30000));
        const QByteArray output = child.readAll();
        QCOMPARE(child.exitStatus(), QProcess::CrashExit);

        // The lazy middle group skips whole lines between the two reports: "main thread 100", some
        // other line, "crashing thread 104" captures 100 and 104.
        const QRegularExpression threads("main thread (\\d+)\n(?:.*\n)*?crashing thread (\\d+)\n");
        const QRegularExpressionMatch match = threads.match(QString::fromUtf8(output));
        QVERIFY2(match.hasMatch(), output.constData());
        QVERIFY2(match.captured(1) != match.captured(2), "the overflow ran on the main thread");
        const QStringList files = dumps(folder);
        QCOMPARE(files.size(), 1);
        const QByteArray dump = readWholeFile(folder + "/" + files.first());
        QVERIFY(dump.contains("signal: 11 (SIGSEGV)"));
        // The line breaks on both sides make the id match as a whole, so 12 is not found inside
        // 123.
        QVERIFY2(dump.contains("\nthread: " + match.captured(2).toUtf8() + "\n"), dump.constData());
    }

    // Two threads fault at once: the second waits for the first to finish the dump instead of
    // ending the process half-way through it. Repeated, as the overlap is a matter of timing.
    void simultaneousFaultsLeaveAWholeDump()
    {
        for (int run = 0; run < 20; ++run) {
            const QString folder = TestEnvironment::instance().root() + "/dumps-simultaneous-" + QString::number(run);
            QDir().mkpath(folder);
            const int status = inChild([&] {
                GenericCrashManager::GenericCrashHandler::instance()->init(folder);
                // The spinning thread faults as soon as the flag is set, just as this thread goes
                // on to its own fault. A blocking wait would add wake-up time and make the overlap
                // rarer.
                std::atomic<bool> go { false };
                std::thread other([&go] {
                    while (!go) { }
                    crash(SIGSEGV);
                });
                go = true;
                crash(SIGSEGV);
            });
            QVERIFY(WIFSIGNALED(status));
            QCOMPARE(WTERMSIG(status), SIGSEGV);
            const QStringList files = dumps(folder);
            QCOMPARE(files.size(), 1);
            const QByteArray dump = readWholeFile(folder + "/" + files.first());
            // Counts the line breaks from the heading to the end, less the heading's own: a
            // heading and two frame lines give 3 - 1 = 2. Without a heading indexOf gives -1 and
            // the count covers other lines, hence the separate check for the heading.
            const int frames = dump.mid(dump.indexOf("backtrace:\n")).count('\n') - 1;
            QVERIFY2(dump.contains("backtrace:\n") && frames >= 2, dump.constData());
        }
    }

    void secondInitKeepsTheFirstFolder()
    {
        const QString first = TestEnvironment::instance().root() + "/dumps-first";
        const QString second = TestEnvironment::instance().root() + "/dumps-second";
        QDir().mkpath(first);
        QDir().mkpath(second);
        const int status = inChild([&] {
            auto* handler = GenericCrashManager::GenericCrashHandler::instance();
            handler->init(first);
            handler->init(second);
            crash(SIGSEGV);
        });
        QVERIFY(WIFSIGNALED(status));
        QCOMPARE(dumps(first).size(), 1);
        QCOMPARE(dumps(second).size(), 0);
    }

    void emptyPathInstallsNothing()
    {
        // The body ends the child itself, so the exit code tells whether dumpPath stayed empty: 0
        // for yes, 1 for no.
        const int status = inChild([] {
            auto* handler = GenericCrashManager::GenericCrashHandler::instance();
            handler->init(QString());
            ::_exit(handler->dumpPath().isEmpty() ? 0 : 1);
        });
        QVERIFY(WIFEXITED(status));
        QCOMPARE(WEXITSTATUS(status), 0);
    }
};

TESSARY_TEST_MAIN(TestCrashHandler, QCoreApplication)
#include "tst_crashhandler.moc"
