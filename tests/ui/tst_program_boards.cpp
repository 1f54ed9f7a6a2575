// Two programs as two hubs in one workspace: the first adds a board, renames it through the board
// strip's rename icon and dialog and deletes it through its delete icon and dialog, after the
// service kept it once; the second program's board panel and board strip follow by themselves.
// The first program's board menu copies a board the same way, and the connected-hubs panel takes
// it to the other hub's board. When the second program ends without leaving (quit through its
// screens, or killed), the first one drops it from its header and its open connected-hubs panel,
// which keeps a third hub's row.

#include "tests/common/PeerProcess.h"
#include "tests/common/ProgramRunner.h"
#include "tests/common/SocketIOStandIn.h"
#include "tests/common/SyntheticKeyboard.h"
#include "tests/common/SyntheticPointer.h"
#include "tests/ui/ProgramInvitation.h"
#include "tests/ui/ProgramScreens.h"
#include "tests/ui/ProgramTwoHubs.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QRegularExpression>
#include <QRegularExpressionMatch>
#include <QRegularExpressionMatchIterator>
#include <QScopeGuard>
#include <QTest>

#include <csignal>

using namespace ProgramScreens;

namespace {

// The duplicate-board dialog's Duplicate, where the add-board dialog has its Add.
const QPoint duplicateBoardDialogDuplicate(1074, 660);
// The rename dialog's name field and Save; the delete dialog's Delete, where the one-button
// message has its OK.
const QPoint renameField(960, 534);
const QPoint renameSave(1080, 619);
const QPoint deleteConfirm(840, 609);

// The current tile's rename and delete icons in the open strip, for the tile at a 1-based position.
QPoint renameIcon(int position)
{
    return QPoint(478 + 215 * (position - 1) + 60, 774);
}
QPoint deleteIcon(int position)
{
    return QPoint(478 + 215 * (position - 1) + 140, 774);
}

// The board panel's label and the board names, as the workspace screen last reported them.
struct BoardList
{
    QString label;
    QStringList names;
    bool operator==(const BoardList& other) const { return label == other.label && names == other.names; }
};

BoardList lastBoardList(const QByteArray& output)
{
    static const QRegularExpression line(QStringLiteral("HubWorkspaceScreen\\.boardList (\"[^\\n]*\") (\\[[^\\n]*\\])"));
    BoardList last;
    QRegularExpressionMatchIterator it = line.globalMatch(QString::fromUtf8(output));
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        const QJsonArray parts =
            QJsonDocument::fromJson(('[' + match.captured(1) + ',' + match.captured(2) + ']').toUtf8()).array();
        last.label = parts.at(0).toString();
        last.names.clear();
        for (const QJsonValue& name : parts.at(1).toArray())
            last.names.append(name.toString());
    }
    return last;
}

QString describe(const BoardList& list)
{
    return list.label + QStringLiteral(" | ") + list.names.join(QStringLiteral(", "));
}

bool near(const QColor& colour, int red, int green, int blue, int tolerance = 24)
{
    return qAbs(colour.red() - red) <= tolerance && qAbs(colour.green() - green) <= tolerance
        && qAbs(colour.blue() - blue) <= tolerance;
}

// A board dialog over the screen: its white panel at the centre, the grey layer over the board.
bool boardDialogShown(const QImage& image)
{
    return near(image.pixelColor(1140, 640), 255, 255, 255, 8) && near(image.pixelColor(300, 300), 163, 163, 169);
}

// The delete dialog's red Delete button, which the one-button message has not.
bool deleteButtonShown(const QImage& image)
{
    const QColor colour = image.pixelColor(815, 600);
    return colour.red() > 180 && colour.green() < 110 && colour.blue() < 110;
}

// The round board menu button after the board header at the top left: the first dark pixel on
// the header's middle line after the light gap that follows the header.
QPoint boardMenuButton(const QImage& image)
{
    const int y = 58;
    bool inHeader = false, gap = false;
    for (int x = 24; x < 900; ++x) {
        const QColor colour = image.pixelColor(x, y);
        const bool dark = colour.red() + colour.green() + colour.blue() < 3 * 90;
        if (dark && !inHeader)
            inHeader = true;
        else if (!dark && inHeader)
            gap = true;
        else if (dark && gap)
            return QPoint(x + 24, y);
    }
    return QPoint();
}

