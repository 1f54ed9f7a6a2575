// Two programs as two hubs in one workspace of two boards, through their screens: what a hub
// holds or draws on a board belongs to that board. The second hub draws a stroke on the first
// board as the first hub goes to the second board, and another as it comes back, the first hub's
// board loads held at the service and the room server's commands slow on their way: each stroke
// is stored once, on the first board only, never shown on the second board and shown once back
// on the first. Then the second hub edits a text box of the first board (its editor holds the
// shape, shown held on the first hub) and, while it edits, accepts a third hub's invitation,
// which takes it off the board: the first hub drags the box at once, and the service stores
// where it went. (A hub cannot go to another board through its screens while it holds a shape:
// the board panel, the board strip and the bars wait for the hold to end. Leaving for another
// workspace on an invitation's prompt is how a hub leaves a board holding one.)

#include "canvas/models/CanvasItem.h"
#include "network/rest/PlovantAPI.h"
#include "network/rest/responses/AddItemResponse.h"
#include "network/rest/responses/CreateWorkspaceResponse.h"
#include "tests/common/CloudClientSettings.h"
#include "tests/common/PeerProcess.h"
#include "tests/common/ProgramRunner.h"
#include "tests/common/SocketIOStandIn.h"
#include "tests/common/SyntheticPointer.h"
#include "tests/hub/HubProcess.h"
#include "tests/ui/ProgramInvitation.h"
#include "tests/ui/ProgramScreens.h"
#include "tests/ui/ProgramTwoHubs.h"
#include "whiteboard/shapes/TextModel.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QSignalSpy>
#include <QTest>
#include <QUuid>

#include <functional>
#include <memory>

using namespace ProgramScreens;

namespace {

// The pie menu's text button (its own tool is the text box) and its select button with the
// cursor in its ring.
const QPoint textTools(1755, 591);
const QPoint selectTools(1652, 488), cursorTool(1640, 444);

// The strokes the second hub draws on the first board, each a straight line, clear of the other
// by more than 60 pixels up and down.
struct Stroke
{
    QPoint from, to;
};
const Stroke firstStroke { QPoint(300, 760), QPoint(800, 860) };
const Stroke secondStroke { QPoint(300, 600), QPoint(800, 680) };

// The point of a board that a hub shows at the top left of its screen, as a board opens.
const QPointF boardAtScreenOrigin(960, 540);

// The text box on the first board: where the screen shows it and its text, a point inside it and
// the area around it where its frame runs; the first hub's drag of it.
const QRect textArea(400, 260, 180, 70);
const QString textHtml = QStringLiteral("<p>HOLD ON</p>");
const QPoint textGrip(450, 290);
const QRect textFrame = textArea.adjusted(-10, -10, 10, 10);
const QPoint dragBy(560, 140);

// Live command actions as the hubs number them.
constexpr int lockAction = 11, unlockAction = 13;

// Whether the stroke or a part of it is drawn: near its start, a quarter of the way along or
// through its middle, each against the board 60 pixels above.
bool strokeShown(const Screen& screen, const Stroke& stroke)
{
    const QPoint path = stroke.to - stroke.from;
    for (const QPoint& along : { stroke.from + path / 40, stroke.from + path / 4, stroke.from + path / 2 })
        if (inkOn(screen, along, along - QPoint(0, 60)))
            return true;
    return false;
}

// A drag that rests at its end before the release, so that the program has taken the last move
// when the drag ends.
void drag(SyntheticPointer& pointer, const QPoint& from, const QPoint& to)
{
    constexpr int steps = 20;
    pointer.moveTo(from);
    QTest::qWait(50);
    pointer.press(true);
    for (int step = 1; step <= steps; ++step) {
        pointer.moveTo(from + (to - from) * step / steps);
        QTest::qWait(16);
    }
    QTest::qWait(150);
    pointer.press(false);
}

// One record of the service's board: its record id and its shape JSON.
struct Record
{
    QString id;
    QJsonObject shape;
    QString shapeId() const { return shape.value(QStringLiteral("uuid")).toString(); }
    int type() const { return shape.value(QStringLiteral("type")).toInt(-1); }
};

// A shape's stored position.
QPointF positionOf(const QJsonObject& shape)
{
    const QJsonObject position = shape.value(QStringLiteral("position")).toObject();
    return QPointF(position.value(QStringLiteral("x")).toDouble(), position.value(QStringLiteral("y")).toDouble());
}

} // namespace

