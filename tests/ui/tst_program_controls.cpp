#include "tests/common/PeerProcess.h"
#include "tests/common/ProgramFixture.h"
#include "tests/common/ProgramRunner.h"
#include "tests/common/SyntheticPointer.h"
#include "tests/common/TestEnvironment.h"
#include "tests/hub/HubPeers.h"
#include "tests/ui/ProgramScreens.h"

#include <QColor>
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

// A part of a screen mostly of one colour: at least nine tenths of the area's pixels within a
// small distance of it.
struct Patch
{
    QRect area;
    QColor colour;
};

bool patchShown(const QImage& image, const Patch& patch)
{
    int near = 0;
    for (int y = patch.area.top(); y <= patch.area.bottom(); ++y)
        for (int x = patch.area.left(); x <= patch.area.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            near +=
                qAbs(c.red() - patch.colour.red()) + qAbs(c.green() - patch.colour.green()) + qAbs(c.blue() - patch.colour.blue())
                    < 40
                ? 1
                : 0;
        }
    return near * 10 >= patch.area.width() * patch.area.height() * 9;
}

// What only one full-window screen shows, as patches of its own colours: the whole look is there
// or it is not that screen.
struct Look
{
    const char* screen;
    QVector<Patch> patches;
};

const QColor yellow(0xff, 0xd1, 0x00);
const QVector<Look> looks {
    // The white page with the sort list's yellow mark by "Last modified" and the yellow frame of
    // the open session's card.
    { "saved sessions", { { QRect(108, 426, 4, 30), yellow }, { QRect(500, 391, 240, 2), yellow } } },
    // The white page with the yellow mark by "Workspace info" and the filled dark Back.
    { "settings", { { QRect(80, 388, 4, 28), yellow }, { QRect(112, 928, 28, 40), QColor(0x26, 0x2a, 0x3b) } } },
    // The save prompt of the open session over the dimmed board: its red Delete.
    { "start session",
      { { QRect(712, 696, 80, 40), QColor(0xf3, 0x29, 0x00) }, { QRect(300, 300, 300, 100), QColor(0x3a, 0x3d, 0x45) } } },
    // The start-call screen's near-black with the no-camera message's yellow OK.
    { "video call", { { QRect(890, 560, 50, 40), yellow }, { QRect(200, 250, 500, 150), QColor(0x18, 0x18, 0x1c) } } },
    // The feedback form's dark layer and the white frame of its comment box.
    { "help", { { QRect(472, 580, 1, 150), Qt::white }, { QRect(200, 500, 200, 200), QColor(0x21, 0x24, 0x2e) } } },
};

bool lookShown(const QImage& image, const Look& look)
{
    for (const Patch& patch : look.patches)
        if (!patchShown(image, patch))
            return false;
    return true;
}

// The full-window screens the picture shows, by their looks.
QStringList screensShown(const QImage& image)
{
    QStringList shown;
    for (const Look& look : looks)
        if (lookShown(image, look))
            shown << QString::fromLatin1(look.screen);
    return shown;
}

// A control and what it leads to: the presses from the board, the part of the screen its screen
// or menu covers (and gives back once closed), the full-window screen it shows (by its look;
// empty for a menu or a panel, told by the part it covers), and the presses that close it again.
struct Control
{
    const char* name;
    QVector<QPoint> open;
    QRect shows;
    const char* screen;
    QVector<QPoint> close;
};

} // namespace

Q_DECLARE_METATYPE(Control)

using namespace ProgramScreens;

// Every control of the bottom bar, the top panel and the board header, pressed from a board as a
// person would: each brings its own screen (told by what only that screen shows) or menu on top,
// every press changes what is shown, and once it is closed the bottom bar's menu still opens.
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
        const QRect wholeWindow(400, 300, 1100, 500);
        const QVector<Control> controls {
            { "menu", { menuButton }, actionMenuArea, "", { menuButton } },
            { "saved sessions", { menuButton, workspacesEntry }, wholeWindow, "saved sessions", { backButton } },
            { "start session", { menuButton, newWorkspaceEntry }, wholeWindow, "start session", { backButton } },
            { "exit", { menuButton, exitEntry }, QRect(770, 450, 380, 190), "", { exitCancel } },
            { "settings", { settingsButton }, wholeWindow, "settings", { backButton } },
            { "help", { helpButton }, QRect(100, 90, 700, 120), "help", { feedbackCancel } },
            { "keyboard", { keyboardButton }, QRect(700, 800, 520, 200), "", { keyboardHideKey } },
            { "volume", { volumeButton }, QRect(1784, 850, 40, 170), "", { volumeButton } },
            { "share", { shareButton }, QRect(1650, 120, 250, 200), "", { shareButton } },
            { "video call", { videoCallButton }, wholeWindow, "video call", { noCameraOk } },
            { "documents", { documentPanelButton }, QRect(1500, 500, 300, 300), "", { documentPanelClose } },
            { "board menu", { boardMenuButton }, QRect(240, 120, 150, 100), "", { boardMenuButton } },
        };
        for (const Control& control : controls)
            QTest::newRow(control.name) << control;
    }

    void everyControlLeadsSomewhere()
    {
        QFETCH(Control, control);
        const QString name = QString::fromLatin1(control.name).replace(QLatin1Char(' '), QLatin1Char('-'));
        const QImage board = testScreen();
        QVERIFY2(screensShown(board).isEmpty(), qPrintable(QStringLiteral("the board shows as ") + screensShown(board).join(", ")));
        const bool opened = pressAll(control.open);
        screenshot(name + QStringLiteral("-open"));
        const QImage open = testScreen();
        // Its own screen and no other; a menu or panel changes the part it covers and shows no
        // full-window screen.
        const QStringList screens = screensShown(open);
        const QString expected = QString::fromLatin1(control.screen);
        const bool shown =
            expected.isEmpty() ? !sameIn(open, board, control.shows) && screens.isEmpty() : screens == QStringList { expected };
        const bool closePressed = pressAll(control.close);
        screenshot(name + QStringLiteral("-closed"));
        const bool closed = sameIn(testScreen(), board, control.shows) && screensShown(testScreen()).isEmpty();
        // The bar's menu still opens and closes (a menu left open, as the exit entry leaves it, is
        // closed first).
        bool menuAfter = true;
        if (!sameIn(testScreen(), board, actionMenuArea)) {
            menuAfter = pressAll({ menuButton });
            menuAfter = menuAfter && sameIn(testScreen(), board, actionMenuArea);
        }
        menuAfter = pressAll({ menuButton }) && menuAfter;
        screenshot(name + QStringLiteral("-menu-after"));
        menuAfter = menuAfter && !sameIn(testScreen(), board, actionMenuArea);
        menuAfter = pressAll({ menuButton }) && menuAfter;
        menuAfter = menuAfter && sameIn(testScreen(), board, actionMenuArea);
        QVERIFY2(opened, "a press to open it changed nothing");
        QVERIFY2(shown,
                 qPrintable(QStringLiteral("it does not show %1; the screen shows: %2")
                                .arg(expected.isEmpty() ? QStringLiteral("its menu or panel") : expected,
                                     screens.isEmpty() ? QStringLiteral("no full-window screen") : screens.join(", "))));
        QVERIFY2(closePressed, "a press to close it changed nothing");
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