// The connected-hubs label after the board menu button: the first dark pixel on the header's
// middle line past the button; a null point when there is none.
QPoint connectedHubsLabel(const QImage& image)
{
    const QPoint button = boardMenuButton(image);
    if (button.isNull())
        return QPoint();
    for (int x = button.x() + 26; x < image.width() - 200; ++x) {
        const QColor colour = image.pixelColor(x, button.y());
        if (colour.red() + colour.green() + colour.blue() < 3 * 90)
            return QPoint(x + 8, button.y());
    }
    return QPoint();
}

// The connected-hubs panel under the label (label's left edge at label.x() - 8): 56 below the
// label's middle line its dark panel starts; each row's Go to lies 12 from the panel's right edge.
bool connectedHubsPanelShown(const QImage& image, const QPoint& label)
{
    const QColor colour = image.pixelColor(label.x() - 2, label.y() + 40);
    return near(colour, 0x26, 0x2a, 0x3b, 12);
}

QPoint connectedHubGoTo(const QPoint& label)
{
    return QPoint(label.x() - 8 + 270 - 12 - 34, label.y() + 32 + 36);
}

// The connected-hubs panel's rows: its dark colour down its left margin, clear of the hubs'
// bubbles, one row each 71 px from its top 32 px below the label's middle line; 0 when it is not
// shown.
int panelRows(const QImage& image, const QPoint& label)
{
    const int x = label.x() - 8 + 5;
    const int top = label.y() + 32;
    int y = top + 2;
    while (y < image.height() && near(image.pixelColor(x, y), 0x26, 0x2a, 0x3b, 12))
        ++y;
    return qRound((y + 2 - top) / 71.0);
}

// The area of one row of the panel, inside its edges and rounded corners.
QRect panelRow(const QPoint& label, int row)
{
    return QRect(label.x() - 8 + 4, label.y() + 32 + qRound(row * 71.07) + 4, 264, 64);
}

// Whether two rows show the same hub: the mean lightness of each 4 x 4 square alike. (The rows lie
// at fractions of a pixel apart, which changes the edges of their letters; another name or
// initial changes dozens of squares.)
bool sameRow(const QImage& image, const QRect& row, const QImage& before, const QRect& rowBefore)
{
    const auto lightness = [](const QImage& picture, const QPoint& corner) {
        int sum = 0;
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x)
                sum += picture.pixelColor(corner + QPoint(x, y)).lightness();
        return sum / 16;
    };
    int different = 0;
    for (int y = 0; y + 4 <= row.height(); y += 4)
        for (int x = 0; x + 4 <= row.width(); x += 4)
            different +=
                qAbs(lightness(image, row.topLeft() + QPoint(x, y)) - lightness(before, rowBefore.topLeft() + QPoint(x, y))) > 30
                ? 1
                : 0;
    return different <= 3;
}

// The width of the connected-hubs label: its dark background along a line above the bubbles and
// names, clear of its rounded corners; 0 when it is not shown.
int labelWidth(const QImage& image, const QPoint& label)
{
    const int y = label.y() - 18;
    int x = label.x() - 8 + 6;
    while (x < image.width() && image.pixelColor(x, y).lightness() < 160)
        ++x;
    return x - (label.x() - 8 + 6);
}

// The other hubs' names the workspace screen last reported beside the board's name.
QStringList lastOtherHubs(const QByteArray& output)
{
    static const QRegularExpression line(QStringLiteral("HubWorkspaceScreen\\.otherHubs (\\[[^\\n]*\\])"));
    QStringList names;
    QRegularExpressionMatchIterator it = line.globalMatch(QString::fromUtf8(output));
    while (it.hasNext()) {
        names.clear();
        for (const QJsonValue& name : QJsonDocument::fromJson(it.next().captured(1).toUtf8()).array())
            names.append(name.toString());
    }
    return names;
}