class TestProgramBoardVisits : public QObject, private TwoHubFixture
{
    Q_OBJECT

private:
    std::unique_ptr<SyntheticPointer> m_pointerA, m_pointerB;
    QString m_workspace, m_first, m_second;
    // The third hub, a process of its own, and its workspace.
    TestHubAccount m_hubC;
    std::unique_ptr<HubProcess> m_c;
    QString m_workspaceC;

    const Screen screenA = [](const QRect& area) { return testScreen(area); };
    const Screen screenB = [this](const QRect& area) { return m_displayB.grab(area); };

    // Every record of the service, on any board, by board.
    QHash<QString, QVector<Record>> records()
    {
        QHash<QString, QVector<Record>> found;
        const QJsonArray boards = m_peers.cloud().control("GET", "/state").toObject().value(QStringLiteral("boards")).toArray();
        for (const QJsonValue& value : boards) {
            const QJsonObject stored = value.toObject();
            QVector<Record>& board = found[stored.value(QStringLiteral("uuid")).toString()];
            for (const QJsonValue& item : stored.value(QStringLiteral("items")).toArray())
                board.append({ item.toObject().value(QStringLiteral("uuid")).toString(),
                               QJsonDocument::fromJson(item.toObject().value(QStringLiteral("content")).toString().toUtf8()).object() });
        }
        return found;
    }

    // The records of a board whose shape is of the type.
    QVector<Record> recordsOfType(const QString& board, MoxelTypes::ShapeType type)
    {
        QVector<Record> found;
        for (const Record& record : records().value(board))
            if (record.type() == type)
                found.append(record);
        return found;
    }

    // Where the service holds records of the shape: one board's uuid for each record.
    QStringList boardsHolding(const QString& shapeId)
    {
        QStringList found;
        const QHash<QString, QVector<Record>> all = records();
        for (auto board = all.cbegin(); board != all.cend(); ++board)
            for (const Record& record : board.value())
                if (record.shapeId() == shapeId)
                    found << board.key();
        return found;
    }

    // The hub shows the board and has reported it shown more often than before.
    static bool shownAgain(ProgramRunner& program, const QString& board, int before)
    {
        return PeerProcess::waitUntil(
            [&] { return shownBoards(program.output()).size() > before && lastBoard(program.output()) == board; }, 30000);
    }

    // The API token of the hub that asked the service for the board first since the last clear.
    QByteArray tokenOfFirstLoad(const QString& board)
    {
        for (const RecordedRequest& request : m_peers.cloud().requests())
            if (request.method == "GET" && request.path.endsWith("/boards/" + board.toUtf8()))
                return request.header("x-api-token");
        return QByteArray();
    }

    // The item writes (creations, changes, deletions) made with the API token since the last
    // clear, on any board.
    int itemWritesWith(const QByteArray& token)
    {
        int writes = 0;
        for (const RecordedRequest& request : m_peers.cloud().requests())
            writes += request.method != "GET" && request.path.contains("/items") && request.header("x-api-token") == token ? 1 : 0;
        return writes;
    }

    // The live commands of an action the room server received since its record was cleared.
    int liveCommands(int action)
    {
        int found = 0;
        for (const QJsonValue& event : m_fixture.realtime().events(QStringLiteral("realtime-command"))) {
            const QJsonArray args = event.toObject().value(QStringLiteral("args")).toArray();
            const QJsonObject command = QJsonDocument::fromJson(args.at(0).toString().toUtf8()).object();
            found += command.value(QStringLiteral("action")).toInt(-1) == action ? 1 : 0;
        }
        return found;
    }

    // Clicks the second program's screen and waits until it marks the line after the click; false
    // after 5 s without it.
    bool clickMarkedOnB(const QPoint& at, const QByteArray& line)
    {
        const int from = m_b->output().size();
        m_pointerB->click(at);
        return PeerProcess::waitUntil([&] { return m_b->output().indexOf(line + '\n', from) >= 0; }, 5000);
    }

