// Two programs in one workspace as two hubs: the first, on the test's display, invites the second,
// on a display of its own, through its sharing panel. Every change made then on the first one
// shows on the second within two seconds and reaches the service once: a stroke (with the first
// one's undo button lit by the service's status), its undo and redo, a rectangle moved, restyled
// and erased with the pie menu's tools, a text box written and opened again (held on the second
// meanwhile), an added board and a new order of the boards, a document uploaded through the
// document panel, and the workspace renamed in the saved sessions.

#include "tests/common/PeerProcess.h"
#include "tests/common/ProgramRunner.h"
#include "tests/common/SocketIOStandIn.h"
#include "tests/common/SyntheticKeyboard.h"
#include "tests/common/SyntheticPointer.h"
#include "tests/ui/ProgramInvitation.h"
#include "tests/ui/ProgramScreens.h"
#include "tests/ui/ProgramTwoHubs.h"

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QRegularExpression>
#include <QTest>
#include <QTextDocument>

#include <csignal>
#include <functional>
#include <memory>

namespace {

// Where a person taps on a 1920 x 1080 screen with a board shown.
// The pie menu's select button, open, with the cursor and area-select tools, its eraser and its
// shapes with the red of their colour ring.
const QPoint selectTools(1652, 488), cursorTool(1640, 444), areaSelectTool(1608, 476);
const QPoint eraserTools(1776, 540), shapeTools(1704, 610), shapeRed(1671, 645);
// The undo and redo buttons.
const QPoint undoButton(1872, 756), redoButton(1872, 816);
// The board strip's first tile and a point of its second one.
const QPoint firstTile(578, 770), secondTile(830, 770);
// The document panel's button, the empty panel's "Add a document", the chooser's second row (the
// program's own folder of board dumps comes first) and its Add.
const QPoint documentPanelButton(1872, 699), addFirstDocument(1669, 656);
const QPoint chooserSecondRow(741, 298), chooserAdd(1185, 680);
// The bottom bar's menu and its "Saved sessions"; the open workspace's card menu there with its
// Rename, the rename screen's field and button, and the sessions' Back.
const QPoint bottomMenu(24, 1056), savedSessions(161, 970);
const QPoint cardMenu(740, 638), cardRename(708, 681), renameField(960, 591), renameConfirm(1092, 676);
const QPoint sessionsBack(168, 948);

// The stroke: from, to, a point on it and a point of the board beside it.
const QPoint strokeFrom(700, 450), strokeTo(1100, 650);
const QPoint strokeMiddle(900, 550), strokeBeside(900, 490);
// The rectangle, away from the stroke: drawn from one corner to the other, a point of its top
// edge with a point inside beside it; moved down by the drag of its top edge.
const QPoint rectangleFrom(200, 250), rectangleTo(450, 400);
const QPoint rectangleEdge(325, 250), rectangleInside(325, 290);
const QPoint movedEdge(325, 600), movedInside(325, 640);
// The pie menu's text button (its own tool is the text box).
const QPoint textTools(1755, 591);
// The text box: where the text tool's click puts it (its top left corner), a point of it once it
// has shrunk to its text and the board around it where its frame runs, the part of it its first
// line of text is written in, and a point of the board clear of it with the area where the frame
// of a text box made there would run.
const QPoint textBoxAt(300, 230), textBoxGrip(330, 260);
const QRect textBoxFrame(290, 220, 470, 80);
const QRect textBoxLine(310, 240, 430, 40);
const QPoint besideTextBox(1300, 250);
const QRect besideTextBoxFrame(1290, 240, 470, 80);
// The board around the text box, with room for the lines it grows by.
const QRect textBoxBoard(290, 220, 470, 200);
// How long the first hub may take to show its own text box editor after the tap.
constexpr int kEditorOpenMs = 20000;
// What is written into it, and what is added when it is opened again.
const QString firstWords = QStringLiteral("Hello");
const QString moreWords = QStringLiteral(" again");
// A band around the moved rectangle only, and an eraser stroke across its top edge.
const QPoint bandFrom(150, 540), bandTo(520, 800);
const QPoint eraseFrom(300, 560), eraseTo(300, 650);

const QString documentName = QStringLiteral("agenda.pdf");
const QString newWorkspaceName = QStringLiteral("Quarterly plan");

using ProgramScreens::Screen;

// Whether some pixel of the area passes the test.
bool anyPixel(const Screen& screen, const QRect& area, const std::function<bool(const QColor&)>& test)
{
    const QImage image = screen(area);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (test(image.pixelColor(x, y)))
                return true;
    return false;
}

// The brightest point of a round button's icon (undo or redo), as the sum of its channels: the
// icon is white while the button is enabled and grey while it is not.
int iconLevel(const Screen& screen, const QPoint& button)
{
    const QImage image = screen(QRect(button - QPoint(12, 12), QSize(24, 24)));
    int brightest = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor colour = image.pixelColor(x, y);
            brightest = qMax(brightest, colour.red() + colour.green() + colour.blue());
        }
    return brightest;
}