// A Go to that can be pressed is yellow; a disabled one is not.
bool goToEnabled(const QImage& image, const QPoint& goTo)
{
    const QColor colour = image.pixelColor(goTo.x() - 24, goTo.y() - 12);
    return colour.red() > 200 && colour.green() > 170 && colour.blue() < 90;
}

// The bottom bar's menu button and, in its menu over a board, Exit Workspace; the exit
// confirmation's Quit Workspace.
const QPoint bottomMenu(24, 1056), exitAction(273, 970);
const QPoint quitWorkspace(875, 586);

// The exit confirmation: its dark box over the dimmed window, with the yellow Quit Workspace.
bool exitConfirmationShown(const QImage& image)
{
    const QColor button = image.pixelColor(quitWorkspace.x() - 60, quitWorkspace.y());
    return darkAt(image, { QPoint(960, 460) }, 50) && button.red() > 200 && button.green() > 170 && button.blue() < 90;
}

} // namespace

class TestProgramBoards : public QObject, private TwoHubFixture
{
    Q_OBJECT

private:
    // Both programs report the same board list, this one, within a few seconds.
    bool bothFollow(const BoardList& expectedA, const BoardList& expectedB)
    {
        return PeerProcess::waitUntil(
            [&] { return lastBoardList(m_a->output()) == expectedA && lastBoardList(m_b->output()) == expectedB; }, 5000);
    }

    QString followFailure(const BoardList& expectedA, const BoardList& expectedB)
    {
        return QStringLiteral("A: %1 (wanted %2); B: %3 (wanted %4); outputs in %5 and %6")
            .arg(describe(lastBoardList(m_a->output())), describe(expectedA), describe(lastBoardList(m_b->output())),
                 describe(expectedB), keptOutput(*m_a, QStringLiteral("a")), keptOutput(*m_b, QStringLiteral("b")));
    }

    // The service's requests of a method to the board itself (not to its items or pictures).
    QVector<RecordedRequest> boardRequests(const QByteArray& method, const QString& board)
    {
        QVector<RecordedRequest> found;
        for (const RecordedRequest& request : requestsTo(m_peers.cloud(), method, "/boards/" + board.toUtf8()))
            if (request.path.endsWith("/boards/" + board.toUtf8()))
                found.append(request);
        return found;
    }

    // Presses the point on the first program's screen; true once a board dialog is shown there.
    static bool openDialog(SyntheticPointer& pointer, const QPoint& at)
    {
        pointer.click(at);
        const bool shown = PeerProcess::waitUntil([] { return boardDialogShown(testScreen()); }, 5000);
        QTest::qWait(300);
        return shown;
    }

    static bool dialogGone()
    {
        return PeerProcess::waitUntil([] { return !boardDialogShown(testScreen()); }, 5000);
    }

private slots:
    void initTestCase()
    {
        if (qEnvironmentVariableIsEmpty("DISPLAY"))
            QSKIP("The program needs a display");
        QString error;
        QVERIFY2(startPeers(QStringLiteral("program-boards"), &error), qPrintable(error));
        QVERIFY2(startPrograms(&error), qPrintable(error));
        const QString invited = inviteThroughTheScreens(*m_a, *m_b, m_displayB, m_hubB);
        QVERIFY2(invited.isEmpty(),
                 qPrintable(invited + QStringLiteral("; outputs in ") + keptOutput(*m_a, QStringLiteral("a"))
                            + QStringLiteral(" and ") + keptOutput(*m_b, QStringLiteral("b"))));
        QTest::qWait(1000);
    }

    void cleanupTestCase() { endPrograms(); }