    // The canvas tool the second program marked last; -1 before any.
    int markedToolOfB()
    {
        static const QByteArray marker = "HubWorkspaceScreen.tool ";
        const QByteArray output = m_b->output();
        const int at = output.lastIndexOf(marker);
        return at < 0 ? -1 : output.mid(at + marker.size(), output.indexOf('\n', at) - at - marker.size()).toInt();
    }

    // A tool chosen on the second program's pie menu: the menu opened, the tool's button and the
    // menu closed again, each step once its screen shows it; false with the step missed in why.
    bool chooseToolOnB(const QPoint& button, MoxelTypes::ShapeType tool, QString* why)
    {
        const char* step = nullptr;
        if (!clickMarkedOnB(pieMenu, "PieMenu.open true")) {
            step = "the menu did not open";
        } else {
            m_pointerB->click(button);
            if (!PeerProcess::waitUntil([&] { return markedToolOfB() == tool; }, 5000))
                step = "the tool is not chosen";
            else if (!clickMarkedOnB(pieMenu, "PieMenu.open false"))
                step = "the menu did not close";
        }
        if (step)
            *why = QString::fromLatin1(step) + QStringLiteral(" on the second hub; outputs in ") + outputs();
        return !step;
    }

    // A text box stored on the first board as the first hub stores one it made; its shape's id,
    // empty when the service did not take it.
    QString storeTextBox()
    {
        TextModel model;
        model.setId(QUuid::createUuid().toByteArray());
        model.setPosition(QPointF(textArea.topLeft()) + boardAtScreenOrigin);
        model.setSize(QSizeF(textArea.size()));
        model.setText(textHtml);
        model.setCurrentState(MoxelTypes::Drawed);
        QJsonObject shape;
        model.toJson(shape);
        Plovant::PlovantAPI api(cloudClientSettings(m_peers.cloud()));
        api.setApiToken(m_peers.cloud().issueToken(m_hubA.serial));
        auto* response = api.addItem(m_workspace, m_first, CanvasItem::contentText(m_workspace, m_first, shape));
        QSignalSpy added(response, &Plovant::AddItemResponse::itemAdded);
        return added.wait(10000) && added.constFirst().value(0).toBool() ? QString::fromUtf8(model.id()) : QString();
    }

    // A workspace of the hub at the service, open on the hub; empty when it could not be made.
    QString openWorkspaceOf(HubProcess& hub)
    {
        Plovant::PlovantAPI api(cloudClientSettings(m_peers.cloud()));
        api.setApiToken(m_peers.cloud().issueToken(hub.account().serial));
        auto* response = api.createWorkspace(QStringLiteral("Elsewhere"), QString(), 1920, 1080);
        QSignalSpy created(response, &Plovant::CreateWorkspaceResponse::workspaceCreated);
        if (!created.wait(10000))
            return QString();
        const QString uuid = created.constFirst().value(0).value<Plovant::HubWorkspaceInfo>().uuid();
        const int from = hub.mark();
        hub.call("openWorkspace", { uuid });
        return hub.waitForSignal("workspaceOpen", from) >= 0 ? uuid : QString();
    }

    // Neither stroke is on the first hub's screen for the time given, looked at again and again.
    bool noStrokeOnA(int ms)
    {
        QElapsedTimer looking;
        looking.start();
        do {
            if (strokeShown(screenA, firstStroke) || strokeShown(screenA, secondStroke))
                return false;
            QTest::qWait(100);
        } while (looking.elapsed() < ms);
        return true;
    }