// Whether the shapes' red is drawn around the point.
bool redAt(const Screen& screen, const QPoint& point)
{
    return anyPixel(screen, QRect(point - QPoint(4, 4), QSize(9, 9)),
                    [](const QColor& c) { return c.red() > 150 && c.green() < 90 && c.blue() < 90; });
}

// Whether the green frame of a selected shape runs above the point, between it and 60 pixels up.
bool selectionFrameAbove(const Screen& screen, const QPoint& point)
{
    return anyPixel(screen, QRect(point.x(), point.y() - 60, 1, 52),
                    [](const QColor& c) { return c.green() > 100 && c.red() < 50 && c.blue() < 50; });
}

// The open document panel without documents: its yellow "Add a document".
bool emptyDocumentPanel(const Screen& screen)
{
    return anyPixel(screen, QRect(addFirstDocument, QSize(1, 1)),
                    [](const QColor& c) { return c.red() > 200 && c.green() > 170 && c.blue() < 90; });
}

// The open document panel's first row: the red file icon of a PDF at its left.
bool pdfRowShown(const Screen& screen)
{
    return anyPixel(screen, QRect(1460, 655, 40, 45),
                    [](const QColor& c) { return c.red() > 200 && c.green() < 130 && c.blue() < 130; });
}

} // namespace

using namespace ProgramScreens;

class TestProgramTwoHubsSync : public QObject, private TwoHubFixture
{
    Q_OBJECT

private:
    std::unique_ptr<SyntheticPointer> m_pointerA, m_pointerB;
    std::unique_ptr<SyntheticKeyboard> m_keyboardA;
    QString m_workspace, m_board;
    // The undo and redo icons' level while they are disabled, read before the first change.
    int m_disabledIconLevel = -1;
    // How long each change took to show on the other hub.
    QVector<QPair<QString, qint64>> m_delays;

    const Screen screenA = [](const QRect& area) { return testScreen(area); };
    const Screen screenB = [this](const QRect& area) { return m_displayB.grab(area); };

    // Whether the first hub's undo or redo button is enabled: its icon clearly brighter than it was
    // while disabled.
    bool lit(const QPoint& button) { return iconLevel(screenA, button) > m_disabledIconLevel + 120; }

    // A new change starts: the service's record from here on is the change's alone.
    QElapsedTimer startChange()
    {
        m_peers.cloud().clearRequests();
        m_peers.cloud().clearEvents();
        QElapsedTimer timer;
        timer.start();
        return timer;
    }

    // Waits until the change shows on the other hub and records how long after the action's end
    // it did (measured to the end of the look that showed it); false when it did not within 2 s.
    bool shownWithin2s(const QString& change, const QElapsedTimer& since, const std::function<bool()>& shown)
    {
        qint64 lookStarted = -1;
        int looks = 0;
        const bool seen = PeerProcess::waitUntil(
            [&] {
                lookStarted = since.elapsed();
                ++looks;
                return shown();
            },
            6000);
        const qint64 delay = seen ? since.elapsed() : -1;
        m_delays.append({ change, delay });
        qInfo("%s: on the other hub after %lld ms (%d looks, the last from %lld ms)", qPrintable(change), delay, looks,
              lookStarted);
        return seen && delay <= 2000;
    }

    // Marker lines of the program's screens, counted.
    static int lines(ProgramRunner& program, const QByteArray& line) { return program.output().count(line + '\n'); }

    // The requests of a method whose path matches, since the change started.
    int requestsTo(const QByteArray& method, const QString& pathPattern)
    {
        const QRegularExpression pattern(pathPattern);
        int count = 0;
        for (const RecordedRequest& request : m_peers.cloud().requests())
            if (request.method == method && pattern.match(QString::fromUtf8(request.path)).hasMatch())
                ++count;
        return count;
    }

    // The service's events of a kind since the change started, each made by the first hub.
    int eventsOf(const QString& kind)
    {
        int count = 0;
        for (const QJsonValue& event : m_peers.cloud().events()) {
            const QJsonObject object = event.toObject();
            if (object.value(QStringLiteral("kind")).toString() != kind)
                continue;
            if (object.value(QStringLiteral("hub")).toString() != m_hubA.id)
                return -1;
            ++count;
        }
        return count;
    }