    // A board added on the first program, renamed through the strip's rename icon and dialog,
    // kept once by the service and then deleted through the delete icon and dialog: the second
    // program's label and board strip follow each step, and its own board stays on screen.
    void renameAndDeleteFollowOnTheOtherHub()
    {
        SyntheticPointer pointerA;
        SyntheticKeyboard keyboardA;
        SyntheticPointer pointerB(m_displayB.name());
        QVERIFY(pointerA.isOpen() && keyboardA.isOpen() && pointerB.isOpen());
        const QString first = lastBoard(m_a->output());
        QCOMPARE(lastBoard(m_b->output()), first);
        const BoardList one { QStringLiteral("Board 1 of 1"), { QStringLiteral("Board 1") } };
        QVERIFY2(bothFollow(one, one), qPrintable(followFailure(one, one)));

        // A new board on A through the panel; A opens it, B stays on the first.
        const int shownA = shownBoards(m_a->output()).size();
        QVERIFY2(openDialog(pointerA, addBoardButton), "no add-board dialog");
        pointerA.click(addBoardDialogAdd);
        QVERIFY2(PeerProcess::waitUntil([&] { return shownBoards(m_a->output()).size() > shownA; }, 30000),
                 qPrintable(keptOutput(*m_a, QStringLiteral("a"))));
        const QString second = lastBoard(m_a->output());
        QVERIFY(second != first);
        const QStringList added { QStringLiteral("Board 1"), QStringLiteral("New Board 2") };
        BoardList onA { QStringLiteral("Board 2 of 2"), added }, onB { QStringLiteral("Board 1 of 2"), added };
        QVERIFY2(bothFollow(onA, onB), qPrintable(followFailure(onA, onB)));

        // Both strips open: A's to act on its current tile, B's to show that it follows.
        pointerA.click(showBoardsButton);
        pointerB.click(showBoardsButton);
        QTest::qWait(1200);
        QVERIFY(screenshots(QStringLiteral("added")));

        // Rename through the current tile's icon and the dialog.
        m_peers.cloud().clearRequests();
        QVERIFY2(openDialog(pointerA, renameIcon(2)), "no rename dialog from the current tile's rename icon");
        pointerA.click(renameField);
        QTest::qWait(200);
        QVERIFY(keyboardA.type(QStringLiteral("Plan B")));
        QTest::qWait(300);
        QVERIFY(saveTestScreen(m_screenshots, QStringLiteral("a-rename-dialog")));
        pointerA.click(renameSave);
        QVERIFY2(dialogGone(), "the dialog stays");
        const QStringList renamed { QStringLiteral("Board 1"), QStringLiteral("Plan B") };
        onA = { QStringLiteral("Board 2 of 2"), renamed };
        onB = { QStringLiteral("Board 1 of 2"), renamed };
        QVERIFY2(bothFollow(onA, onB), qPrintable(followFailure(onA, onB)));
        const QVector<RecordedRequest> puts = boardRequests("PUT", second);
        QCOMPARE(puts.size(), 1);
        const QJsonObject put = QJsonDocument::fromJson(puts.constFirst().body).object();
        QCOMPARE(put.value(QStringLiteral("title")).toString(), QStringLiteral("Plan B"));
        QCOMPARE(put.value(QStringLiteral("pageOrder")).toInt(), 2);
        QTest::qWait(500);
        QVERIFY(screenshots(QStringLiteral("renamed")));

        // The service keeps the board once: the message says so, and nothing changes anywhere.
        m_peers.cloud().clearRequests();
        m_peers.cloud().script(
            QJsonObject { { "method", "DELETE" }, { "pathPrefix", "/sec/hub/workspaces/" }, { "status", 500 }, { "times", 1 } });
        QVERIFY2(openDialog(pointerA, deleteIcon(2)), "no delete dialog from the current tile's delete icon");
        QVERIFY(deleteButtonShown(testScreen()));
        QVERIFY(saveTestScreen(m_screenshots, QStringLiteral("a-delete-dialog")));
        pointerA.click(deleteConfirm);
        QTRY_COMPARE_WITH_TIMEOUT(boardRequests("DELETE", second).size(), 1, 10000);
        QVERIFY2(PeerProcess::waitUntil(
                     [] {
                         const QImage image = testScreen();
                         return boardDialogShown(image) && !deleteButtonShown(image);
                     },
                     5000),
                 "no message that the board could not be deleted");
        QTest::qWait(300);
        QVERIFY(saveTestScreen(m_screenshots, QStringLiteral("a-cannot-delete")));
        pointerA.click(deleteConfirm);
        QVERIFY2(dialogGone(), "the dialog stays");
        QTest::qWait(1000);
        QCOMPARE(lastBoardList(m_a->output()), onA);
        QCOMPARE(lastBoardList(m_b->output()), onB);
        QCOMPARE(lastBoard(m_a->output()), second);

        // Deleted for good: A shows the first board again, B's label and strip lose the board.
        m_peers.cloud().clearRequests();
        const int shownAfterA = shownBoards(m_a->output()).size();
        const int shownAfterB = shownBoards(m_b->output()).size();
        QVERIFY2(openDialog(pointerA, deleteIcon(2)), "no delete dialog from the current tile's delete icon");
        pointerA.click(deleteConfirm);
        QVERIFY2(dialogGone(), "the dialog stays");
        QVERIFY2(bothFollow(one, one), qPrintable(followFailure(one, one)));
        QTRY_COMPARE_WITH_TIMEOUT(shownBoards(m_a->output()).size(), shownAfterA + 1, 30000);
        QCOMPARE(lastBoard(m_a->output()), first);
        QCOMPARE(boardRequests("DELETE", second).size(), 1);
        // Nothing of the deleted board was kept: no picture of it went to the service.
        QCOMPARE(requestsTo(m_peers.cloud(), "PUT", "/boards/" + second.toUtf8() + "/thumbnails").size(), 0);
        QTest::qWait(1500);
        QVERIFY(screenshots(QStringLiteral("deleted")));
        QCOMPARE(shownBoards(m_b->output()).size(), shownAfterB);
        QCOMPARE(lastBoard(m_b->output()), first);
        QCOMPARE(shownBoards(m_a->output()).size(), shownAfterA + 1);
    }

