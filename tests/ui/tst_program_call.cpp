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
#include <QtTest>

#include <csignal>
#include <memory>

using namespace ProgramCallScreens;

namespace {

const QByteArray boardShown("HubWorkspaceScreen.boardShown");
// The bottom bar's settings button; the settings screen's "Audio and video" entry, its Back
// button, and the middle of the camera preview right of that page's lists.
const QPoint settingsButton(1768, 1056);
const QPoint audioVideoEntry(170, 450);
const QPoint settingsBackButton(168, 948);
const QRect settingsPreview(1080, 430, 300, 300);

} // namespace

// Two rooms call each other through the program's screens as people do: one taps "Video call",
// types the other's Workspace ID and calls; the other answers on its incoming-call prompt; each
// shows the other's camera; a hang-up on either side brings both back to their boards.
class TestProgramCall : public QObject
{
    Q_OBJECT

private:
    PulseAudioServer m_pulse;
    HubPeers m_peers;
    SocketIOStandIn m_realtime;
    QString m_screenshots;
    Room m_caller, m_callee;

    bool startRoom(Room& room, const QString& id, const QString& name)
    {
        room.hub = m_peers.addHub(id, name);
        if (!room.display.start()) {
            qWarning() << room.display.errorText();
            return false;
        }
        room.program = std::make_unique<ProgramRunner>(TestEnvironment::instance().root() + QStringLiteral("/room-") + id);
        m_peers.writeSettings(room.hub, room.program->dataFolder(),
                              { { QStringLiteral("realtime/url"), m_realtime.secureUrl().toString() },
                                { QStringLiteral("rtc/iceLocalAddresses"), QStringLiteral("127.0.0.1") } });
        room.program->setEnvironmentValue(QStringLiteral("DISPLAY"), room.display.name());
        room.program->setEnvironmentValue(QStringLiteral("TESSARY_TEST_CAMERA"), QStringLiteral("1"));
        // One GStreamer plugin registry for the run: a world of its own must not scan the plugins again.
        room.program->setEnvironmentValue(QStringLiteral("GST_REGISTRY"), buildTree() + QStringLiteral("/gst-registry.bin"));
        return room.program->start();
    }

    // Whether the room's screen comes to satisfy the check within the time (a grab takes a while:
    // the time is the wall clock's, not a count of tries).
    static bool showsWithin(const Room& room, const std::function<bool(const QImage&)>& check, int timeoutMs)
    {
        return PeerProcess::waitUntil([&] { return check(room.screen()); }, timeoutMs);
    }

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