    // Stored once: the one request of the change and its one event, and nothing more once the
    // service has taken every request sent so far.
    void storedOnce(const QByteArray& method, const QString& pathPattern, const QString& eventKind)
    {
        QTRY_COMPARE_WITH_TIMEOUT(requestsTo(method, pathPattern), 1, 10000);
        QTRY_COMPARE_WITH_TIMEOUT(eventsOf(eventKind), 1, 5000);
        QTest::qWait(1000);
        QVERIFY(m_peers.cloud().waitForMarker());
        QCOMPARE(requestsTo(method, pathPattern), 1);
        QCOMPARE(eventsOf(eventKind), 1);
    }

    // The board's items as the service stores them: their shape JSON.
    QVector<QJsonObject> storedItems(const QString& board)
    {
        QVector<QJsonObject> items;
        const QJsonArray boards = m_peers.cloud().control("GET", "/state").toObject().value(QStringLiteral("boards")).toArray();
        for (const QJsonValue& value : boards) {
            const QJsonObject stored = value.toObject();
            if (stored.value(QStringLiteral("uuid")).toString() != board)
                continue;
            for (const QJsonValue& item : stored.value(QStringLiteral("items")).toArray())
                items.append(
                    QJsonDocument::fromJson(item.toObject().value(QStringLiteral("content")).toString().toUtf8()).object());
        }
        return items;
    }

    // Whether the second hub shows the text box's part of the board as the first one does.
    bool textBoxAlike()
    {
        return sameIn(screenA(textBoxBoard), screenB(textBoxBoard), QRect(QPoint(0, 0), textBoxBoard.size()));
    }

    // The plain text of each text box of the board as the service stores it.
    QStringList storedTexts()
    {
        QStringList texts;
        for (const QJsonObject& item : storedItems(m_board)) {
            if (item.value(QStringLiteral("type")).toInt(-1) != MoxelTypes::Text)
                continue;
            QTextDocument document;
            document.setHtml(item.value(QStringLiteral("text")).toString());
            texts.append(document.toPlainText().trimmed());
        }
        return texts;
    }

    // Whether the first program still runs, said after what was done last: empty while it runs,
    // else that it ended and where the outputs are.
    QString stillRunningA() const
    {
        return m_a->isRunning() ? QString() : QStringLiteral(": the first program ended meanwhile; outputs in ") + outputs();
    }

    // Text typed into the first program a key at a time, with pauses of several frames between
    // the keys as a person leaves them; false when a key could not be typed.
    bool writeSlowly(const QString& text)
    {
        for (const QChar character : text) {
            if (!m_keyboardA->type(QString(character)))
                return false;
            QTest::qWait(200);
        }
        return true;
    }

    // Empty when the part of each hub's screen where the text box is written shows no text; else
    // which screen showed what there, whether it went within 3 s, and where both screens were
    // saved as they were.
    QString textBoxPlaceTaken()
    {
        for (const auto& side : { qMakePair(QStringLiteral("first"), screenA), qMakePair(QStringLiteral("second"), screenB) }) {
            const Screen& screen = side.second;
            if (!textIn(screen, textBoxLine))
                continue;
            const QString seen = inkIn(screen(textBoxLine)).describe(textBoxLine);
            const bool saved = screenshots(QStringLiteral("text-0-place-taken"));
            QElapsedTimer since;
            since.start();
            const bool went = PeerProcess::waitUntil([&] { return !textIn(screen, textBoxLine); }, 3000);
            return QStringLiteral("where the text box is written (%1,%2 %3x%4) the %5 hub's screen shows %6; %7; %8")
                .arg(textBoxLine.x())
                .arg(textBoxLine.y())
                .arg(textBoxLine.width())
                .arg(textBoxLine.height())
                .arg(side.first, seen)
                .arg(went ? QStringLiteral("it went %1 ms later").arg(since.elapsed())
                          : QStringLiteral("still there 3 s later: ") + inkIn(screen(textBoxLine)).describe(textBoxLine))
                .arg(saved ? QStringLiteral("screens saved as text-0-place-taken in ") + m_screenshots
                           : QStringLiteral("the screens could not be saved"));
        }
        return QString();
    }