    // The board menu beside the board's name copies the board on the duplicate tab of the
    // add-board dialog; the copy opens on the first program and joins the second one's strip.
    // (The workspace holds the one board that the test before left.)
    void boardMenuCopiesTheBoard()
    {
        SyntheticPointer pointerA;
        QVERIFY(pointerA.isOpen());
        m_peers.cloud().clearRequests();
        const QString first = lastBoard(m_a->output());
        const int shownA = shownBoards(m_a->output()).size();
        const QPoint menuButton = boardMenuButton(testScreen());
        QVERIFY2(!menuButton.isNull(), "no board menu button beside the board's name");
        pointerA.click(menuButton);
        QTest::qWait(500);
        QVERIFY(saveTestScreen(m_screenshots, QStringLiteral("a-board-menu")));
        // The menu's second row, Duplicate: the menu hangs 8 px under the 76 px header at y 20,
        // its three rows 131 px in all, from the button's left edge.
        QVERIFY2(openDialog(pointerA, QPoint(menuButton.x() - 24 + 72, 20 + 76 + 8 + 131 / 2)), "no duplicate dialog");
        QVERIFY(saveTestScreen(m_screenshots, QStringLiteral("a-duplicate-dialog")));
        pointerA.click(duplicateBoardDialogDuplicate);
        QVERIFY2(PeerProcess::waitUntil([&] { return shownBoards(m_a->output()).size() > shownA; }, 30000),
                 qPrintable(keptOutput(*m_a, QStringLiteral("a"))));
        QVERIFY(lastBoard(m_a->output()) != first);
        const QStringList copied { QStringLiteral("Board 1"), QStringLiteral("Board 1 (copy)") };
        const BoardList onA { QStringLiteral("Board 2 of 2"), copied }, onB { QStringLiteral("Board 1 of 2"), copied };
        QVERIFY2(bothFollow(onA, onB), qPrintable(followFailure(onA, onB)));
        QCOMPARE(requestsTo(m_peers.cloud(), "POST", "/boards/copy").size(), 1);
        QTest::qWait(1500);
        QVERIFY(screenshots(QStringLiteral("copied")));
    }

