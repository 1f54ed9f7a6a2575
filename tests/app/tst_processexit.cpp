#include "app/MessageHandler.h"
#include "app/ProcessExit.h"
#include "tests/common/TestEnvironment.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QTest>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

// The end of the process after the event loop. Runs in a child process: the exit task ends the
// process it runs in. This test process must not create the worker pool before it forks.
class TestProcessExit : public QObject
{
    Q_OBJECT

private slots:
    void exitTaskEndsABlockedShutDown()
    {
        const QString log = TestEnvironment::instance().root() + "/exit.log";
        QElapsedTimer elapsed;
        elapsed.start();
        fflush(stdout);
        const pid_t pid = ::fork();
        if (pid == 0) {
            tessary::log::setLogPath(log);
            tessary::log::installMessageHandler();
            ProcessExit::scheduleExitTask();
            // A destructor that never returns.
            for (;;)
                ::pause();
        }
        QVERIFY(pid > 0);

        int status = 0;
        QDeadlineTimer deadline(30000);
        while (::waitpid(pid, &status, WNOHANG) == 0) {
            if (deadline.hasExpired()) {
                ::kill(pid, SIGKILL);
                ::waitpid(pid, &status, 0);
                QFAIL("The blocked process was not ended");
            }
            QTest::qSleep(20);
        }
        QVERIFY2(WIFEXITED(status), qPrintable(QString::number(status, 16)));
        QCOMPARE(WEXITSTATUS(status), 0);
        QVERIFY(elapsed.elapsed() >= 3000);
        QCOMPARE(readWholeFile(log), QByteArray("Terminating process\n"));
    }
};

TESSARY_TEST_MAIN(TestProcessExit, QCoreApplication)
#include "tst_processexit.moc"
