#include "tests/common/PeerProcess.h"
#include "tests/common/ProgramFixture.h"
#include "tests/common/ProgramRunner.h"
#include "tests/common/SyntheticPointer.h"
#include "tests/common/TestEnvironment.h"
#include "tests/hub/HubPeers.h"
#include "tests/ui/ProgramScreens.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QRect>
#include <QStringList>
#include <QTest>
#include <QVector>

#include <csignal>
#include <memory>

namespace {

// On a 1920 x 1080 screen. The bottom bar: its menu button at the left end, the keyboard, help,
// settings and volume buttons left of the clock; the menu's entries above its left end.
const QPoint menuButton(24, 1056);
const QPoint keyboardButton(1696, 1056);
const QPoint helpButton(1732, 1056);
const QPoint settingsButton(1768, 1056);
const QPoint volumeButton(1804, 1056);
const QPoint newWorkspaceEntry(49, 971);
const QPoint workspacesEntry(161, 971);
const QPoint exitEntry(273, 971);
// The Back at the bottom left of the full-window screens (saved sessions, settings).
const QPoint backButton(167, 948);
// The exit confirmation's Cancel.
const QPoint exitCancel(1060, 586);
// The feedback form's Cancel; the on-screen keyboard's key that hides it.
const QPoint feedbackCancel(1165, 822);
const QPoint keyboardHideKey(1338, 1006);
// The document panel's arrow at its left edge that folds it away.
const QPoint documentPanelClose(1404, 541);
// The message that a call needs a camera (the test display has none): its OK, which also ends
// the call screen under it.
const QPoint noCameraOk(960, 579);
// The top panel: a new video call and the sharing panel.
const QPoint videoCallButton(1707, 40);
// The board header's menu button, and the document panel's button beside the board.
const QPoint boardMenuButton(252, 57);
const QPoint documentPanelButton(1872, 699);

// Where the action menu opens over the board.
const QRect actionMenuArea(4, 944, 320, 80);

// A control and what it leads to: the presses from the board, the part of the screen its screen
// or menu covers, and the presses that close it again.
struct Control
{
    const char* name;
    QVector<QPoint> open;
    QRect shows;
    QVector<QPoint> close;
};

} // namespace

Q_DECLARE_METATYPE(Control)

using namespace ProgramScreens;

// Every control of the bottom bar, the top panel and the board header, pressed from a board as a
// person would: each brings its screen or menu on top, and once it is closed the bottom bar's
// menu still opens.
class TestProgramControls : public QObject
{
    Q_OBJECT

private:
    ProgramFixture m_fixture;
    HubPeers& m_peers = m_fixture.peers();
    QString m_screenshots;
    std::unique_ptr<ProgramRunner> m_program;
    std::unique_ptr<SyntheticPointer> m_pointer;

    void screenshot(const QString& name) { QVERIFY(saveTestScreen(m_screenshots, name)); }

    // Whether the screen has come to rest (two grabs a moment apart show the same), and, when a
    // picture of it from before is given, shows something else than that; within 10 s.
    static bool settled(const QImage& before = QImage())
    {
        QImage last = testScreen();
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < 10000) {
            QTest::qWait(150);
            const QImage now = testScreen();
            if (sameIn(now, last, now.rect()) && (before.isNull() || !sameIn(now, before, now.rect())))
                return true;
            last = now;
        }
        return false;
    }

    // Presses the points one after another, each once what the one before brought (menus and
    // screens come with short fades and slides) has come to rest; false when a press changed
    // nothing.
    bool pressAll(const QVector<QPoint>& points)
    {
        for (const QPoint& point : points) {
            const QImage before = testScreen();
            m_pointer->click(point);
            if (!settled(before))
                return false;
        }
        return true;
    }