    // The label beside the board's name shows the other hub; a tap shows the connected-hubs panel
    // with the board that hub is on. Its Go to takes the first program to that board and closes
    // the panel; shown again, the panel names "this board" and offers no Go to. (The first program
    // shows the copy that the test before made, the second the first board.)
    void connectedHubsPanelGoesToTheOtherHubsBoard()
    {
        SyntheticPointer pointerA;
        QVERIFY(pointerA.isOpen());
        const QString boardOfB = lastBoard(m_b->output());
        QVERIFY(lastBoard(m_a->output()) != boardOfB);

        const QPoint labelA = connectedHubsLabel(testScreen());
        QVERIFY2(!labelA.isNull(), "no connected-hubs label beside the board menu");
        QVERIFY(!connectedHubsPanelShown(testScreen(), labelA));
        pointerA.click(labelA);
        QVERIFY2(PeerProcess::waitUntil([&] { return connectedHubsPanelShown(testScreen(), labelA); }, 5000),
                 "the tap on the label showed no panel");
        const QPoint goToA = connectedHubGoTo(labelA);
        QVERIFY2(goToEnabled(testScreen(), goToA), "the other hub is on another board, but Go to is disabled");
        QTest::qWait(300);
        QVERIFY(saveTestScreen(m_screenshots, QStringLiteral("a-connected-hubs")));

        const int shownA = shownBoards(m_a->output()).size();
        pointerA.click(goToA);
        QVERIFY2(PeerProcess::waitUntil([&] { return shownBoards(m_a->output()).size() > shownA; }, 30000),
                 qPrintable(keptOutput(*m_a, QStringLiteral("a"))));
        QCOMPARE(lastBoard(m_a->output()), boardOfB);
        QVERIFY2(PeerProcess::waitUntil([&] { return !connectedHubsPanelShown(testScreen(), labelA); }, 5000),
                 "the panel stays after Go to");
        QTest::qWait(1000);
        QVERIFY(saveTestScreen(m_screenshots, QStringLiteral("a-after-go-to")));

        // Both on that board now: the panel names it "this board" and offers no Go to; a press
        // elsewhere closes it. (The label follows the shorter board name.)
        const QPoint label = connectedHubsLabel(testScreen());
        QVERIFY2(!label.isNull(), "no connected-hubs label beside the board menu");
        pointerA.click(label);
        QVERIFY2(PeerProcess::waitUntil([&] { return connectedHubsPanelShown(testScreen(), label); }, 5000),
                 "the tap on the label showed no panel");
        QVERIFY2(PeerProcess::waitUntil([&] { return !goToEnabled(testScreen(), connectedHubGoTo(label)); }, 10000),
                 "Go to is offered for a hub on the same board");
        QTest::qWait(300);
        QVERIFY(screenshots(QStringLiteral("connected-hubs-same-board")));
        pointerA.click(QPoint(900, 600));
        QVERIFY(PeerProcess::waitUntil([&] { return !connectedHubsPanelShown(testScreen(), label); }, 5000));

        // The program that joined knows the first one too: the service's workspace record lists
        // the hubs in the workspace, the one that opened it included.
        QVERIFY2(PeerProcess::waitUntil([&] { return !connectedHubsLabel(m_displayB.grab()).isNull(); }, 10000),
                 "no connected-hubs label on the program that joined");
    }

    // The second program ends without leaving the workspace: quit through its own screens (Exit
    // Workspace, then Quit Workspace on the confirmation, which quits at once), or killed. A third
    // hub, "Annex", is in the workspace too (as the hub server tells the first program), so the
    // connected-hubs panel, open when the second program ends, stays open. The first program
    // hears of the end from the hub server: its notice says that hub left, and within 5 s of the
    // end the panel shows one row, Annex's as it was, and the label beside the board's name only
    // Annex. Once Annex leaves too, the label and the panel go. Before the kill the second program
    // comes back into the workspace.
    void hubThatEndsIsDropped_data()
    {
        QTest::addColumn<bool>("quitOnScreen");
        QTest::newRow("quits through its screens") << true;
        QTest::newRow("killed") << false;
    }