    QJsonObject storedWorkspace()
    {
        const QJsonArray workspaces =
            m_peers.cloud().control("GET", "/state").toObject().value(QStringLiteral("workspaces")).toArray();
        for (const QJsonValue& value : workspaces)
            if (value.toObject().value(QStringLiteral("uuid")).toString() == m_workspace)
                return value.toObject();
        return QJsonObject();
    }

private slots:
    void initTestCase()
    {
        if (qEnvironmentVariableIsEmpty("DISPLAY"))
            QSKIP("The program needs a display");
        QString error;
        QVERIFY2(startPeers(QStringLiteral("program-twohubs-sync"), &error), qPrintable(error));

        // The document the first hub uploads, in its user's Documents folder.
        QFile document(documentsA() + QLatin1Char('/') + documentName);
        QVERIFY(document.open(QIODevice::WriteOnly));
        document.write("%PDF-1.4\n% the agenda of the meeting\n%%EOF\n");
        document.close();

        QVERIFY2(startPrograms(&error), qPrintable(error));
        m_pointerA = std::make_unique<SyntheticPointer>();
        m_keyboardA = std::make_unique<SyntheticKeyboard>();
        m_pointerB = std::make_unique<SyntheticPointer>(m_displayB.name());
        QVERIFY(m_pointerA->isOpen() && m_keyboardA->isOpen() && m_pointerB->isOpen());
    }

    void cleanupTestCase()
    {
        for (const auto& delay : qAsConst(m_delays))
            qInfo("%-28s %5lld ms", qPrintable(delay.first), delay.second);
        // The pointers' connections go before the second display does.
        m_pointerB.reset();
        m_pointerA.reset();
        m_keyboardA.reset();
        endPrograms();
    }

    // The second program comes into the first one's workspace through the invitation and shows
    // its board, with undo disabled on the first one.
    void invitedHubShowsTheBoard()
    {
        m_board = lastBoard(m_a->output());
        QVERIFY(!m_board.isEmpty());
        QVERIFY(lastBoard(m_b->output()) != m_board);
        const int boardsB = m_b->output().count(boardShown);
        const QString invitation = inviteThroughTheScreens(*m_a, *m_b, m_displayB, m_hubB);
        QVERIFY2(invitation.isEmpty(), qPrintable(invitation + QStringLiteral(": ") + outputs()));
        QTRY_VERIFY_WITH_TIMEOUT(m_b->output().count(boardShown) > boardsB, 30000);
        QCOMPARE(lastBoard(m_b->output()), m_board);
        const QJsonArray boards = m_peers.cloud().control("GET", "/state").toObject().value(QStringLiteral("boards")).toArray();
        for (const QJsonValue& board : boards)
            if (board.toObject().value(QStringLiteral("uuid")).toString() == m_board)
                m_workspace = board.toObject().value(QStringLiteral("workspace")).toString();
        QVERIFY(!m_workspace.isEmpty());
        QTest::qWait(1500);
        QVERIFY(screenshots(QStringLiteral("1-joined")));
        QVERIFY(!inkOn(screenB, strokeMiddle, strokeBeside));
        m_disabledIconLevel = iconLevel(screenA, undoButton);
        QCOMPARE(iconLevel(screenB, undoButton), m_disabledIconLevel);
    }

    // A stroke on the first hub shows on the second, is stored once, and the first one's undo
    // button lights up with the service's status.
    void strokeShownStoredOnceAndUndoable()
    {
        QVERIFY(!lit(undoButton));
        QElapsedTimer drawn = startChange();
        m_pointerA->drag(strokeFrom, strokeTo, 30);
        drawn.restart();
        QVERIFY2(shownWithin2s(QStringLiteral("stroke"), drawn, [this] { return inkOn(screenB, strokeMiddle, strokeBeside); }),
                 qPrintable(outputs()));
        QVERIFY(PeerProcess::waitUntil([this] { return inkOn(screenA, strokeMiddle, strokeBeside); }, 2000));
        QVERIFY2(PeerProcess::waitUntil([this] { return lit(undoButton); }, 2000), "the undo button did not light up");
        qInfo("undo enabled on the drawing hub %lld ms after the pointer's release", drawn.elapsed());
        QVERIFY(screenshots(QStringLiteral("2-stroke")));
        storedOnce("POST", QStringLiteral("/boards/[^/]+/items$"), QStringLiteral("item-created"));
        QCOMPARE(storedItems(m_board).size(), 1);
    }