private slots:
    void initTestCase()
    {
        if (qEnvironmentVariableIsEmpty("DISPLAY"))
            QSKIP("The program needs a display");
        QString error;
        QVERIFY2(m_fixture.start(&error), qPrintable(error));
        m_screenshots = screenshotFolder(QStringLiteral("program-controls"));
        const TestHubAccount hub = m_peers.addHub(QStringLiteral("200301"), QStringLiteral("Room Controls"));
        m_program = m_fixture.startProgram(hub, QStringLiteral("/hub-controls"));
        QVERIFY(m_program);
        QVERIFY2(m_program->waitForOutput(boardShown, 60000), m_program->output().right(4000).constData());
        QVERIFY(settled());
        m_pointer = std::make_unique<SyntheticPointer>();
        QVERIFY(m_pointer->isOpen());
    }

    void everyControlLeadsSomewhere_data()
    {
        QTest::addColumn<Control>("control");
        const QVector<Control> controls {
            { "menu", { menuButton }, actionMenuArea, { menuButton } },
            { "saved sessions", { menuButton, workspacesEntry }, QRect(400, 300, 1100, 500), { backButton } },
            { "start session", { menuButton, newWorkspaceEntry }, QRect(400, 300, 1100, 500), { backButton } },
            { "exit", { menuButton, exitEntry }, QRect(770, 450, 380, 190), { exitCancel } },
            { "settings", { settingsButton }, QRect(400, 300, 1100, 500), { backButton } },
            { "help", { helpButton }, QRect(100, 90, 700, 120), { feedbackCancel } },
            { "keyboard", { keyboardButton }, QRect(700, 800, 520, 200), { keyboardHideKey } },
            { "volume", { volumeButton }, QRect(1784, 850, 40, 170), { volumeButton } },
            { "share", { shareButton }, QRect(1650, 120, 250, 200), { shareButton } },
            { "video call", { videoCallButton }, QRect(400, 300, 1100, 500), { noCameraOk } },
            { "documents", { documentPanelButton }, QRect(1500, 500, 300, 300), { documentPanelClose } },
            { "board menu", { boardMenuButton }, QRect(240, 120, 150, 100), { boardMenuButton } },
        };
        for (const Control& control : controls)
            QTest::newRow(control.name) << control;
    }

    void everyControlLeadsSomewhere()
    {
        QFETCH(Control, control);
        const QString name = QString::fromLatin1(control.name).replace(QLatin1Char(' '), QLatin1Char('-'));
        const QImage board = testScreen();
        pressAll(control.open);
        screenshot(name + QStringLiteral("-open"));
        const bool shown = !sameIn(testScreen(), board, control.shows);
        pressAll(control.close);
        screenshot(name + QStringLiteral("-closed"));
        const bool closed = sameIn(testScreen(), board, control.shows);
        // The bar's menu still opens and closes (a menu left open, as the exit entry leaves it, is
        // closed first).
        bool menuAfter = true;
        if (!sameIn(testScreen(), board, actionMenuArea)) {
            pressAll({ menuButton });
            menuAfter = sameIn(testScreen(), board, actionMenuArea);
        }
        pressAll({ menuButton });
        screenshot(name + QStringLiteral("-menu-after"));
        menuAfter = menuAfter && !sameIn(testScreen(), board, actionMenuArea);
        pressAll({ menuButton });
        menuAfter = menuAfter && sameIn(testScreen(), board, actionMenuArea);
        QVERIFY2(shown, "nothing shows");
        QVERIFY2(closed, "does not close");
        QVERIFY2(menuAfter, "the menu does not open after");
    }

    // Nothing of that went wrong in the screens' code.
    void noQmlProblems()
    {
        m_program->sendSignal(SIGTERM);
        QVERIFY(m_program->waitForFinished(10000));
        const QString problem = qmlProblemIn(QString::fromUtf8(m_program->output()));
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
    }

    void cleanupTestCase()
    {
        m_pointer.reset();
        ProgramFixture::endProgram(m_program.get(), QStringLiteral("program-controls"));
    }
};

TESSARY_TEST_MAIN(TestProgramControls, QGuiApplication)
#include "tst_program_controls.moc"
