#include "tests/common/ProgramRunner.h"
#include "tests/common/PulseAudioServer.h"
#include "tests/common/TestEnvironment.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTest>

#include <csignal>
#include <sys/stat.h>
#include <unistd.h>

// The program itself, started as a user would start it.
class TestProgram : public QObject
{
    Q_OBJECT

private:
    // The program ends within its exit task's 3 s once it sees a request to end; on a loaded
    // machine its GUI thread may still be busy with its first frames when the request comes.
    static constexpr int kExitWaitMs = 30000;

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

    // Another user than the one running the tests.
    static constexpr uint kOtherUser = 4242;

    static void writeFile(const QString& path, const QByteArray& data, QFileDevice::Permissions permissions)
    {
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(data);
        file.close();
        QVERIFY(file.setPermissions(permissions));
    }

    static QFileDevice::Permissions ownerOnly() { return QFileDevice::ReadOwner | QFileDevice::WriteOwner; }
    // The mode bits of the entry itself.
    static uint mode(const QString& path)
    {
        struct stat info {};
        return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? uint(info.st_mode & 07777) : 0u;
    }
    static QFileDevice::Permissions everybodyReads()
    {
        return QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther;
    }

    // Starts the program, waits until it runs and ends it again.
    static void runOnce(ProgramRunner& program)
    {
        QVERIFY(program.start());
        QVERIFY2(program.waitUntilRunning(), program.output().constData());
        program.sendSignal(SIGTERM);
        QVERIFY(program.waitForFinished(kExitWaitMs));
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

        // The request to end is taken, and the process ends by itself with its orderly log line.
        // Its exit task's 3 s deadline is proven by tst_processexit on a shut-down that never
        // returns; how long a quit takes is a figure of bench_program (program_quit), not a bound
        // here: on a loaded machine the wall clock of this test says more about the scheduler.
        program.sendSignal(SIGTERM);
        QVERIFY(program.waitForOutput("Termination requested", 10000));
        QVERIFY(program.waitForFinished(kExitWaitMs));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 0);
        const QByteArray text = readWholeFile(log);
        QVERIFY(text.contains("Sarvik Hub Version:  v1.1.0.13"));
        // The hardware H.264 probe ran once; a machine without a render node has none.
        QCOMPARE(text.count("HW Encoder/Decoder"), 1);
        if (QDir(QStringLiteral("/dev/dri")).entryList({ QStringLiteral("renderD*") }, QDir::System).isEmpty()) {
            QVERIFY(text.contains("HW Encoder/Decoder false\n"));
            QVERIFY(text.contains("calls offer H.264: false"));
            QCOMPARE(program.output().count("Intel SDK NOT supported!!\n"), 1);
        }
        QVERIFY2(text.endsWith("Terminating process\n"), text.right(300).constData());
    }

    // With a Media SDK runtime of API 1.7 (our own dispatcher in place of the system's), the
    // probe at start says yes.
    void hardwareCodecProbeAtStart()
    {
        const QString fakeDispatcher = qEnvironmentVariable("TESSARY_FAKE_MFX_DIR");
        if (fakeDispatcher.isEmpty())
            QSKIP("TESSARY_FAKE_MFX_DIR names no fake dispatcher");
        ProgramRunner program(newWorld());
        program.setEnvironmentValue(QStringLiteral("LD_LIBRARY_PATH"), fakeDispatcher);
        program.setEnvironmentValue(QStringLiteral("FAKEMFX_VERSION"), QStringLiteral("1.7"));
        runOnce(program);
        QVERIFY2(program.output().contains("Intel SDK version 1.7\nIntel SDK supported\n"), program.output().constData());
        const QStringList logs = logFiles(program.dataFolder());
        QCOMPARE(logs.size(), 1);
        const QByteArray text = readWholeFile(program.dataFolder() + "/" + logs.first());
        QVERIFY(text.contains("HW Encoder/Decoder true\n"));
        // The calls of this run offer H.264 on the probe's word.
        QVERIFY2(text.contains("calls offer H.264: true"), text.constData());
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
        QVERIFY(second.waitForFinished(kExitWaitMs));
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 255);
        QVERIFY(!second.output().contains("Root screen loaded"));
        // No log of its own, and nothing added to the first run's (they may share a start second).
        const QStringList logs = logFiles(first.dataFolder());
        QCOMPARE(logs.size(), 1);
        QCOMPARE(readWholeFile(first.dataFolder() + "/" + logs.first()).count("Sarvik Hub Version:"), 1);
        QVERIFY(first.isRunning());
        first.sendSignal(SIGTERM);
        QVERIFY(first.waitForFinished(kExitWaitMs));
    }

    void killedRunDoesNotBlockTheNext()
    {
        const QString world = newWorld();
        {
            ProgramRunner killed(world);
            QVERIFY(killed.start());
            QVERIFY(killed.waitUntilRunning());
            killed.sendSignal(SIGKILL);
            QVERIFY(killed.waitForFinished(kExitWaitMs));
        }
        ProgramRunner next(world);
        QVERIFY(next.start());
        QVERIFY2(next.waitUntilRunning(), next.output().constData());
        next.sendSignal(SIGTERM);
        QVERIFY(next.waitForFinished(kExitWaitMs));
        QCOMPARE(next.exitCode(), 0);
    }

    void crashLeavesOneDump()
    {
        ProgramRunner program(newWorld());
        QVERIFY(program.start());
        QVERIFY(program.waitUntilRunning());
        QCOMPARE(dumps(program.dataFolder()).size(), 0);
        program.sendSignal(SIGSEGV);
        QVERIFY(program.waitForFinished(kExitWaitMs));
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
        const QStringList leftovers { "Sarvik Hub.1.png", "Sarvik Hub..png", "Sarvik Hub.abc.png", "navigation_image1765730000000-Ab12Cd.png" };
        const QStringList kept { "Sarvik Hub.png", "other.png", "Sarvik Hub.1.jpg", "navigation_image1.jpg" };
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
        QVERIFY(program.waitForFinished(kExitWaitMs));
    }

    // Only what is really in the cache folder is removed: a link in it goes, what it points to
    // stays; a cache folder that is itself a link is left alone.
    void cacheCleaningFollowsNoLink_data()
    {
        QTest::addColumn<bool>("folderIsLink");
        QTest::newRow("link in the cache folder") << false;
        QTest::newRow("cache folder is a link") << true;
    }
    void cacheCleaningFollowsNoLink()
    {
        QFETCH(bool, folderIsLink);
        ProgramRunner program(newWorld());
        const QString cache = program.environment().value("XDG_CACHE_HOME") + "/BrindlewickTechnologiesLtd/Tessary Workspace";
        const QString elsewhere = program.environment().value("HOME") + "/Documents";
        writeFile(elsewhere + "/report.txt", "keep me\n", everybodyReads());
        writeFile(elsewhere + "/inner/notes.txt", "keep me too\n", everybodyReads());
        if (folderIsLink) {
            QDir().mkpath(QFileInfo(cache).path());
            QVERIFY(QFile::link(elsewhere, cache));
        } else {
            writeFile(cache + "/qmlcache/x.qmlc", "old", ownerOnly());
            QVERIFY(QFile::link(elsewhere, cache + "/documents"));
            QVERIFY(QFile::link(elsewhere + "/inner", cache + "/qmlcache/inner"));
        }
        runOnce(program);

        QCOMPARE(readWholeFile(elsewhere + "/report.txt"), QByteArray("keep me\n"));
        QCOMPARE(readWholeFile(elsewhere + "/inner/notes.txt"), QByteArray("keep me too\n"));
        const QByteArray output = program.output();
        if (folderIsLink) {
            QVERIFY(QFileInfo(cache).isSymLink());
            QVERIFY2(output.contains("Remove " + QFile::encodeName(cache) + ": false"), output.constData());
            QVERIFY(output.contains("is a symbolic link; it is left as it is"));
        } else {
            QVERIFY2(output.contains("Remove " + QFile::encodeName(cache) + ": true"), output.constData());
            QVERIFY(!QFileInfo::exists(cache + "/qmlcache/x.qmlc"));
            QVERIFY(!QFileInfo(cache + "/documents").isSymLink());
        }
    }

    // The start leaves the web engine alone: it starts with the first document, whose profile
    // gives the engine's default profile the private folder (tst_documentviewer). The folder is
    // made at start, also when its path holds a blank.
    void webEngineNotStartedAtStart()
    {
        ProgramRunner program(newWorld() + "/with blank");
        runOnce(program);
        const QString folder = program.privateFolder() + "/WebEngine";
        QVERIFY(QFileInfo(folder).isDir());
        QVERIFY2(program.output().contains("Start-up stages (ms): before main "), program.output().constData());
        QVERIFY2(!program.output().contains("Web engine profile in"), program.output().constData());
    }

    // The hub's list objects are built at start and handed to the interface: the recent hubs of
    // an earlier version's file are read (and the file made its owner's alone), the drives are
    // watched, and the interface's context holds the objects.
    void hubObjectsArePublished()
    {
        ProgramRunner program(newWorld());
        writeFile(program.dataFolder() + "/RecentHistory.dat",
                  "[1700000000]\nHubId=111\nHubName=Alpha\n\n[1700000100]\nHubId=222\nHubName=Beta\n", everybodyReads());
        runOnce(program);
        const QByteArray output = program.output();
        QVERIFY2(output.contains("Hub objects for the interface: \"hubConnectionManager, HUB_SIGNALING, WEBRTC_CONNECTION, "
                                 "WORKSPACES_LIST_CONTROL, WORKSPACES_LIST_MODEL, RECENTS_LIST_CONTROL, RECENTS_LIST_MODEL, "
                                 "DOCUMENT_MODEL_LIST, DRIVES_MODEL, DEVICE_WATCHER\""),
                 output.constData());
        QVERIFY(!output.contains("Hub objects missing"));
        QVERIFY2(output.contains("Recent hubs: 2 from"), output.constData());
        QVERIFY2(output.contains("Watching the drives of \"/proc/self/mountinfo\""), output.constData());
        QCOMPARE(mode(program.dataFolder() + "/RecentHistory.dat"), 0600u);
    }

    // The media layer starts with the program and lists its devices (the test cameras and a
    // PulseAudio server of the test's own).
    void mediaLayerStartsAndListsItsDevices()
    {
        PulseAudioServer pulse;
        QVERIFY2(pulse.start(), qPrintable(pulse.errorText()));
        ProgramRunner program(newWorld());
        program.setEnvironmentValue("TESSARY_TEST_CAMERA", "1");
        runOnce(program);
        const QByteArray output = program.output();
        QVERIFY2(output.contains("RTC layer started over GStreamer; cameras: \"Tessary Test Camera (480p), Tessary Test Camera 2 (480p)\" "
                                 "; microphones: \"Test_Mic_A, Test_Mic_B\" ; loudspeakers: \"Test_Speaker_A, Test_Speaker_B\""),
                 output.constData());
        const QStringList logs = logFiles(program.dataFolder());
        QCOMPARE(logs.size(), 1);
        QVERIFY(readWholeFile(program.dataFolder() + "/" + logs.first()).contains("RTC layer started over GStreamer"));
    }

    // The stored volume and mute reach the default playback device when the program starts.
    void storedVolumeIsAppliedAtStart()
    {
        PulseAudioServer pulse;
        QVERIFY2(pulse.start(), qPrintable(pulse.errorText()));
        ProgramRunner program(newWorld());
        writeFile(program.dataFolder() + "/TessaryWorkspaceSettings.ini", "[volume]\nvolume=37\nmute=true\n", ownerOnly());
        runOnce(program);
        const QByteArray output = program.output();
        QVERIFY2(output.contains("System volume of \"tessary_speaker_a\" : 37 %, muted true"), output.constData());
        QVERIFY(pulse.pactl({ "get-sink-volume", "@DEFAULT_SINK@" }).contains("/  37% /"));
        QCOMPARE(pulse.pactl({ "get-sink-mute", "@DEFAULT_SINK@" }).trimmed(), QByteArray("Mute: yes"));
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
        QVERIFY(program.waitForFinished(kExitWaitMs));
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

    // Lines that cannot be parsed are gone once the program writes the file: a copy of the file
    // as it was is kept first, and the log says so.
    void settingsFileWithAFormatErrorIsKept()
    {
        ProgramRunner program(newWorld());
        const QString file = program.dataFolder() + "/TessaryWorkspaceSettings.ini";
        const QByteArray original = "[app]\nhubid=hub-7\nserial=SN-7\npassword=secret\n[proxy\nip=10.1.2.3\n"
                                    "a line without a value\n[xmpp]\nport=5222\n";
        writeFile(file, original, ownerOnly());
        runOnce(program);

        const QStringList copies = QDir(program.dataFolder()).entryList(QStringList("TessaryWorkspaceSettings.ini.unreadable-*"));
        QCOMPARE(copies.size(), 1);
        const QString copy = program.dataFolder() + "/" + copies.first();
        QCOMPARE(readWholeFile(copy), original);
        QCOMPARE(QFileInfo(copy).permissions() & 0x0077, QFileDevice::Permissions());
        const QByteArray output = program.output();
        QVERIFY2(output.contains("has lines that cannot be read") && output.contains(QFile::encodeName(copy)), output.constData());
        QVERIFY(!output.contains("Cannot write the settings file"));
        // The program went on with what it could read.
        const QByteArray now = readWholeFile(file);
        QVERIFY(now.contains("hubid=hub-7") && now.contains("showCursor=false"));
    }

    // A settings file that the user cannot read is left as it is, and the log says that the hub
    // runs without its credentials.
    void unreadableSettingsFileIsLeftAlone()
    {
        if (::geteuid() != 0)
            QSKIP("Runs the program as another user, which needs root");
        ProgramRunner program(newWorld());
        QDir().mkpath(program.dataFolder());
        program.giveWorldTo(kOtherUser);
        const QString file = program.dataFolder() + "/TessaryWorkspaceSettings.ini";
        const QByteArray original = "[app]\nhubid=hub-8\npassword=secret\n";
        writeFile(file, original, ownerOnly());
        program.setUser(kOtherUser);
        // The other user cannot reach this display; what matters happens before any window.
        program.setEnvironmentValue("QT_QPA_PLATFORM", "offscreen");
        QVERIFY(program.start());
        program.waitUntilRunning();
        program.sendSignal(SIGTERM);
        QVERIFY(program.waitForFinished(30000));

        const QByteArray output = program.output();
        QVERIFY2(output.contains("Cannot read the settings file") && output.contains("runs without its credentials"), output.constData());
        QVERIFY(!output.contains("Cannot write the settings file"));
        QCOMPARE(readWholeFile(file), original);
        QCOMPARE(QFileInfo(file).ownerId(), 0u);
        QCOMPARE(mode(file), 0600u);
    }

    // A symbolic link in place of a file of the data folder would let the program rewrite a file
    // elsewhere: such a link is neither read nor written.
    void linksInTheDataFolderAreNotFollowed_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("settings file") << "TessaryWorkspaceSettings.ini";
        QTest::newRow("graphics settings file") << "videosettings.ini";
    }
    void linksInTheDataFolderAreNotFollowed()
    {
        QFETCH(QString, name);
        ProgramRunner program(newWorld());
        QDir().mkpath(program.dataFolder());
        const QString target = program.environment().value("HOME") + "/.profile";
        const QByteArray profile = "export PATH=$HOME/bin:$PATH\n";
        writeFile(target, profile, everybodyReads());
        QVERIFY(QFile::link(target, program.dataFolder() + "/" + name));
        runOnce(program);

        QCOMPARE(readWholeFile(target), profile);
        QCOMPARE(mode(target), 0644u);
        QVERIFY(QFileInfo(program.dataFolder() + "/" + name).isSymLink());
        QVERIFY2(program.output().contains("symbolic link"), program.output().constData());
    }

    void graphicsSettingsAreOwnerOnly()
    {
        ProgramRunner program(newWorld());
        runOnce(program);
        const QString file = program.dataFolder() + "/videosettings.ini";
        QVERIFY(readWholeFile(file).contains("[opengl]"));
        QCOMPARE(QFileInfo(file).permissions() & 0x0077, QFileDevice::Permissions());
    }

    // Folders that another user made, or may write to, could be used to read the hub's
    // credentials or to make the program write elsewhere.
    void foldersOfOthersAreRefused_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<bool>("otherOwner");
        QTest::addColumn<QByteArray>("reason");
        QTest::newRow("data folder of another user") << "data" << true << QByteArray("it belongs to another user (uid 4242)");
        QTest::newRow("data folder others may write") << "data" << false << QByteArray("other users may write to it (mode 0777)");
        QTest::newRow("private folder of another user") << "private" << true << QByteArray("it belongs to another user (uid 4242)");
        QTest::newRow("private folder others may write") << "private" << false << QByteArray("other users may write to it (mode 0777)");
    }
    void foldersOfOthersAreRefused()
    {
        QFETCH(QString, folder);
        QFETCH(bool, otherOwner);
        QFETCH(QByteArray, reason);
        ProgramRunner program(newWorld());
        const QString path = folder == "data" ? program.dataFolder() : program.privateFolder();
        QVERIFY(QDir().mkpath(path));
        if (otherOwner)
            QCOMPARE(::chown(QFile::encodeName(path).constData(), kOtherUser, kOtherUser), 0);
        else
            QCOMPARE(::chmod(QFile::encodeName(path).constData(), 0777), 0);
        QVERIFY(program.start());
        QVERIFY(program.waitForFinished(30000));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 1);
        const QByteArray output = program.output();
        QVERIFY2(output.contains("will not use the folder " + QFile::encodeName(path) + ": " + reason), output.constData());
        QVERIFY(logFiles(program.dataFolder()).isEmpty());
        QVERIFY(!QFileInfo::exists(program.dataFolder() + "/TessaryWorkspaceSettings.ini"));
    }

    // A lock file that cannot be made is no sign of another instance: the start says what is
    // wrong and ends, without a box to dismiss.
    void lockThatCannotBeMade_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("read-only data folder") << "read-only";
        QTest::newRow("path near the length limit") << "long";
    }
    void lockThatCannotBeMade()
    {
        QFETCH(QString, kind);
        QString world = newWorld();
        if (kind == "long") {
            // The data folder itself fits in PATH_MAX, the lock file's path does not.
            const QString tail = "/data/BrindlewickTechnologiesLtd/TessaryWorkspace";
            while (world.size() + tail.size() < 4096 - 12)
                world += "/" + QString(qMin(200, 4096 - 12 - tail.size() - world.size() - 1), QChar('w'));
        }
        ProgramRunner program(world);
        if (kind == "read-only") {
            if (::geteuid() != 0)
                QSKIP("Runs the program as another user, which needs root");
            QDir().mkpath(program.dataFolder());
            program.giveWorldTo(kOtherUser);
            QCOMPARE(::chmod(QFile::encodeName(program.dataFolder()).constData(), 0500), 0);
            program.setUser(kOtherUser);
            program.setEnvironmentValue("QT_QPA_PLATFORM", "offscreen");
        }
        QVERIFY(program.start());
        QVERIFY(program.waitForFinished(30000));
        const QByteArray output = program.output();
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 1);
        QVERIFY2(output.contains("cannot make its instance lock"), output.constData());
        QVERIFY(!output.contains("is already running"));
        QVERIFY(!output.contains("Root screen loaded"));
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