    void hubThatEndsIsDropped()
    {
        QFETCH(bool, quitOnScreen);
        if (!m_b->isRunning()) {
            keptOutput(*m_b, QStringLiteral("b-ended"));
            m_b = startProgramB();
            QVERIFY(m_b);
            QVERIFY2(m_b->waitForOutput(boardShown, 90000), qPrintable(keptOutput(*m_b, QStringLiteral("b"))));
            QTest::qWait(1000);
            const QString invited = inviteThroughTheScreens(*m_a, *m_b, m_displayB, m_hubB);
            QVERIFY2(invited.isEmpty(), qPrintable(invited + QStringLiteral("; outputs in ") + keptOutput(*m_a, QStringLiteral("a"))
                                                   + QStringLiteral(" and ") + keptOutput(*m_b, QStringLiteral("b"))));
        }
        SyntheticPointer pointerA;
        QVERIFY(pointerA.isOpen());
        QPoint label;
        QVERIFY2(PeerProcess::waitUntil([&] { return !(label = connectedHubsLabel(testScreen())).isNull(); }, 10000),
                 "no connected-hubs label beside the board menu");
        QTRY_COMPARE_WITH_TIMEOUT(lastOtherHubs(m_a->output()), QStringList { m_hubB.name }, 10000);

        // The second hub's row in the panel, alone.
        pointerA.click(label);
        QVERIFY2(PeerProcess::waitUntil([&] { return panelRows(testScreen(), label) == 1; }, 5000),
                 "the tap on the label showed no panel of one row");
        QTest::qWait(300);
        const QImage withB = testScreen();

        // Annex joins: the panel, still open, grows a row; the second hub's row is one of the two.
        QString workspace;
        const QJsonArray boards = m_peers.cloud().control("GET", "/state").toObject().value(QStringLiteral("boards")).toArray();
        for (const QJsonValue& board : boards)
            if (board.toObject().value(QStringLiteral("uuid")).toString() == lastBoard(m_a->output()))
                workspace = board.toObject().value(QStringLiteral("workspace")).toString();
        QVERIFY(!workspace.isEmpty());
        const QString annex = QStringLiteral("<hub-info id=\"330003\" name=\"Annex\"/>");
        const QString annexLeft = QStringLiteral("<workspace-left workspace-id=\"%1\">%2</workspace-left>").arg(workspace, annex);
        QVERIFY(m_peers.hubServer().push(
            m_hubA.jid(), QStringLiteral("<workspace-joined workspace-id=\"%1\">%2</workspace-joined>").arg(workspace, annex)));
        // Whatever happens, the next row finds Annex gone.
        auto annexLeaves = qScopeGuard([&] { m_peers.hubServer().push(m_hubA.jid(), annexLeft); });
        QTRY_COMPARE_WITH_TIMEOUT(lastOtherHubs(m_a->output()), (QStringList { m_hubB.name, QStringLiteral("Annex") }), 10000);
        QVERIFY2(PeerProcess::waitUntil([&] { return panelRows(testScreen(), label) == 2; }, 5000),
                 "the panel did not grow Annex's row");
        QTest::qWait(500);
        const QImage withBoth = testScreen();
        QVERIFY(saveTestScreen(m_screenshots, QStringLiteral("a-connected-hubs-three")));
        const int rowOfB = sameRow(withBoth, panelRow(label, 0), withB, panelRow(label, 0)) ? 0 : 1;
        QVERIFY2(sameRow(withBoth, panelRow(label, rowOfB), withB, panelRow(label, 0)),
                 "the second hub's row changed when Annex came");
        const QRect annexRow = panelRow(label, 1 - rowOfB);
        QVERIFY2(!sameRow(withBoth, annexRow, withB, panelRow(label, 0)), "Annex's row looks like the second hub's");
        const int widthWithBoth = labelWidth(withBoth, label);
        QVERIFY2(widthWithBoth > labelWidth(withB, label), "the label did not grow with Annex's name");

        const QByteArray left = "HubWorkspaceScreen.notice " + m_hubB.name.toUtf8() + " has left this session\n";
        const int leftBefore = m_a->output().count(left);
        if (quitOnScreen) {
            SyntheticPointer pointerB(m_displayB.name());
            QVERIFY(pointerB.isOpen());
            pointerB.click(bottomMenu);
            QTest::qWait(800);
            pointerB.click(exitAction);
            QVERIFY2(PeerProcess::waitUntil([&] { return exitConfirmationShown(m_displayB.grab()); }, 5000),
                     "Exit Workspace showed no confirmation");
            QVERIFY(m_displayB.saveScreenshot(m_screenshots, QStringLiteral("b-exit-confirmation")));
            pointerB.click(quitWorkspace);
        } else {
            m_b->sendSignal(SIGKILL);
        }
        QVERIFY2(m_b->waitForFinished(15000), "the second program did not end");
        if (quitOnScreen)
            QCOMPARE(m_b->exitCode(), 0);
        QElapsedTimer ended;
        ended.start();

        QVERIFY2(PeerProcess::waitUntil([&] { return m_a->output().count(left) > leftBefore; }, 5000),
                 qPrintable(QStringLiteral("no notice that the hub left: ") + keptOutput(*m_a, QStringLiteral("a"))));
        // Still shown: the panel open with Annex's row alone, as it was, and the label with Annex
        // alone, narrower than with both names. (The board's header loses the second hub too, so
        // the label and its panel move left.)
        const auto stillShown = [&](const QImage& screen) {
            QStringList where;
            const QPoint now = connectedHubsLabel(screen);
            if (now.isNull())
                return QStringList { QStringLiteral("no label beside the board menu, which") };
            const int rows = panelRows(screen, now);
            if (rows != 1)
                where << QStringLiteral("the panel, of %1 rows").arg(rows);
            else if (!sameRow(screen, panelRow(now, 0), withBoth, annexRow))
                where << QStringLiteral("the panel's row, which is not Annex's");
            if (lastOtherHubs(m_a->output()) != QStringList { QStringLiteral("Annex") })
                where << QStringLiteral("the header's names (") + lastOtherHubs(m_a->output()).join(", ") + QLatin1Char(')');
            const int width = labelWidth(screen, now);
            if (width >= widthWithBoth)
                where << QStringLiteral("the header's label, %1 px wide (%2 with both)").arg(width).arg(widthWithBoth);
            return where;
        };
        if (!PeerProcess::waitUntil([&] { return stillShown(testScreen()).isEmpty(); }, 5000 - int(ended.elapsed()))) {
            const QImage screen = testScreen();
            QVERIFY(saveTestScreen(m_screenshots, QStringLiteral("a-still-shown")));
            QFAIL(qPrintable(stillShown(screen).join(QStringLiteral(" and ")) + QStringLiteral(" still show the hub that ended")));
        }
        qInfo("dropped %lld ms after the second program ended", ended.elapsed());
        QTest::qWait(300);
        QVERIFY(saveTestScreen(m_screenshots, quitOnScreen ? QStringLiteral("a-after-quit") : QStringLiteral("a-after-kill")));

        // Annex leaves as well: the last other hub gone, the label and the panel go from where
        // they were (the board's header stays as it is).
        const QPoint lastLabel = connectedHubsLabel(testScreen());
        annexLeaves.dismiss();
        QVERIFY(m_peers.hubServer().push(m_hubA.jid(), annexLeft));
        QTRY_COMPARE_WITH_TIMEOUT(lastOtherHubs(m_a->output()), QStringList(), 10000);
        QVERIFY2(PeerProcess::waitUntil(
                     [&] {
                         const QImage screen = testScreen();
                         return labelWidth(screen, lastLabel) == 0 && panelRows(screen, lastLabel) == 0;
                     },
                     5000),
                 "the label or the panel stays with no other hub");
    }
};

TESSARY_TEST_MAIN(TestProgramBoards, QGuiApplication)
#include "tst_program_boards.moc"