    // The first hub's board button clicked and, as it goes, the second hub's stroke started; the
    // stroke drawn on in 1.2 s.
    void drawWhileASwitches(const QPoint& boardButton, const Stroke& stroke)
    {
        constexpr int steps = 40;
        m_pointerA->moveTo(boardButton);
        m_pointerB->moveTo(stroke.from);
        QTest::qWait(50);
        m_pointerA->press(true);
        QTest::qWait(50);
        m_pointerA->press(false);
        m_pointerB->press(true);
        for (int step = 1; step <= steps; ++step) {
            m_pointerB->moveTo(stroke.from + (stroke.to - stroke.from) * step / steps);
            QTest::qWait(30);
        }
        m_pointerB->press(false);
    }

private slots:
    void initTestCase()
    {
        if (qEnvironmentVariableIsEmpty("DISPLAY"))
            QSKIP("The program needs a display");
        QString error;
        QVERIFY2(startPeers(QStringLiteral("program-boardvisits"), &error), qPrintable(error));
        m_hubC = m_peers.addHub(QStringLiteral("330003"), QStringLiteral("Hall"));
        QVERIFY2(startPrograms(&error), qPrintable(error));
        qRegisterMetaType<Plovant::HubWorkspaceInfo>();
        m_c = std::make_unique<HubProcess>(m_peers, m_hubC, QStringList());
        QVERIFY(m_c->start() && m_c->signIn());
        m_workspaceC = openWorkspaceOf(*m_c);
        QVERIFY(!m_workspaceC.isEmpty());
        m_pointerA = std::make_unique<SyntheticPointer>();
        m_pointerB = std::make_unique<SyntheticPointer>(m_displayB.name());
        QVERIFY(m_pointerA->isOpen() && m_pointerB->isOpen());
        m_first = lastBoard(m_a->output());
        const QJsonArray boards = m_peers.cloud().control("GET", "/state").toObject().value(QStringLiteral("boards")).toArray();
        for (const QJsonValue& board : boards)
            if (board.toObject().value(QStringLiteral("uuid")).toString() == m_first)
                m_workspace = board.toObject().value(QStringLiteral("workspace")).toString();
        QVERIFY(!m_workspace.isEmpty());
        const QString invited = inviteThroughTheScreens(*m_a, *m_b, m_displayB, m_hubB);
        QVERIFY2(invited.isEmpty(), qPrintable(invited + QStringLiteral(": ") + outputs()));
        QCOMPARE(lastBoard(m_a->output()), m_first);

        // A second board, added on the first hub, which then goes back to the first board; the
        // second hub stays on the first board throughout.
        int shownA = shownBoards(m_a->output()).size();
        m_pointerA->click(addBoardButton);
        QTest::qWait(1000);
        m_pointerA->click(addBoardDialogAdd);
        QVERIFY2(PeerProcess::waitUntil([&] { return shownBoards(m_a->output()).size() > shownA; }, 30000), qPrintable(outputs()));
        m_second = lastBoard(m_a->output());
        QVERIFY(m_second != m_first);
        shownA = shownBoards(m_a->output()).size();
        m_pointerA->click(previousBoardButton);
        QVERIFY2(shownAgain(*m_a, m_first, shownA), qPrintable(outputs()));
        QCOMPARE(lastBoard(m_b->output()), m_first);
        QTest::qWait(800);
    }

    // The service and the room server as they were, also after a failed check.
    void cleanup()
    {
        m_peers.cloud().clearScript();
        m_fixture.realtime().control("POST", "/config", QJsonObject { { "deliveryDelayMs", 0 } });
    }

    void cleanupTestCase()
    {
        m_pointerB.reset();
        m_pointerA.reset();
        endPrograms();
        m_c.reset();
    }