    // The caller taps "Video call", types the other room's Workspace ID and calls; the callee
    // answers on its prompt; each room then shows the other's colour bars in its call window.
    // Empty when that happened, else what did not; screenshots of the steps under the prefix.
    QString placeAndAnswer(const QImage& callerBoard, const QString& prefix)
    {
        // The caller opens the start-call screen and types the other room's Workspace ID.
        const QPoint videoCall = videoCallButton(callerBoard);
        if (videoCall.isNull())
            return QStringLiteral("no Video call button on the workspace screen");
        m_caller.click(videoCall);
        QTest::qWait(1500);
        screenshot(m_caller, prefix + QStringLiteral("1-caller-start"));
        m_caller.click(hubIdField);
        QTest::qWait(300);
        if (!m_caller.type(m_callee.hub.id))
            return QStringLiteral("the Workspace ID could not be typed");
        QTest::qWait(500);
        screenshot(m_caller, prefix + QStringLiteral("2-caller-typed"));
        // One tap on the call button places the call: the first tap after the field woke the
        // on-screen keyboard is a tap like any other.
        m_caller.click(callButton);

        // The callee's prompt comes up and takes answers once fully shown; the caller shows that
        // it is calling.
        if (!showsWithin(m_callee, answerButtonShown, 20000)) {
            screenshot(m_caller, prefix + QStringLiteral("3-caller-no-call"));
            return QStringLiteral("the tap on the call button placed no call\n")
                + QString::fromUtf8(m_caller.program->output().right(3000));
        }
        QTest::qWait(800);
        screenshot(m_caller, prefix + QStringLiteral("3-caller-calling"));
        screenshot(m_callee, prefix + QStringLiteral("3-callee-incoming"));
        m_callee.click(answerButton);

        // Each room shows the other's colour bars in its call window.
        if (!showsWithin(
                m_caller, [](const QImage& screen) { return colourBarsIn(screen, remoteArea); }, 20000))
            return QStringLiteral("no picture of the other room on the caller\n")
                + QString::fromUtf8(m_caller.program->output().right(3000));
        if (!showsWithin(
                m_callee, [](const QImage& screen) { return colourBarsIn(screen, remoteArea); }, 20000))
            return QStringLiteral("no picture of the other room on the callee\n")
                + QString::fromUtf8(m_callee.program->output().right(3000));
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
        QVERIFY2(m_peers.start(&error), qPrintable(error));
        QVERIFY2(m_realtime.start(), qPrintable(m_realtime.errorText()));
        m_screenshots = qEnvironmentVariable("TESSARY_SCREENSHOT_DIR", buildTree() + QStringLiteral("/test-screenshots"))
                        + QStringLiteral("/program-call");
        QVERIFY(startRoom(m_caller, QStringLiteral("310001"), QStringLiteral("Caller Room")));
        QVERIFY(startRoom(m_callee, QStringLiteral("310002"), QStringLiteral("Callee Room")));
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

        const QString placed = placeAndAnswer(callerBoard, prefix);
        QVERIFY2(placed.isEmpty(), qPrintable(placed));

        // One side hangs up; neither shows a call any more.
        Room& closing = callerHangsUp ? m_caller : m_callee;
        closing.click(hangUpButton);
        QVERIFY(showsWithin(m_caller, [&](const QImage& screen) { return sameIn(screen, callerBoard, callWindow); }, 15000));
        QVERIFY(showsWithin(m_callee, [&](const QImage& screen) { return sameIn(screen, calleeBoard, callWindow); }, 15000));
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
        const QString placed = placeAndAnswer(callerBoard, QStringLiteral("minimized-0-"));
        QVERIFY2(placed.isEmpty(), qPrintable(placed));

        m_caller.click(minimiseButton);
        QVERIFY2(showsWithin(
                     m_caller, [&](const QImage& screen) { return sameIn(screen, callerBoard, callWindow); }, 10000),
                 "the minimised call window stays on the board");
        QVERIFY2(showsWithin(
                     m_caller, [](const QImage& screen) { return !callOngoingButton(screen).isNull(); }, 10000),
                 qPrintable(QStringLiteral("no \"Call ongoing...\" button on the top panel\n")
                            + QString::fromUtf8(m_caller.program->output().right(3000))));
        QTest::qWait(800);
        screenshot(m_caller, QStringLiteral("minimized-1-caller-call-ongoing"));
        // The other room's call goes on in its window.
        QVERIFY(colourBarsIn(m_callee.screen(), remoteArea));

        m_caller.click(callOngoingButton(m_caller.screen()));
        QVERIFY2(showsWithin(
                     m_caller, [](const QImage& screen) { return colourBarsIn(screen, remoteArea); }, 10000),
                 "the call window did not come back");
        QVERIFY(showsWithin(
            m_caller, [](const QImage& screen) { return callOngoingButton(screen).isNull(); }, 5000));
        QTest::qWait(800);
        screenshot(m_caller, QStringLiteral("minimized-2-caller-restored"));

        m_caller.click(hangUpButton);
        QVERIFY(showsWithin(
            m_caller, [&](const QImage& screen) { return sameIn(screen, callerBoard, callWindow); }, 15000));
        QVERIFY(showsWithin(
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
        const bool preview = showsWithin(
            m_callee, [](const QImage& screen) { return colourBarsIn(screen, settingsPreview); }, 15000);
        screenshot(m_callee, QStringLiteral("settings-2-audio-video"));
        QVERIFY2(preview, m_callee.program->output().right(3000).constData());
        m_callee.click(settingsBackButton);
        QVERIFY(showsWithin(
            m_callee, [](const QImage& screen) { return !colourBarsIn(screen, settingsPreview); }, 10000));
    }
};

TESSARY_TEST_MAIN(TestProgramCall, QGuiApplication)
#include "tst_program_call.moc"
