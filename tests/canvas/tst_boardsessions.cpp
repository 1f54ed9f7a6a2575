/*
 * Checks how BoardSessions sorts what arrives for a board, using sessions begun without a model,
 * so only the bookkeeping is exercised. A session is opened with begin() and closed with end(),
 * and requests are filed by number in between. The same number can get a different fate later,
 * because the verdict depends on which visit is open when it is asked for. Events and commands
 * carry no number and are judged by the names they bring.
 */
#include "canvas/BoardSessions.h"
#include "canvas/persistence/SharedModel.h"
#include "tests/common/TestEnvironment.h"

#include <QCoreApplication>
#include <QTest>

#include <memory>

// Lets the enum travel through the test table's columns; it has to stand at global scope, before
// the first use of the type as a column.
Q_DECLARE_METATYPE(BoardSessions::Fate)

namespace {

const BoardKey kShown { "ws-1", "board-a" };

} // namespace

// What becomes of whatever arrives for a board: answers by the visit they were asked for, other
// hubs' events by the workspace and board they name, live commands by the board they name.
class TestBoardSessions : public QObject
{
    Q_OBJECT

private slots:
    void eventsByWhatTheyName_data()
    {
        QTest::addColumn<bool>("open");
        QTest::addColumn<QString>("workspace");
        // Selects the overload in the test below. An item event with an empty board name and an
        // event about the workspace itself both have "" in the board column, yet the first is
        // BoardLeft and the second Current.
        QTest::addColumn<bool>("namesBoard");
        QTest::addColumn<QString>("board");
        QTest::addColumn<BoardSessions::Fate>("fate");
        using F = BoardSessions::Fate;
        QTest::newRow("item of the board on show") << true << "ws-1" << true << "board-a" << F::Current;
        QTest::newRow("item of another board") << true << "ws-1" << true << "board-b" << F::BoardLeft;
        QTest::newRow("item naming no board") << true << "ws-1" << true << "" << F::BoardLeft;
        // The workspace is judged first: a matching board name in a foreign workspace gives None,
        // not BoardLeft.
        QTest::newRow("item of another workspace") << true << "ws-2" << true << "board-a" << F::None;
        QTest::newRow("item with no board on show") << false << "ws-1" << true << "board-a" << F::None;
        QTest::newRow("workspace on show") << true << "ws-1" << false << "" << F::Current;
        QTest::newRow("another workspace") << true << "ws-2" << false << "" << F::None;
        QTest::newRow("no workspace named") << true << "" << false << "" << F::None;
        QTest::newRow("workspace, no board on show") << false << "ws-1" << false << "" << F::None;
    }

    void eventsByWhatTheyName()
    {
        QFETCH(bool, open);
        QFETCH(QString, workspace);
        QFETCH(bool, namesBoard);
        QFETCH(QString, board);
        QFETCH(BoardSessions::Fate, fate);
        BoardSessions sessions;
        if (open)
            sessions.begin(kShown, std::unique_ptr<SharedModel>(), nullptr);
        QCOMPARE(namesBoard ? sessions.fateOfEvent(workspace, board) : sessions.fateOfEvent(workspace), fate);
    }

    // A request's answer counts for the visit it was asked for, and of a load only the last.
    void answersByTheirVisit()
    {
        using F = BoardSessions::Fate;
        BoardSessions sessions;
        // Filed while no board is open, so the request belongs to no visit and its fate is None.
        sessions.file(1, BoardSessions::Asked::Load);
        QCOMPARE(sessions.fateOf(1), F::None);
        sessions.begin(kShown, std::unique_ptr<SharedModel>(), nullptr);
        sessions.file(2, BoardSessions::Asked::Load);
        sessions.file(3, BoardSessions::Asked::Records);
        sessions.file(4, BoardSessions::Asked::Undo);
        // The second load replaces load 2 only; the undo filed between them stays Current.
        sessions.file(5, BoardSessions::Asked::Load);
        QCOMPARE(sessions.fateOf(2), F::Superseded);
        QCOMPARE(sessions.fateOf(3), F::None);
        QCOMPARE(sessions.fateOf(4), F::Current);
        // Unlike fateOf, answered also closes the request, so it is no longer pending afterwards.
        QCOMPARE(sessions.answered(5), F::Current);
        QVERIFY(!sessions.isPending(5));
        // This number was never filed.
        QCOMPARE(sessions.fateOf(99), F::None);
        // The same board opened again: the first visit's answers are of an earlier one.
        sessions.end(BoardSession::Ending::Left);
        // Request 4 stays on file after the visit ends. Its fate goes from BoardLeft with nothing
        // open, to EarlierVisit once the same board is open again, and back to BoardLeft when
        // another board is shown.
        QCOMPARE(sessions.fateOf(4), F::BoardLeft);
        sessions.begin(kShown, std::unique_ptr<SharedModel>(), nullptr);
        QCOMPARE(sessions.fateOf(4), F::EarlierVisit);
        sessions.end(BoardSession::Ending::Left);
        sessions.begin({ "ws-1", "board-b" }, std::unique_ptr<SharedModel>(), nullptr);
        QCOMPARE(sessions.fateOf(4), F::BoardLeft);
    }

    void commandsByTheBoardTheyName()
    {
        BoardSessions sessions;
        // The flag admits a command that names no board, but only while one is open. It does not
        // help a command naming the wrong board, and one naming the open board does not need it.
        QVERIFY(!sessions.admitsCommand("board-a", true));
        sessions.begin(kShown, std::unique_ptr<SharedModel>(), nullptr);
        QVERIFY(sessions.admitsCommand("board-a", false));
        QVERIFY(!sessions.admitsCommand("board-b", true));
        QVERIFY(!sessions.admitsCommand(QString(), false));
        QVERIFY(sessions.admitsCommand(QString(), true));
    }
};

TESSARY_TEST_MAIN(TestBoardSessions, QCoreApplication)
#include "tst_boardsessions.moc"
