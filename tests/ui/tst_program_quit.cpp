#include "tests/common/PeerProcess.h"
#include "tests/common/ProgramRunner.h"
#include "tests/common/PulseAudioServer.h"
#include "tests/common/SocketIOStandIn.h"
#include "tests/common/TestEnvironment.h"
#include "tests/common/VirtualDisplay.h"
#include "tests/hub/HubPeers.h"
#include "tests/ui/ProgramCallScreens.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QRegularExpressionMatch>
#include <QTest>

#include <csignal>
#include <memory>

using namespace ProgramCallScreens;

namespace {

const QByteArray boardShown("HubWorkspaceScreen.boardShown");

} // namespace

// The program ends cleanly when told to while the media layer is at work: with the settings'
// audio and video page showing the camera's preview, and during a call between two rooms. A clean
// end is the program's own: exit code 0, the media layer stopped (its last line logged), no crash
// dump, and nothing in its output of a damaged heap or of the address sanitizer (see
// tests/rtc/run-calls-asan, which runs this test against a program built with it).
class TestProgramQuit : public QObject
{
    Q_OBJECT

private:
    PulseAudioServer m_pulse;
    ProgramFixture m_fixture;
    QString m_screenshots;

    bool startRoom(Room& room, const QString& id, const QString& name)
    {
        if (!ProgramCallScreens::startRoom(m_fixture, room, id, name))
            return false;
        if (!room.program->waitForOutput(boardShown, 120000)) {
            qWarning() << room.program->output().right(4000).constData();
            return false;
        }
        return true;
    }

    void screenshot(const Room& room, const QString& name) { QVERIFY(room.display.saveScreenshot(m_screenshots, name)); }

    // Waits for the end of a program told to end (as the system does, with SIGTERM) when the
    // clock started; empty when that end was clean, else what was wrong with it. The program's
    // output stays in the build tree.
    static QString endOf(Room& room, const QString& name, const QElapsedTimer& told)
    {
        const bool ended = room.program->waitForFinished(60000);
        qInfo("%s ended %lld ms after it was told to", qPrintable(name), told.elapsed());
        const QByteArray output = room.program->output();
        const QString file = buildTree() + QStringLiteral("/test-output/program-quit-") + name + QStringLiteral(".log");
        QDir().mkpath(QFileInfo(file).path());
        QFile log(file);
        if (log.open(QIODevice::WriteOnly))
            log.write(output);
        if (!ended)
            return QStringLiteral("it did not end; its output is in ") + file;
        // The crash handler's dump names the signal and the stack: it goes with the test's failure.
        QDirIterator dumps(room.program->dataFolder(), { QStringLiteral("*.dmp") }, QDir::Files, QDirIterator::Subdirectories);
        const QString dump = dumps.hasNext() ? dumps.next() : QString();
        const QString dumped = dump.isEmpty() ? QString() : QStringLiteral("\n") + QString::fromUtf8(readWholeFile(dump).left(8000));
        if (room.program->exitStatus() != QProcess::NormalExit)
            return QStringLiteral("it crashed; its output is in ") + file + dumped;
        if (room.program->exitCode() != 0)
            return QStringLiteral("it ended with exit code %1; its output is in %2").arg(room.program->exitCode()).arg(file) + dumped;
        if (!dump.isEmpty())
            return QStringLiteral("it left the crash dump ") + dump + dumped;
        static const QRegularExpression damage(QStringLiteral("corrupted|double free|free\\(\\): invalid|malloc\\(\\): |AddressSanitizer"));
        const QRegularExpressionMatch match = damage.match(QString::fromUtf8(output));
        if (match.hasMatch())
            return QStringLiteral("its output says \"") + match.captured() + QStringLiteral("\"; it is in ") + file;
        // Stopped in order, not cut short by the exit task's deadline.
        if (!output.contains("RTC layer stopped"))
            return QStringLiteral("the media layer was not stopped before the end; the output is in ") + file;
        return QString();
    }

private slots:
    void initTestCase()
    {
        if (qEnvironmentVariableIsEmpty("DISPLAY"))
            QSKIP("The program needs a display");
        QVERIFY2(m_pulse.start(), qPrintable(m_pulse.errorText()));
        QString error;
        QVERIFY2(m_fixture.start(&error), qPrintable(error));
        m_screenshots = qEnvironmentVariable("TESSARY_SCREENSHOT_DIR", buildTree() + QStringLiteral("/test-screenshots"))
                        + QStringLiteral("/program-quit");
    }

    // The settings' audio and video page shows the camera (the test camera's colour bars) in its
    // preview; the program is told to end right then.
    void quitWhileThePreviewShows()
    {
        Room room;
        QVERIFY(startRoom(room, QStringLiteral("320001"), QStringLiteral("Preview Room")));
        QTest::qWait(1000);
        room.click(settingsButton);
        QTest::qWait(2000);
        room.click(audioVideoEntry);
        const bool shown = roomShowsWithin(room, [](const QImage& screen) { return colourBarsIn(screen, settingsPreview); }, 20000);
        screenshot(room, QStringLiteral("preview"));
        QVERIFY2(shown, "the audio and video page shows no camera");
        QElapsedTimer told;
        told.start();
        room.program->sendSignal(SIGTERM);
        const QString unclean = endOf(room, QStringLiteral("preview"), told);
        QVERIFY2(unclean.isEmpty(), qPrintable(unclean));
    }

    // Two rooms in a call, each showing the other's camera; both are told to end at once during
    // it.
    void quitDuringACall()
    {
        Room caller, callee;
        QVERIFY(startRoom(caller, QStringLiteral("320002"), QStringLiteral("Caller Room")));
        QVERIFY(startRoom(callee, QStringLiteral("320003"), QStringLiteral("Callee Room")));
        QTest::qWait(1000);
        const QString failure = placeCall(caller, callee);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        QTest::qWait(1000);
        screenshot(caller, QStringLiteral("call-caller"));
        screenshot(callee, QStringLiteral("call-callee"));
        QElapsedTimer told;
        told.start();
        caller.program->sendSignal(SIGTERM);
        callee.program->sendSignal(SIGTERM);
        const QString callerEnd = endOf(caller, QStringLiteral("caller"), told);
        const QString calleeEnd = endOf(callee, QStringLiteral("callee"), told);
        QVERIFY2(callerEnd.isEmpty(), qPrintable(callerEnd));
        QVERIFY2(calleeEnd.isEmpty(), qPrintable(calleeEnd));
    }
};

TESSARY_TEST_MAIN(TestProgramQuit, QGuiApplication)
#include "tst_program_quit.moc"
