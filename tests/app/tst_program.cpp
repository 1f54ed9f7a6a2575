#include "tests/common/ProgramRunner.h"
#include "tests/common/TestEnvironment.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QtTest>

#include <csignal>

// The program itself, started as a user would start it.
class TestProgram : public QObject
{
    Q_OBJECT

private:
    int m_world = 0;
    QString newWorld() { return TestEnvironment::instance().root() + "/world-" + QString::number(++m_world); }

    static QStringList logFiles(const QString& folder)
    {
        return QDir(folder).entryList(QStringList("Tessary Workspace*.log"), QDir::Files, QDir::Name);
    }

    static QStringList dumps(const QString& folder)
    {
        return QDir(folder).entryList(QStringList("*.dmp"), QDir::Files);
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(QFileInfo(ProgramRunner::programPath()).isExecutable(), "TESSARY_PROGRAM names no program");
        if (qEnvironmentVariableIsEmpty("DISPLAY"))
            QSKIP("The program needs a display");
    }

    void freshStartAndQuit()
    {
        ProgramRunner program(newWorld());
        QVERIFY(program.start());
        QVERIFY2(program.waitUntilRunning(), program.output().constData());

        const QByteArray settings = readWholeFile(program.dataFolder() + "/TessaryWorkspaceSettings.ini");
        QVERIFY2(settings.contains("[opengl]\ncustom=false\n"), settings.constData());
        QVERIFY2(settings.contains("[conf]\nshowCursor=false\n"), settings.constData());
        QCOMPARE(QFileInfo(program.dataFolder() + "/TessaryWorkspaceSettings.ini").permissions() & 0x0077, QFileDevice::Permissions());

        const QStringList logs = logFiles(program.dataFolder());
        QCOMPARE(logs.size(), 1);
        const QString log = program.dataFolder() + "/" + logs.first();
        QCOMPARE(QFileInfo(log).permissions() & 0x0077, QFileDevice::Permissions());

        // The process is gone at most 3 s after its event loop is told to end (a little slack for
        // a loaded test machine).
        program.sendSignal(SIGTERM);
        QVERIFY(program.waitForOutput("Termination requested", 10000));
        QElapsedTimer quitTime;
        quitTime.start();
        QVERIFY(program.waitForFinished(10000));
        QVERIFY2(quitTime.elapsed() <= 3500, qPrintable(QString::number(quitTime.elapsed())));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 0);
        const QByteArray text = readWholeFile(log);
        QVERIFY(text.contains("Sarvik Hub Version:  v1.1.0.13"));
        QVERIFY2(text.endsWith("Terminating process\n"), text.right(300).constData());
    }

    void secondInstanceIsRefused()
    {
        const QString world = newWorld();
        ProgramRunner first(world);
        QVERIFY(first.start());
        QVERIFY(first.waitUntilRunning());
        QCOMPARE(logFiles(first.dataFolder()).size(), 1);

        // The second start shows its warning and waits for it to be dismissed.
        ProgramRunner second(world);
        QVERIFY(second.start());
        QVERIFY2(second.waitForOutput("Tessary Workspace is already running."), second.output().constData());
        QVERIFY(second.isRunning());
        second.sendSignal(SIGTERM);
        QVERIFY(second.waitForFinished(10000));
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 255);
        QVERIFY(!second.output().contains("Root screen loaded"));
        // No log of its own, and nothing added to the first run's (they may share a start second).
        const QStringList logs = logFiles(first.dataFolder());
        QCOMPARE(logs.size(), 1);
        QCOMPARE(readWholeFile(first.dataFolder() + "/" + logs.first()).count("Sarvik Hub Version:"), 1);
        QVERIFY(first.isRunning());
        first.sendSignal(SIGTERM);
        QVERIFY(first.waitForFinished(10000));
    }

    void killedRunDoesNotBlockTheNext()
    {
        const QString world = newWorld();
        {
            ProgramRunner killed(world);
            QVERIFY(killed.start());
            QVERIFY(killed.waitUntilRunning());
            killed.sendSignal(SIGKILL);
            QVERIFY(killed.waitForFinished(10000));
        }
        ProgramRunner next(world);
        QVERIFY(next.start());
        QVERIFY2(next.waitUntilRunning(), next.output().constData());
        next.sendSignal(SIGTERM);
        QVERIFY(next.waitForFinished(10000));
        QCOMPARE(next.exitCode(), 0);
    }

    void crashLeavesOneDump()
    {
        ProgramRunner program(newWorld());
        QVERIFY(program.start());
        QVERIFY(program.waitUntilRunning());
        QCOMPARE(dumps(program.dataFolder()).size(), 0);
        program.sendSignal(SIGSEGV);
        QVERIFY(program.waitForFinished(10000));
        QCOMPARE(program.exitStatus(), QProcess::CrashExit);
        const QStringList files = dumps(program.dataFolder());
        QCOMPARE(files.size(), 1);
        QVERIFY(readWholeFile(program.dataFolder() + "/" + files.first()).contains("signal: 11 (SIGSEGV)"));
    }

    void startCleansCacheAndLeftoverPictures()
    {
        ProgramRunner program(newWorld());
        const QString cache = program.environment().value("XDG_CACHE_HOME") + "/BrindlewickTechnologiesLtd/Tessary Workspace";
        QDir().mkpath(cache + "/qmlcache");
        QFile(cache + "/qmlcache/x.qmlc").open(QIODevice::WriteOnly);
        const QString temp = program.privateFolder() + "/Temp";
        QDir().mkpath(temp);
        const QStringList leftovers { "Sarvik Hub.1.png", "Sarvik Hub..png", "Sarvik Hub.abc.png" };
        const QStringList kept { "Sarvik Hub.png", "other.png", "Sarvik Hub.1.jpg" };
        for (const QString& name : leftovers + kept)
            QVERIFY(QFile(temp + "/" + name).open(QIODevice::WriteOnly));

        QVERIFY(program.start());
        QVERIFY(program.waitUntilRunning());
        // The folder itself may come back as the new run caches again; the old contents are gone.
        QVERIFY(!QFileInfo::exists(cache + "/qmlcache/x.qmlc"));
        for (const QString& name : leftovers)
            QVERIFY2(!QFileInfo::exists(temp + "/" + name), qPrintable(name));
        for (const QString& name : kept)
            QVERIFY2(QFileInfo::exists(temp + "/" + name), qPrintable(name));
        program.sendSignal(SIGTERM);
        QVERIFY(program.waitForFinished(10000));
    }

    void restartInTheSameSecondAppends()
    {
        ProgramRunner program(newWorld());
        QDir().mkpath(program.dataFolder());
        // Stand-ins for the log of a run that started in the same second as the next one.
        const QDateTime now = QDateTime::currentDateTime();
        for (int s = 0; s < 20; ++s) {
            QFile file(program.dataFolder() + "/Tessary Workspace" + now.addSecs(s).toString("yyyyMMddhhmmss") + ".log");
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("earlier run\n");
        }
        QVERIFY(program.start());
        QVERIFY(program.waitUntilRunning());
        program.sendSignal(SIGTERM);
        QVERIFY(program.waitForFinished(10000));
        int written = 0;
        for (const QString& name : logFiles(program.dataFolder())) {
            const QByteArray text = readWholeFile(program.dataFolder() + "/" + name);
            QVERIFY(text.startsWith("earlier run\n"));
            if (text.contains("Terminating process"))
                ++written;
        }
        QCOMPARE(written, 1);
    }

    void softwareRendererRefusedUnlessAllowed()
    {
        ProgramRunner program(newWorld());
        program.setEnvironmentValue("TESSARY_ALLOW_SOFTWARE_GL", "0");
        QVERIFY(program.start());
        QVERIFY(program.waitForFinished(30000));
        if (program.exitCode() == 0 && program.output().contains("Root screen loaded"))
            QSKIP("This display has a hardware renderer");
        QCOMPARE(program.exitCode(), 1);
        QVERIFY(program.output().contains("Impossible to set profile"));
    }

    void dataFolderThatCannotBeMade()
    {
        const QString world = newWorld();
        QDir().mkpath(world);
        QFile blocker(world + "/data");
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("TESSARY_DATA_ROOT", world + "/data");
        process.setProcessEnvironment(env);
        process.setWorkingDirectory(world);
        process.start(ProgramRunner::programPath(), QStringList());
        QVERIFY(process.waitForFinished(30000));
        QCOMPARE(process.exitCode(), 1);
        QVERIFY(process.readAllStandardError().contains("cannot create its data folder"));
        QCOMPARE(QDir(world).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot), QStringList("data"));
    }
};

TESSARY_TEST_MAIN(TestProgram, QCoreApplication)
#include "tst_program.moc"