    // The second hub draws on the first board as the first hub goes to the second board and as
    // it comes back, each of its board loads held 2.5 s at the service: each stroke's first live
    // command leaves as the first hub leaves a board, and its record is announced while the
    // first hub loads the next one. The second board there never shows a stroke; the first shows
    // both once back; the service holds each once, on the first board.
    void strokesBelongToTheirBoard()
    {
        QVERIFY(!strokeShown(screenB, firstStroke) && !strokeShown(screenB, secondStroke));
        // Live commands reach the other hub 1.5 s after the room server takes them, also when it
        // has left the room meanwhile: the start of each stroke arrives after the switch.
        m_fixture.realtime().control("POST", "/config", QJsonObject { { "deliveryDelayMs", 1500 } });
        m_peers.cloud().clearRequests();
        for (const QString& board : { m_first, m_second })
            m_peers.cloud().script(QJsonObject { { "method", "GET" },
                                                 { "path", QStringLiteral("/sec/hub/workspaces/%1/boards/%2").arg(m_workspace, board) },
                                                 { "times", -1 }, { "delayMs", 2500 }, { "action", "pass" } });

        // Away to the second board.
        int shownA = shownBoards(m_a->output()).size();
        drawWhileASwitches(nextBoardButton, firstStroke);
        QVERIFY2(PeerProcess::waitUntil([this] { return strokeShown(screenB, firstStroke); }, 5000),
                 "the second hub does not show its stroke");
        QVERIFY2(PeerProcess::waitUntil([this] { return recordsOfType(m_first, MoxelTypes::Pen).size() == 1; }, 10000),
                 "the stroke was not stored on the first board");
        QVERIFY2(shownBoards(m_a->output()).size() == shownA, "the first hub showed the second board before the stroke was stored");
        const QString first = recordsOfType(m_first, MoxelTypes::Pen).constFirst().shapeId();
        QVERIFY(screenshots(QStringLiteral("1-first-stroke")));
        QVERIFY2(shownAgain(*m_a, m_second, shownA), qPrintable(outputs()));
        const QByteArray tokenA = tokenOfFirstLoad(m_second);
        QVERIFY(!tokenA.isEmpty());
        QCOMPARE(shownBoards(m_a->output()).constLast().shapes, 0);
        const bool clean = noStrokeOnA(1000);
        QVERIFY(screenshots(QStringLiteral("2-second-board")));
        QVERIFY2(clean, "a stroke of the first board shows on the second board of the first hub");

        // Back to the first board.
        shownA = shownBoards(m_a->output()).size();
        drawWhileASwitches(previousBoardButton, secondStroke);
        QVERIFY2(PeerProcess::waitUntil([this] { return recordsOfType(m_first, MoxelTypes::Pen).size() == 2; }, 10000),
                 "the second stroke was not stored on the first board");
        QVERIFY2(shownBoards(m_a->output()).size() == shownA, "the first hub showed the first board before the stroke was stored");
        QString second;
        for (const Record& record : recordsOfType(m_first, MoxelTypes::Pen))
            second = record.shapeId() != first ? record.shapeId() : second;
        QVERIFY2(shownAgain(*m_a, m_first, shownA), qPrintable(outputs()));
        QVERIFY2(PeerProcess::waitUntil([this] { return strokeShown(screenA, firstStroke) && strokeShown(screenA, secondStroke); }, 5000),
                 "the first hub does not show both strokes back on the first board");
        QTest::qWait(500);
        QVERIFY(screenshots(QStringLiteral("3-first-board-again")));
        QCOMPARE(shownBoards(m_a->output()).constLast().shapes, 2);
        QVERIFY(m_peers.cloud().waitForMarker());
        QCOMPARE(itemWritesWith(tokenA), 0);
        QCOMPARE(boardsHolding(first), QStringList { m_first });
        QCOMPARE(boardsHolding(second), QStringList { m_first });
        QVERIFY(records().value(m_second).isEmpty());
    }