    // Undo and redo from the first hub's buttons: the stroke goes from both hubs and comes back.
    void undoAndRedoOnBothHubs()
    {
        QVERIFY(lit(undoButton) && !lit(redoButton));
        QElapsedTimer undone = startChange();
        m_pointerA->click(undoButton);
        undone.restart();
        QVERIFY2(shownWithin2s(QStringLiteral("undo"), undone, [this] { return !inkOn(screenB, strokeMiddle, strokeBeside); }),
                 qPrintable(outputs()));
        QVERIFY(PeerProcess::waitUntil([this] { return !inkOn(screenA, strokeMiddle, strokeBeside); }, 2000));
        QVERIFY(screenshots(QStringLiteral("3-undone")));
        storedOnce("POST", QStringLiteral("/undo$"), QStringLiteral("items-deleted"));
        QCOMPARE(storedItems(m_board).size(), 0);

        QVERIFY(PeerProcess::waitUntil([this] { return lit(redoButton); }, 2000));
        QElapsedTimer redone = startChange();
        m_pointerA->click(redoButton);
        redone.restart();
        QVERIFY2(shownWithin2s(QStringLiteral("redo"), redone, [this] { return inkOn(screenB, strokeMiddle, strokeBeside); }),
                 qPrintable(outputs()));
        QVERIFY(PeerProcess::waitUntil([this] { return inkOn(screenA, strokeMiddle, strokeBeside); }, 2000));
        QVERIFY(screenshots(QStringLiteral("4-redone")));
        storedOnce("POST", QStringLiteral("/redo$"), QStringLiteral("item-created"));
        QCOMPARE(storedItems(m_board).size(), 1);
    }

    // A rectangle drawn with the shape tool, then moved with the cursor: at its new place on the
    // second hub, stored once.
    void rectangleMoved()
    {
        QString why;
        QVERIFY2(chooseTool(*m_pointerA, shapeTools, MoxelTypes::Rectangle, &why), qPrintable(why));
        QElapsedTimer drawn = startChange();
        m_pointerA->drag(rectangleFrom, rectangleTo, 20);
        drawn.restart();
        QVERIFY2(shownWithin2s(QStringLiteral("rectangle"), drawn,
                               [this] { return inkOn(screenB, rectangleEdge, rectangleInside); }),
                 qPrintable(outputs()));
        storedOnce("POST", QStringLiteral("/boards/[^/]+/items$"), QStringLiteral("item-created"));
        QCOMPARE(storedItems(m_board).size(), 2);
        QVERIFY(screenshots(QStringLiteral("5-rectangle")));

        QVERIFY2(chooseTool(*m_pointerA, selectTools, MoxelTypes::Cursor, &why, cursorTool, "selectButton"), qPrintable(why));
        QElapsedTimer moved = startChange();
        m_pointerA->drag(rectangleEdge, movedEdge, 20);
        moved.restart();
        QVERIFY2(shownWithin2s(QStringLiteral("move"), moved,
                               [this] {
                                   return inkOn(screenB, movedEdge, movedInside) && !inkOn(screenB, rectangleEdge, rectangleInside);
                               }),
                 qPrintable(outputs()));
        QVERIFY2(PeerProcess::waitUntil(
                     [this] { return inkOn(screenA, movedEdge, movedInside) && !inkOn(screenA, rectangleEdge, rectangleInside); }, 2000),
                 "the first hub does not show the rectangle at its new place alone");
        QVERIFY(screenshots(QStringLiteral("6-moved")));
        storedOnce("PUT", QStringLiteral("/items/[^/]+$"), QStringLiteral("item-updated"));
    }

    // The moved rectangle selected with the area select and given the shapes' red from the pie
    // menu's ring for the selection: red on the second hub, stored once.
    void rectangleRestyled()
    {
        QString why;
        QVERIFY2(chooseTool(*m_pointerA, selectTools, MoxelTypes::Selection, &why, areaSelectTool, "selectButton"), qPrintable(why));
        const int banded = m_a->output().size();
        m_pointerA->drag(bandFrom, bandTo, 20);
        QVERIFY2(markedSince(banded, "HubWorkspaceScreen.selected true"), qPrintable(outputs()));
        QVERIFY(PeerProcess::waitUntil([this] { return selectionFrameAbove(screenA, movedEdge); }, 3000));
        QVERIFY(screenshots(QStringLiteral("7-selected")));
        QVERIFY(!redAt(screenB, movedEdge));
        QElapsedTimer restyled = startChange();
        QVERIFY2(openPieMenu(*m_pointerA, &why, shapeTools, "shapeButton"), qPrintable(why));
        QCOMPARE(requestsTo("PUT", QStringLiteral("/items/[^/]+$")), 0);
        m_pointerA->click(shapeRed);
        restyled.restart();
        QVERIFY2(shownWithin2s(QStringLiteral("restyle"), restyled, [this] { return redAt(screenB, movedEdge); }),
                 qPrintable(outputs()));
        QVERIFY(PeerProcess::waitUntil([this] { return redAt(screenA, movedEdge); }, 2000));
        QVERIFY(screenshots(QStringLiteral("8-restyled")));
        QVERIFY2(closePieMenu(*m_pointerA, &why), qPrintable(why));
        storedOnce("PUT", QStringLiteral("/items/[^/]+$"), QStringLiteral("item-updated"));
        const qint32 red = qint32(QColor(QStringLiteral("#ce0002")).rgba());
        int redItems = 0;
        for (const QJsonObject& item : storedItems(m_board))
            redItems += item.value(QStringLiteral("lineColor")).toInt() == red ? 1 : 0;
        QCOMPARE(redItems, 1);
    }

