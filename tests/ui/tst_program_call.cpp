#include "tests/common/PeerProcess.h"
#include "tests/common/ProgramRunner.h"
#include "tests/common/PulseAudioServer.h"
#include "tests/common/SocketIOStandIn.h"
#include "tests/common/SyntheticKeyboard.h"
#include "tests/common/SyntheticPointer.h"
#include "tests/common/TestEnvironment.h"
#include "tests/common/VirtualDisplay.h"
#include "tests/hub/HubPeers.h"
#include "tests/ui/ProgramCallScreens.h"

#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QRegularExpression>
#include <QTest>

#include <csignal>
#include <memory>

using namespace ProgramCallScreens;

namespace {

const QByteArray boardShown("HubWorkspaceScreen.boardShown");

} // namespace

// Two rooms call each other through the program's screens as people do: one taps "Video call",
// types the other's Workspace ID and calls; the other answers on its incoming-call prompt; each
// shows the other's camera; a hang-up on either side brings both back to their boards.
class TestProgramCall : public QObject
{
    Q_OBJECT

private:
    PulseAudioServer m_pulse;
    ProgramFixture m_fixture;
    QString m_screenshots;
    Room m_caller, m_callee;

    void screenshot(const Room& room, const QString& name)
    {
        QVERIFY(room.display.saveScreenshot(m_screenshots, name));
    }

    // Keeps the program's output in the build tree for a failure's reader.
    static void keepOutput(Room& room, const QString& name)
    {
        const QString file = buildTree() + QStringLiteral("/test-output/program-call-") + name + QStringLiteral(".log");
        QDir().mkpath(QFileInfo(file).path());
        QFile log(file);
        if (log.open(QIODevice::WriteOnly))
            log.write(room.program->output());
    }

    // The call placed and answered through the screens (placeCall); empty once each room shows
    // the other's camera, else what did not happen. Screenshots of the steps under the prefix.
    QString placeAndAnswer(const QString& prefix)
    {
        const QString failure = placeCall(m_caller, m_callee, [&](const QString& step) {
            if (step == QLatin1String("3-calling")) {
                screenshot(m_caller, prefix + QStringLiteral("3-caller-calling"));
                screenshot(m_callee, prefix + QStringLiteral("3-callee-incoming"));
            } else {
                screenshot(m_caller, prefix + step);
            }
        });
        if (!failure.isEmpty())
            return failure;
        QTest::qWait(1000);
        screenshot(m_caller, prefix + QStringLiteral("4-caller-in-call"));
        screenshot(m_callee, prefix + QStringLiteral("4-callee-in-call"));
        return QString();
    }

private slots:
    void initTestCase()
    {
        if (qEnvironmentVariableIsEmpty("DISPLAY"))
            QSKIP("The program needs a display");
        // Both programs' sound goes to this server (its address is in the environment they inherit).
        QVERIFY2(m_pulse.start(), qPrintable(m_pulse.errorText()));
        QString error;
        QVERIFY2(m_fixture.start(&error), qPrintable(error));
        m_screenshots = qEnvironmentVariable("TESSARY_SCREENSHOT_DIR", buildTree() + QStringLiteral("/test-screenshots"))
                        + QStringLiteral("/program-call");
        QVERIFY(startRoom(m_fixture, m_caller, QStringLiteral("310001"), QStringLiteral("Caller Room")));
        QVERIFY(startRoom(m_fixture, m_callee, QStringLiteral("310002"), QStringLiteral("Callee Room")));
        for (Room* room : { &m_caller, &m_callee })
            QVERIFY2(room->program->waitForOutput(boardShown, 90000), room->program->output().right(4000).constData());
        QTest::qWait(1000);
    }

    void cleanupTestCase()
    {
        for (Room* room : { &m_caller, &m_callee }) {
            if (!room->program)
                continue;
            keepOutput(*room, room == &m_caller ? QStringLiteral("caller") : QStringLiteral("callee"));
            room->program->sendSignal(SIGTERM);
            room->program->waitForFinished(10000);
        }
    }

    // The call is placed and answered through the screens; each room's call window shows the
    // other room's camera; the hang-up of one side ends the call on both, and both call windows
    // go away, leaving the boards.
    void callAndHangUp_data()
    {
        QTest::addColumn<bool>("callerHangsUp");
        QTest::newRow("the caller hangs up") << true;
        QTest::newRow("the callee hangs up") << false;
    }