    // A text box on the first board, which both hubs show: the second hub opens it for editing
    // (its editor holds it: the first hub shows it held) and, while it edits, accepts a third
    // hub's invitation on its prompt: it leaves the board for that hub's workspace. The first
    // hub drags the box as soon as the second has left the board's room: it moves there, and the
    // service stores its new place.
    void holdLetGoWhenItsHubLeaves()
    {
        // On the first board, also after a check before failed elsewhere.
        if (lastBoard(m_a->output()) != m_first) {
            const int shownA = shownBoards(m_a->output()).size();
            m_pointerA->click(previousBoardButton);
            QVERIFY2(shownAgain(*m_a, m_first, shownA), qPrintable(outputs()));
        }
        // The text box, stored at the service as the first hub would store one it made (a text
        // box written through the screens is tst_program_twohubs_sync's).
        const QString box = storeTextBox();
        QVERIFY(!box.isEmpty());
        const bool shown = PeerProcess::waitUntil([this] { return textIn(screenA, textArea) && textIn(screenB, textArea); }, 10000);
        QVERIFY(screenshots(QStringLiteral("4-text-box")));
        QVERIFY2(shown, "the hubs do not show the text box");
        const Record placed = recordsOfType(m_first, MoxelTypes::Text).constFirst();
        QString why;
        QVERIFY2(chooseTool(*m_pointerA, selectTools, MoxelTypes::Cursor, &why, cursorTool, "selectButton"), qPrintable(why));

        // The second hub opens it for editing with a click: held, and still held a while later.
        QVERIFY2(chooseToolOnB(textTools, MoxelTypes::Text, &why), qPrintable(why));
        QVERIFY(!blueFrameIn(screenA, textFrame));
        m_fixture.realtime().clearReceived();
        m_pointerB->click(textGrip);
        QVERIFY2(PeerProcess::waitUntil([this] { return blueFrameIn(screenA, textFrame); }, 5000),
                 "the first hub does not show the text box held");
        QTest::qWait(1000);
        QVERIFY(screenshots(QStringLiteral("5-held")));
        QVERIFY2(blueFrameIn(screenA, textFrame) && liveCommands(lockAction) == 1 && liveCommands(unlockAction) == 0,
                 "the second hub's hold did not last");

        // The third hub's invitation, accepted on the second hub's prompt while it edits.
        const int prompts = m_b->output().count("HubIncomingInvite.shown");
        const int fromC = m_c->mark();
        m_c->call("inviteToHub", { m_hubB.id, m_workspaceC });
        QVERIFY2(PeerProcess::waitUntil([&] { return m_b->output().count("HubIncomingInvite.shown") > prompts; }, 15000)
                     && PeerProcess::waitUntil([this] { return promptShown(m_displayB.grab()); }, 5000),
                 qPrintable(QStringLiteral("the second hub was not asked; outputs in ") + outputs()));
        QVERIFY(screenshots(QStringLiteral("6-invited")));
        QVERIFY2(blueFrameIn(screenA, textFrame) && liveCommands(unlockAction) == 0, "the hold ended with the prompt");
        m_pointerB->click(acceptButton);
        QVERIFY2(m_c->waitForSignal("inviteAccepted", fromC, 15000) >= 0, qPrintable(outputs()));

        // As soon as the second hub has left the board's room, the first one drags the box.
        QVERIFY2(m_fixture.realtime().waitForEvents(QStringLiteral("leave-room"), 1, 15000),
                 qPrintable(QStringLiteral("the second hub did not leave the board; outputs in ") + outputs()));
        QElapsedTimer left;
        left.start();
        QTest::qWait(200);
        drag(*m_pointerA, textGrip, textGrip + dragBy);
        const bool moved = PeerProcess::waitUntil(
            [this] { return textIn(screenA, textArea.translated(dragBy)) && !textIn(screenA, textArea); }, 2000);
        qInfo("the first hub's drag %s %lld ms after the second hub left the board", moved ? "showed" : "did not show",
              left.elapsed());
        QVERIFY(screenshots(QStringLiteral("7-dragged")));
        QVERIFY2(moved, "the text box did not move on the first hub: it is still held there");
        // Stored where it was dragged to (the service's last word on it, whoever wrote before): a
        // synthetic drag on a busy machine may stop a little short of its end, never near the start.
        QPointF shift;
        const bool stored = PeerProcess::waitUntil(
            [&] {
                const QVector<Record> texts = recordsOfType(m_first, MoxelTypes::Text);
                shift = texts.size() == 1 ? positionOf(texts.constFirst().shape) - positionOf(placed.shape) : QPointF();
                return qAbs(shift.x() - dragBy.x()) <= 40 && qAbs(shift.y() - dragBy.y()) <= 40;
            },
            10000);
        QVERIFY2(stored, qPrintable(QStringLiteral("the text box was stored %1, %2 from where it was").arg(shift.x()).arg(shift.y())));
        QCOMPARE(boardsHolding(box), QStringList { m_first });
    }
};

TESSARY_TEST_MAIN(TestProgramBoardVisits, QGuiApplication)
#include "tst_program_boardvisits.moc"