    // The eraser across the rectangle's edge: gone from the second hub, deleted once.
    void rectangleErased()
    {
        QString why;
        QVERIFY2(chooseTool(*m_pointerA, eraserTools, MoxelTypes::Eraser, &why), qPrintable(why));
        QElapsedTimer erased = startChange();
        m_pointerA->drag(eraseFrom, eraseTo, 20);
        erased.restart();
        QVERIFY2(shownWithin2s(QStringLiteral("delete"), erased, [this] { return !inkOn(screenB, movedEdge, movedInside); }),
                 qPrintable(outputs()));
        QVERIFY(PeerProcess::waitUntil([this] { return !inkOn(screenA, movedEdge, movedInside); }, 2000));
        QVERIFY(inkOn(screenB, strokeMiddle, strokeBeside));
        QVERIFY(screenshots(QStringLiteral("9-erased")));
        storedOnce("DELETE", QStringLiteral("/items/[^/]+$"), QStringLiteral("items-deleted"));
        QCOMPARE(storedItems(m_board).size(), 1);
    }

    // A text box made with the text tool at a click's pace and written a key at a time, each
    // key well after the frame the box was made in: the second hub shows it held while it is
    // written, and its text once a click beside it has finished it; the service stores it with
    // its word. Opened again with a click of the same pace and written on, it is held again
    // until it is finished, and the service stores the longer text.
    void textBoxWrittenAndOpenedAgain()
    {
        QString why;
        QVERIFY2(chooseTool(*m_pointerA, textTools, MoxelTypes::Text, &why), qPrintable(why));
        const QString placeTaken = textBoxPlaceTaken();
        QVERIFY2(placeTaken.isEmpty(), qPrintable(placeTaken));
        startChange();
        m_pointerA->click(textBoxAt);
        // The editor is this hub's own answer to the tap, not a change the other hub shows: it is
        // waited for as long as a loaded machine takes to draw it.
        QVERIFY2(PeerProcess::waitUntil([this] { return blueFrameIn(screenA, textBoxFrame); }, kEditorOpenMs),
                 qPrintable(QStringLiteral("the text box's editor did not open") + stillRunningA()));
        QVERIFY(writeSlowly(firstWords));
        QVERIFY2(m_a->isRunning(), qPrintable(QStringLiteral("the text was written") + stillRunningA()));
        QVERIFY(screenshots(QStringLiteral("text-1-written")));
        QVERIFY2(blueFrameIn(screenA, textBoxFrame), "the text box's editor closed while its text was written");
        QVERIFY2(PeerProcess::waitUntil([this] { return blueFrameIn(screenB, textBoxFrame) && textIn(screenB, textBoxLine); }, 2000),
                 "the second hub does not show the text box held with its text");
        QCOMPARE(requestsTo("POST", QStringLiteral("/boards/[^/]+/items$")), 0);

        // Finished by a click beside it: stored with its word, shown on both hubs and no longer held.
        QElapsedTimer finished = startChange();
        m_pointerA->click(besideTextBox);
        finished.restart();
        QVERIFY2(shownWithin2s(QStringLiteral("text box"), finished,
                               [this] { return textIn(screenB, textBoxLine) && !blueFrameIn(screenB, textBoxFrame); }),
                 qPrintable(outputs()));
        QVERIFY(PeerProcess::waitUntil([this] { return textIn(screenA, textBoxLine) && !blueFrameIn(screenA, textBoxFrame); }, 2000));
        QVERIFY2(!blueFrameIn(screenA, besideTextBoxFrame), "the click that finished the text box made another one");
        storedOnce("POST", QStringLiteral("/boards/[^/]+/items$"), QStringLiteral("item-created"));
        QCOMPARE(storedTexts(), QStringList { firstWords });
        QVERIFY(screenshots(QStringLiteral("text-2-stored")));
        QVERIFY2(textBoxAlike(), "the second hub does not show the text box as the first one does");

        // Opened again with the text tool, written on and finished: held meanwhile, stored again.
        startChange();
        m_pointerA->click(textBoxGrip);
        QVERIFY2(PeerProcess::waitUntil([this] { return blueFrameIn(screenA, textBoxFrame); }, kEditorOpenMs),
                 qPrintable(QStringLiteral("the text box's editor did not open again") + stillRunningA()));
        QVERIFY2(PeerProcess::waitUntil([this] { return blueFrameIn(screenB, textBoxFrame); }, 2000),
                 "the second hub does not show the opened text box held");
        QVERIFY(writeSlowly(moreWords));
        QVERIFY2(m_a->isRunning(), qPrintable(QStringLiteral("the text was written again") + stillRunningA()));
        QVERIFY(screenshots(QStringLiteral("text-3-opened-again")));
        QVERIFY2(blueFrameIn(screenA, textBoxFrame) && blueFrameIn(screenB, textBoxFrame),
                 "the text box was let go while its text was written");
        QElapsedTimer refinished = startChange();
        m_pointerA->click(besideTextBox);
        refinished.restart();
        QVERIFY2(shownWithin2s(QStringLiteral("text box edited"), refinished,
                               [this] { return !blueFrameIn(screenB, textBoxFrame); }),
                 qPrintable(outputs()));
        storedOnce("PUT", QStringLiteral("/items/[^/]+$"), QStringLiteral("item-updated"));
        QVERIFY2(!blueFrameIn(screenA, besideTextBoxFrame), "the click that finished the text box made another one");
        QCOMPARE(storedTexts(), QStringList { firstWords + moreWords });
        QVERIFY(screenshots(QStringLiteral("text-4-stored-again")));
        QVERIFY(textIn(screenA, textBoxLine));
        QVERIFY2(textBoxAlike(), "the second hub does not show the text box as the first one does");
        QCOMPARE(storedItems(m_board).size(), 2);
    }