    void callAndHangUp()
    {
        QFETCH(bool, callerHangsUp);
        const QString prefix = callerHangsUp ? QStringLiteral("caller-ends-") : QStringLiteral("callee-ends-");
        const QImage callerBoard = m_caller.screen(), calleeBoard = m_callee.screen();
        QVERIFY(!colourBarsIn(callerBoard, callWindowInner) && !colourBarsIn(calleeBoard, callWindowInner));

        const QString placed = placeAndAnswer(prefix);
        QVERIFY2(placed.isEmpty(), qPrintable(placed));

        // One side hangs up; neither shows a call any more.
        Room& closing = callerHangsUp ? m_caller : m_callee;
        closing.click(hangUpButton);
        QVERIFY(roomShowsWithin(m_caller, [&](const QImage& screen) { return sameIn(screen, callerBoard, callWindow); }, 15000));
        QVERIFY(roomShowsWithin(m_callee, [&](const QImage& screen) { return sameIn(screen, calleeBoard, callWindow); }, 15000));
        QTest::qWait(1500);
        screenshot(m_caller, prefix + QStringLiteral("5-caller-after"));
        screenshot(m_callee, prefix + QStringLiteral("5-callee-after"));
    }

    // A call minimized on the caller: its window goes and the top panel offers "Call ongoing...";
    // that button brings the window back with the other room's camera, and goes itself.
    void minimizedCallComesBackFromTheTopPanel()
    {
        const QImage callerBoard = m_caller.screen();
        QVERIFY(callOngoingButton(callerBoard).isNull());
        const QString placed = placeAndAnswer(QStringLiteral("minimized-0-"));
        QVERIFY2(placed.isEmpty(), qPrintable(placed));

        m_caller.click(minimiseButton);
        QVERIFY2(roomShowsWithin(
                     m_caller, [&](const QImage& screen) { return sameIn(screen, callerBoard, callWindow); }, 10000),
                 "the minimised call window stays on the board");
        QVERIFY2(roomShowsWithin(
                     m_caller, [](const QImage& screen) { return !callOngoingButton(screen).isNull(); }, 10000),
                 qPrintable(QStringLiteral("no \"Call ongoing...\" button on the top panel\n")
                            + QString::fromUtf8(m_caller.program->output().right(3000))));
        QTest::qWait(800);
        screenshot(m_caller, QStringLiteral("minimized-1-caller-call-ongoing"));
        // The other room's call goes on in its window.
        QVERIFY(colourBarsIn(m_callee.screen(), remoteArea));

        m_caller.click(callOngoingButton(m_caller.screen()));
        QVERIFY2(roomShowsWithin(
                     m_caller, [](const QImage& screen) { return colourBarsIn(screen, remoteArea); }, 10000),
                 "the call window did not come back");
        QVERIFY(roomShowsWithin(
            m_caller, [](const QImage& screen) { return callOngoingButton(screen).isNull(); }, 5000));
        QTest::qWait(800);
        screenshot(m_caller, QStringLiteral("minimized-2-caller-restored"));

        m_caller.click(hangUpButton);
        QVERIFY(roomShowsWithin(
            m_caller, [&](const QImage& screen) { return sameIn(screen, callerBoard, callWindow); }, 15000));
        QVERIFY(roomShowsWithin(
            m_callee, [](const QImage& screen) { return !colourBarsIn(screen, remoteArea); }, 15000));
    }

    // The settings screen's audio and video page shows the room's own camera beside its lists;
    // Back leaves the board as it was.
    void settingsPreviewShowsTheCamera()
    {
        m_callee.click(settingsButton);
        QTest::qWait(1500);
        screenshot(m_callee, QStringLiteral("settings-1-opened"));
        m_callee.click(audioVideoEntry);
        const bool preview = roomShowsWithin(
            m_callee, [](const QImage& screen) { return colourBarsIn(screen, settingsPreview); }, 15000);
        screenshot(m_callee, QStringLiteral("settings-2-audio-video"));
        QVERIFY2(preview, m_callee.program->output().right(3000).constData());
        m_callee.click(settingsBackButton);
        QVERIFY(roomShowsWithin(
            m_callee, [](const QImage& screen) { return !colourBarsIn(screen, settingsPreview); }, 10000));
    }
};

TESSARY_TEST_MAIN(TestProgramCall, QGuiApplication)
#include "tst_program_call.moc"
