#include "GenericCrashHandler.h"
#include "TestEnvironment.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QtTest>

#include <csignal>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

[[noreturn]] void crash(int how)
{
    switch (how) {
    case SIGSEGV: {
        volatile int* volatile nowhere = nullptr;
        *nowhere = 1;
        break;
    }
    case SIGFPE: {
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
    fflush(stdout);
    const pid_t pid = ::fork();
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
        QTest::newRow("segmentation fault") << SIGSEGV << false;
        QTest::newRow("abort") << SIGABRT << false;
        QTest::newRow("division by zero") << SIGFPE << false;
        QTest::newRow("bus error") << SIGBUS << false;
        QTest::newRow("fault on another thread") << SIGSEGV << true;
    }
    void crashWritesOneDump()
    {
        QFETCH(int, signal);
        QFETCH(bool, onWorkerThread);
        const QString folder = TestEnvironment::instance().root() + "/dumps-" + QTest::currentDataTag();
        QDir().mkpath(folder);

        const int status = inChild([&] {
            GenericCrashManager::GenericCrashHandler::instance()->init(folder);
            if (onWorkerThread) {
                std::thread worker([signal] { crash(signal); });
                worker.join();
            }
            crash(signal);
        });
        // The process still dies of its signal.
        QVERIFY2(WIFSIGNALED(status), qPrintable(QString::number(status, 16)));
        QCOMPARE(WTERMSIG(status), signal);

        const QStringList files = dumps(folder);
        QCOMPARE(files.size(), 1);
        QVERIFY(QRegularExpression("^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}\\.dmp$").match(files.first()).hasMatch());
        const QString path = folder + "/" + files.first();
        QCOMPARE(QFileInfo(path).permissions() & 0x0077, QFileDevice::Permissions());
        const QByteArray dump = readWholeFile(path);
        QVERIFY(dump.contains("signal: " + QByteArray::number(signal)));
        QVERIFY(dump.contains("thread: "));
        QVERIFY(dump.contains("address: 0x"));
        QVERIFY(dump.contains("backtrace:\n"));
        QVERIFY(dump.count('\n') > 6);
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