    // A board added on the first hub: the second one's board panel counts it.
    void addedBoardCounted()
    {
        const QByteArray labelB = "HubBoardPanel.label Board 1 of 2";
        QCOMPARE(lines(*m_b, labelB), 0);
        const int boardsA = m_a->output().count(boardShown);
        m_pointerA->click(addBoardButton);
        QTest::qWait(1000);
        QVERIFY(screenshots(QStringLiteral("10-add-dialog")));
        QElapsedTimer added = startChange();
        m_pointerA->click(addBoardDialogAdd);
        added.restart();
        QVERIFY2(shownWithin2s(QStringLiteral("board added"), added, [this, labelB] { return lines(*m_b, labelB) == 1; }),
                 qPrintable(outputs()));
        // The first hub opens the board it added.
        QTRY_VERIFY_WITH_TIMEOUT(m_a->output().count(boardShown) > boardsA, 15000);
        QVERIFY(lines(*m_a, "HubBoardPanel.label Board 2 of 2") > 0);
        QTest::qWait(500);
        QVERIFY(screenshots(QStringLiteral("11-board-added")));
        storedOnce("POST", QStringLiteral("/workspaces/[^/]+/boards$"), QStringLiteral("board-created"));
    }

    // The first board dragged behind the added one on the first hub's board strip: the second
    // hub's board (the first one) is second there too, and each hub still shows its own board.
    void boardsReordered()
    {
        const int firstOfTwoA = lines(*m_a, "HubBoardPanel.label Board 1 of 2");
        const int boardsA = m_a->output().count(boardShown), boardsB = m_b->output().count(boardShown);
        m_pointerA->click(showBoardsButton);
        QTest::qWait(1500);
        QVERIFY(screenshots(QStringLiteral("12-strip")));
        QElapsedTimer reordered = startChange();
        m_pointerA->moveTo(firstTile);
        m_pointerA->press(true);
        QTest::qWait(1300);
        for (int step = 1; step <= 12; ++step) {
            m_pointerA->moveTo(firstTile + (secondTile - firstTile) * step / 12);
            QTest::qWait(50);
        }
        QTest::qWait(300);
        m_pointerA->press(false);
        reordered.restart();
        QVERIFY2(shownWithin2s(QStringLiteral("boards reordered"), reordered,
                               [this] { return lines(*m_b, "HubBoardPanel.label Board 2 of 2") == 1; }),
                 qPrintable(outputs()));
        // The moving hub's own list: its board (the added one) is the first now.
        QTRY_VERIFY_WITH_TIMEOUT(lines(*m_a, "HubBoardPanel.label Board 1 of 2") > firstOfTwoA, 2000);
        QCOMPARE(m_a->output().count(boardShown), boardsA);
        QCOMPARE(m_b->output().count(boardShown), boardsB);
        m_pointerB->click(showBoardsButton);
        QTest::qWait(1500);
        QVERIFY(screenshots(QStringLiteral("13-reordered")));
        m_pointerB->click(showBoardsButton);
        m_pointerA->click(showBoardsButton);
        storedOnce("PUT", QStringLiteral("/workspaces/[^/]+/boards/[^/]+$"), QStringLiteral("boards-order-updated"));
        const QJsonArray order = storedWorkspace().value(QStringLiteral("boards")).toArray();
        QCOMPARE(order.size(), 2);
        QCOMPARE(order.last().toObject().value(QStringLiteral("uuid")).toString(), m_board);
        QTest::qWait(800);
    }

    // A document uploaded through the first hub's document panel and chooser: listed in the
    // second hub's document panel.
    void uploadedDocumentListed()
    {
        m_pointerB->click(documentPanelButton);
        m_pointerA->click(documentPanelButton);
        QVERIFY(PeerProcess::waitUntil([this] { return emptyDocumentPanel(screenA) && emptyDocumentPanel(screenB); }, 5000));
        QVERIFY(screenshots(QStringLiteral("14-documents-empty")));
        m_pointerA->click(addFirstDocument);
        QTest::qWait(1500);
        m_pointerA->click(chooserSecondRow);
        QTest::qWait(500);
        QVERIFY(screenshots(QStringLiteral("15-chooser")));
        QElapsedTimer uploaded = startChange();
        m_pointerA->click(chooserAdd);
        // The change is made once the file has reached the service.
        QTRY_COMPARE_WITH_TIMEOUT(requestsTo("POST", QStringLiteral("/files/editable$")), 1, 20000);
        uploaded.restart();
        QVERIFY2(shownWithin2s(QStringLiteral("document uploaded"), uploaded, [this] { return pdfRowShown(screenB); }),
                 qPrintable(outputs()));
        QVERIFY(PeerProcess::waitUntil([this] { return pdfRowShown(screenA); }, 2000));
        QTest::qWait(500);
        QVERIFY(screenshots(QStringLiteral("16-uploaded")));
        storedOnce("POST", QStringLiteral("/files/editable$"), QStringLiteral("file-created"));
        const QJsonArray files = storedWorkspace().value(QStringLiteral("files")).toArray();
        QCOMPARE(files.size(), 1);
    }

    // The workspace renamed in the first hub's saved sessions: the second hub's workspace screen
    // takes the new name.
    void renamedWorkspace()
    {
        const QByteArray nameB = "HubWorkspaceScreen.workspaceName " + newWorkspaceName.toUtf8();
        QCOMPARE(lines(*m_b, nameB), 0);
        m_pointerA->click(bottomMenu);
        QTest::qWait(1000);
        m_pointerA->click(savedSessions);
        QTest::qWait(2500);
        m_pointerA->click(cardMenu);
        QTest::qWait(1000);
        QVERIFY(screenshots(QStringLiteral("17-sessions")));
        m_pointerA->click(cardRename);
        QTest::qWait(1200);
        m_pointerA->click(renameField);
        QTest::qWait(300);
        QVERIFY(m_keyboardA->type(newWorkspaceName));
        QTest::qWait(500);
        QElapsedTimer renamed = startChange();
        m_pointerA->click(renameConfirm);
        renamed.restart();
        QVERIFY2(shownWithin2s(QStringLiteral("workspace renamed"), renamed, [this, nameB] { return lines(*m_b, nameB) == 1; }),
                 qPrintable(outputs()));
        QTest::qWait(1000);
        QVERIFY(screenshots(QStringLiteral("18-renamed")));
        storedOnce("PUT", QStringLiteral("/workspaces/[^/]+$"), QStringLiteral("workspace-name-changed"));
        QCOMPARE(storedWorkspace().value(QStringLiteral("title")).toString(), newWorkspaceName);
        m_pointerA->click(sessionsBack);
        QTest::qWait(1500);
        QVERIFY(screenshots(QStringLiteral("19-back")));
    }
};

TESSARY_TEST_MAIN(TestProgramTwoHubsSync, QGuiApplication)
#include "tst_program_twohubs_sync.moc"
