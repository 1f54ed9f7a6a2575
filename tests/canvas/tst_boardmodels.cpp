// The workspace, board and presence models and the board list with its sorted proxy: positions
// after adds, moves and removals, the active board following its board, the drag placeholder,
// presence and thumbnail ownership. Every list and proxy runs under QAbstractItemModelTester.

#include "app/StandardPaths.h"
#include "canvas/models/HubBoardModel.h"
#include "canvas/models/HubBoardModelList.h"
#include "canvas/models/HubBoardSortProxyModel.h"
#include "canvas/models/HubPresence.h"
#include "canvas/models/HubWorkspaceModel.h"
#include "tests/common/OutputCapture.h"
#include "tests/common/TestEnvironment.h"

#include <QAbstractItemModelTester>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

// Board uuids are built from the test's own number, so a lookup, a removal or an expected warning
// such as "board-8" can be written without keeping the board itself.
QString boardId(int n)
{
    return QStringLiteral("board-%1").arg(n);
}

// Number and position are separate arguments, so a test can place board 1 at position 2 and see
// which of the two an order follows. No hub and no thumbnail is set, which the updateBoard tests
// further down depend on.
HubBoardModel board(int n, int position)
{
    HubBoardModel model;
    model.setUuid(boardId(n));
    model.setName(QStringLiteral("Board %1").arg(n));
    model.setPosition(position);
    return model;
}

// The default of -1 is the number a new workspace reports as its active board, so a hub made
// without the second argument points at none of the boards 1..n.
HubPresence presence(const QString& hubId, int activeBoard = -1)
{
    HubPresence hub;
    hub.setHubId(hubId);
    hub.setHubName(hubId.toUpper());
    hub.setActiveBoard(activeBoard);
    return hub;
}

// A picture file of the program's own, in its temporary folder.
QString temporaryPicture(const QString& name)
{
    // The folder matters: the thumbnail tests expect a file here to be deleted with its last
    // board, while a file elsewhere must survive.
    const QString path = firstStandardLocation(QStandardPaths::TempLocation) + QLatin1Char('/') + name;
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write("png");
    return path;
}

} // namespace

class TestBoardModels : public QObject
{
    Q_OBJECT

private:
    // Members are destroyed in reverse order of declaration, so the workspace stands first: both
    // testers, which watch its list and its proxy, are gone before it.
    std::unique_ptr<HubWorkspaceModel> m_workspace;
    std::unique_ptr<QAbstractItemModelTester> m_listTester;
    std::unique_ptr<QAbstractItemModelTester> m_proxyTester;

    // A workspace with boards at positions 1..count, each checked by the model tester.
    HubWorkspaceModel& workspace(int count)
    {
        // The testers of an earlier workspace go first, because the assignment below destroys the
        // list and the proxy they point to.
        m_proxyTester.reset();
        m_listTester.reset();
        m_workspace = std::make_unique<HubWorkspaceModel>();
        // Both testers are attached while the workspace has no boards yet, so the insertions of
        // the loop below are checked too. The QtTest mode turns a broken model rule into a failure
        // of the running test.
        m_listTester = std::make_unique<QAbstractItemModelTester>(m_workspace->boardList(),
                                                                  QAbstractItemModelTester::FailureReportingMode::QtTest);
        m_proxyTester = std::make_unique<QAbstractItemModelTester>(m_workspace->boards(),
                                                                   QAbstractItemModelTester::FailureReportingMode::QtTest);
        for (int n = 1; n <= count; ++n) {
            // This board lives for one pass of the loop only, so every test built on this helper
            // also relies on addBoard not keeping the pointer it is given.
            const HubBoardModel added = board(n, n);
            m_workspace->addBoard(&added);
        }
        return *m_workspace;
    }

    // The board uuids as the proxy shows them, top to bottom.
    static QStringList shown(const HubWorkspaceModel& model)
    {
        QStringList uuids;
        // Rows are read through the proxy, so the result has the sorted order and includes rows
        // that are no boards: the add tile and, during a drag, the placeholder.
        const QAbstractItemModel* proxy = model.boards();
        for (int row = 0; row < proxy->rowCount(); ++row)
            uuids.append(proxy->index(row, 0).data(HubBoardModelList::UuidRole).toString());
        return uuids;
    }

    // Board n's position.
    int positionOf(const HubWorkspaceModel& model, int n) const
    {
        // The lookup goes to the source list and is independent of the sorting. A missing board
        // gives 0, which no test expects because positions start at 1, so its comparison fails
        // instead of crashing on null.
        const HubBoardModel* found = model.boardList()->boardById(boardId(n));
        return found ? found->position() : 0;
    }

private slots:
    void cleanup()
    {
        // The testers go before the models they watch, as in workspace(). The flush comes last, so
        // that deletions put off while the workspace was torn down do not run in the middle of the
        // next test.
        m_proxyTester.reset();
        m_listTester.reset();
        m_workspace.reset();
        flushDeletions();
    }

    void newWorkspaceHasOnlyTheAddBoardTile()
    {
        HubWorkspaceModel& model = workspace(0);
        QCOMPARE(model.draft(), true);
        QCOMPARE(model.isOpen(), false);
        QCOMPARE(model.activeBoardNumber(), -1);
        QCOMPARE(model.numberOfBoards(), 0);
        // The two counts differ by the tile: numberOfBoards leaves it out, while the proxy's
        // length is its row count and includes it.
        QCOMPARE(model.boards()->length(), 1);
        const QModelIndex tile = model.boardList()->index(0);
        QCOMPARE(tile.data(HubBoardModelList::UuidRole).toString(), QStringLiteral("ADD_BOARD_FAKE_MODEL"));
        QCOMPARE(tile.data(HubBoardModelList::PositionRole).toInt(), -1);

        // The capture starts after the workspace is built, so the single message counted below can
        // come only from the call to activeBoard().
        MessageCapture warnings;
        QVERIFY(!model.activeBoard());
        QCOMPARE(warnings.messages().size(), 1);
        QVERIFY(warnings.contains("Requesting a non existing board"));
        QVERIFY(warnings.contains("HubWorkspaceModel::activeBoard"));
    }

    void boardsShowByPositionWithTheTileLast()
    {
        HubWorkspaceModel& model = workspace(0);
        // The boards arrive as 1, 2, 3 with positions 2, 1, 3. The list keeps the order of arrival
        // behind the tile in row 0, while the proxy shows 2, 1, 3 and puts the tile last although
        // its position, -1, is the lowest.
        for (const auto& [n, position] : { std::pair { 1, 2 }, { 2, 1 }, { 3, 3 } }) {
            const HubBoardModel added = board(n, position);
            model.addBoard(&added);
        }
        const HubBoardModelList& list = *model.boardList();
        QCOMPARE(list.index(1).data(HubBoardModelList::UuidRole).toString(), boardId(1));
        QCOMPARE(list.index(3).data(HubBoardModelList::UuidRole).toString(), boardId(3));
        QCOMPARE(shown(model), QStringList({ boardId(2), boardId(1), boardId(3), QStringLiteral("ADD_BOARD_FAKE_MODEL") }));
        // The names follow the shown order and leave the tile out.
        QCOMPARE(model.boardNames(), QStringList({ "Board 2", "Board 1", "Board 3" }));

        // Two boards on one position keep the order of the list.
        const HubBoardModel tied = board(4, 3);
        // Boards 3 and 4 both have position 3 now. Shown rows 0 and 1 are boards 2 and 1, so the
        // slice from row 2 holds just the tied pair.
        model.addBoard(&tied);
        QCOMPARE(shown(model).mid(2, 2), QStringList({ boardId(3), boardId(4) }));
    }

    void theSameBoardAgainUpdatesItsRow()
    {
        HubWorkspaceModel& model = workspace(2);
        // The spies are made after the two boards were added, so they count only what the repeated
        // addBoard causes.
        QSignalSpy inserted(model.boardList(), &QAbstractItemModel::rowsInserted);
        QSignalSpy changed(model.boardList(), &QAbstractItemModel::dataChanged);
        // The uuid alone makes this the same board: the object is a new one and its name differs.
        HubBoardModel renamed = board(1, 1);
        renamed.setName(QStringLiteral("Renamed"));
        model.addBoard(&renamed);
        QCOMPARE(inserted.count(), 0);
        QCOMPARE(model.boardList()->rowCount(), 3);
        QCOMPARE(model.numberOfBoards(), 2);
        // Only a lower bound is checked, so the list may report the update in one signal or in
        // several. The row count of 3 above is the tile plus two boards.
        QVERIFY(changed.count() >= 1);
        QCOMPARE(model.boardList()->index(1).data(HubBoardModelList::NameRole).toString(), QStringLiteral("Renamed"));
    }

    void activeBoardAfterRemoval_data()
    {
        QTest::addColumn<int>("boards");
        QTest::addColumn<int>("active");
        QTest::addColumn<int>("removed");
        QTest::addColumn<int>("activeAfter");
        QTest::addColumn<int>("activeSignals");
        // Board 3 lies behind active board 2, so nothing shifts under the active number and no
        // signal is due.
        QTest::newRow("above the active one") << 3 << 2 << 3 << 2 << 0;
        // With the active board gone the number steps back by one, from 2 to 1, and is announced
        // once.
        QTest::newRow("the active one") << 3 << 2 << 2 << 1 << 1;
        // There is no position before 1, so the number ends at 1 again, now naming the former
        // board 2. The number looks unchanged, yet two signals are expected, so listeners do learn
        // that another board is behind it.
        QTest::newRow("the first, active") << 3 << 1 << 1 << 1 << 2;
        // Board 4 stays active but closes up to position 3 when board 2 goes, so the number
        // follows it.
        QTest::newRow("below the active one") << 4 << 4 << 2 << 3 << 1;
    }

    void activeBoardAfterRemoval()
    {
        QFETCH(int, boards);
        QFETCH(int, active);
        QFETCH(int, removed);
        QFETCH(int, activeAfter);
        QFETCH(int, activeSignals);
        HubWorkspaceModel& model = workspace(boards);
        // The active board is chosen before the spies exist, so this change is not in their
        // counts.
        model.setActiveBoardNumber(active);
        QSignalSpy activeChanged(&model, &HubWorkspaceModel::activeBoardNumberChanged);
        QSignalSpy counted(&model, &HubWorkspaceModel::numberOfBoardsChanged);

        model.removeBoard(boardId(removed));
        QCOMPARE(model.activeBoardNumber(), activeAfter);
        QCOMPARE(activeChanged.count(), activeSignals);
        QCOMPARE(counted.count(), 1);
        QCOMPARE(model.numberOfBoards(), boards - 1);
        // The others close up without a gap, in their former order.
        int expected = 1;
        // The counter advances only for boards that are left: with 4 boards and board 2 removed,
        // boards 1, 3 and 4 must be at 1, 2 and 3. QCOMPARE evaluates its arguments once, so the
        // increment inside it is sound.
        for (int n = 1; n <= boards; ++n)
            if (n != removed)
                QCOMPARE(positionOf(model, n), expected++);
        // Every row still shows a board.
        for (int row = 1; row < model.boardList()->rowCount(); ++row)
            QVERIFY(!model.boardList()->index(row).data(HubBoardModelList::UuidRole).toString().isEmpty());

        // An unknown uuid must change nothing: the count signal stays at the one from the real
        // removal.
        model.removeBoard(QStringLiteral("no such board"));
        QCOMPARE(counted.count(), 1);
    }

    void positionsAfterAMove_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<int>("active");
        QTest::addColumn<QList<int>>("positions"); // of boards 1..4 afterwards
        QTest::addColumn<int>("activeAfter");
        // Moving board 4 to position 2 pushes boards 2 and 3 down to 3 and 4, while board 1 stays.
        // The active number goes along with board 4, from 4 to 2.
        QTest::newRow("4 to 2, active 4") << 4 << 2 << 4 << QList<int> { 1, 3, 4, 2 } << 2;
        // The same move seen from board 2, which is active but not the one moved: it is pushed
        // from 2 to 3 and the active number with it.
        QTest::newRow("4 to 2, active 2") << 4 << 2 << 2 << QList<int> { 1, 3, 4, 2 } << 3;
        // Moving board 1 down to 3 lets boards 2 and 3 close up to 1 and 2. Board 4 lies outside
        // the span and keeps its place, which the last row below checks with board 4 active.
        QTest::newRow("1 to 3, active 1") << 1 << 3 << 1 << QList<int> { 3, 1, 2, 4 } << 3;
        QTest::newRow("1 to 3, active 2") << 1 << 3 << 2 << QList<int> { 3, 1, 2, 4 } << 1;
        QTest::newRow("1 to 3, active 4") << 1 << 3 << 4 << QList<int> { 3, 1, 2, 4 } << 4;
    }

    void positionsAfterAMove()
    {
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(int, active);
        QFETCH(QList<int>, positions);
        QFETCH(int, activeAfter);
        HubWorkspaceModel& model = workspace(4);
        model.setActiveBoardNumber(active);
        // The pointer is compared again after the move, so the active board has to be the same
        // object and not merely one with the same uuid.
        const HubBoardModel* activeBoard = model.activeBoard();
        model.changeBoardPosition(boardId(from), to);
        for (int n = 1; n <= 4; ++n)
            QCOMPARE(positionOf(model, n), positions.at(n - 1));
        QCOMPARE(model.activeBoardNumber(), activeAfter);
        QCOMPARE(model.activeBoard(), activeBoard);
        // Turns the position table round to find the board now on top: in {3, 1, 2, 4} position 1
        // is at index 1, which is board 2.
        QCOMPARE(shown(model).first(), boardId(positions.indexOf(1) + 1));
    }

    void boardsOrderFromTheServiceKeepsTheActiveBoard()
    {
        HubWorkspaceModel& model = workspace(3);
        model.setActiveBoardNumber(1);
        QList<Plovant::HubBoardInfo> order;
        // The service's order puts board 2 first, board 3 second and board 1 last.
        for (const auto& [n, pageOrder] : { std::pair { 1, 3 }, { 2, 1 }, { 3, 2 } }) {
            Plovant::HubBoardInfo info;
            info.setUuid(boardId(n));
            info.setPageOrder(pageOrder);
            order.append(info);
        }
        // A new order from outside must also end a drag on the proxy, so one cancelMove is
        // expected even though nothing is being dragged here.
        QSignalSpy cancelled(model.boards(), &HubBoardSortProxyModel::cancelMove);
        model.updateBoardsOrder(order);
        QCOMPARE(cancelled.count(), 1);
        // Active board 1 went from position 1 to 3. The number changes so that the board, checked
        // by uuid on the next line, stays the same.
        QCOMPARE(model.activeBoardNumber(), 3);
        QCOMPARE(model.activeBoard()->uuid(), boardId(1));
        QCOMPARE(shown(model).mid(0, 3), QStringList({ boardId(2), boardId(3), boardId(1) }));
    }

    void placeholderCountsWhileABoardIsDragged()
    {
        HubWorkspaceModel& model = workspace(3);
        // While the drag lasts the placeholder counts as a board: 3 + 1 gives 4, and the tile
        // makes the proxy's length 5.
        model.movingBoard(boardId(2), true);
        QCOMPARE(model.numberOfBoards(), 4);
        QCOMPARE(model.boards()->length(), 5);
        const QStringList during = shown(model);
        const int placeholder = during.indexOf(QStringLiteral("PLACEHOLDER_FAKE_MODEL"));
        QVERIFY(placeholder == 1 || placeholder == 2); // next to board 2
        QVERIFY(model.boards()->index(placeholder, 0).data(HubBoardModelList::IsPlaceholderRole).toBool());

        // The drag ends without a call to changeBoardPosition, so the placeholder's removal must
        // leave the positions at 1, 2, 3.
        model.movingBoard(boardId(2), false);
        QCOMPARE(model.numberOfBoards(), 3);
        for (int n = 1; n <= 3; ++n)
            QCOMPARE(positionOf(model, n), n);
        QVERIFY(!shown(model).contains(QStringLiteral("PLACEHOLDER_FAKE_MODEL")));
    }

    void setDataWritesOnlyBoardRows()
    {
        HubWorkspaceModel& model = workspace(1);
        HubBoardModelList& list = *model.boardList();
        // Writing to the tile's row returns true as well, so the return value alone does not tell
        // a caller that a board was changed.
        QVERIFY(list.setData(list.index(0), QStringLiteral("x"), HubBoardModelList::NameRole));
        QCOMPARE(list.index(0).data(HubBoardModelList::UuidRole).toString(), QStringLiteral("ADD_BOARD_FAKE_MODEL"));
        QVERIFY(list.setData(list.index(1), QStringLiteral("Named"), HubBoardModelList::NameRole));
        QCOMPARE(model.boardList()->boardById(boardId(1))->name(), QStringLiteral("Named"));
    }

    void boardLookups()
    {
        HubWorkspaceModel& model = workspace(2);
        // The existence check ignores case, but getBoardByName needs the exact spelling: "BOARD 2"
        // exists, yet fetching it gives an invalid value and a warning.
        QVERIFY(model.existsBoardByName(QStringLiteral("BOARD 2")));
        MessageCapture warnings;
        QVERIFY(!model.getBoardByName(QStringLiteral("BOARD 2")).isValid());
        QVERIFY(warnings.contains("HubWorkspaceModel::getBoardByName"));
        // Rows of the list and positions coincide in this workspace, so index 2 is board 2 by
        // either count.
        QCOMPARE(model.getBoardByIndex(2).value<HubBoardModel*>()->uuid(), boardId(2));
        QCOMPARE(model.getBoardById(boardId(1)).value<HubBoardModel*>()->position(), 1);
        QVERIFY(!model.getBoardByIndex(7).isValid());
    }

    // Whether a board is still there, as the workspace screen asks after a deletion: no warning
    // for one that is gone, and the add tile and the drag placeholder are no boards.
    void hasBoard()
    {
        HubWorkspaceModel& model = workspace(2);
        MessageCapture warnings;
        QVERIFY(model.hasBoard(boardId(2)));
        model.removeBoard(boardId(2));
        QVERIFY(!model.hasBoard(boardId(2)));
        QVERIFY(model.hasBoard(boardId(1)));
        QVERIFY(!model.hasBoard(QString()));
        QVERIFY(!model.hasBoard(QStringLiteral("ADD_BOARD_FAKE_MODEL")));
        // The drag puts a real placeholder row into the list, without which the next check would
        // pass for the wrong reason.
        model.movingBoard(boardId(1), true);
        QVERIFY(!model.hasBoard(QStringLiteral("PLACEHOLDER_FAKE_MODEL")));
        model.movingBoard(boardId(1), false);
        // Only messages naming the workspace class count as failures, and the captured ones are
        // printed if the check fails.
        QVERIFY2(!warnings.contains("HubWorkspaceModel"), qPrintable(warnings.messages().join(QLatin1Char('\n'))));
    }

    void presencesPickTheActiveBoard()
    {
        HubWorkspaceModel& model = workspace(3);
        // The workspace knows hub-a before any update, with no active board, so the later change
        // to 3 can be seen on this entry.
        model.updatePresence(QStringLiteral("hub-a"), presence(QStringLiteral("hub-a")));

        // The service's view of the same workspace: no hub on a board, then hub-a on board 3.
        HubWorkspaceModel info;
        // The second workspace gets the same uuids and positions, so updateFromInfo can match its
        // boards to those of the first.
        for (int n = 1; n <= 3; ++n) {
            const HubBoardModel added = board(n, n);
            info.addBoard(&added);
        }
        // With no hub on any board the choice falls on board 1.
        model.updateFromInfo(info);
        QCOMPARE(model.activeBoardNumber(), 1);

        info.boardList()->updateBoardPresences(boardId(3), { Plovant::HubInfo(QStringLiteral("hub-a"), QStringLiteral("A")) });
        model.updateFromInfo(info);
        QCOMPARE(model.activeBoardNumber(), 3);
        // The hub's own entry is brought up to date along with the workspace's number, from -1 to
        // 3.
        QCOMPARE(model.presences().value(QStringLiteral("hub-a"))->activeBoard(), 3);
    }

    void updateFromKeepsPresencesAndReplacesBoards()
    {
        HubWorkspaceModel& model = workspace(2);
        model.updatePresence(QStringLiteral("hub-a"), presence(QStringLiteral("hub-a")));
        HubWorkspaceModel other;
        other.setTittle(QStringLiteral("Other"));
        other.updatePresence(QStringLiteral("hub-b"), presence(QStringLiteral("hub-b")));
        // Its uuid is in neither of the first workspace's boards, so a merge of boards would show
        // as three of them instead of one.
        const HubBoardModel only = board(9, 1);
        other.addBoard(&only);

        QSignalSpy boardsChanged(&model, &HubWorkspaceModel::boardsChanged);
        QSignalSpy counted(&model, &HubWorkspaceModel::numberOfBoardsChanged);
        model.updateFrom(other);
        QCOMPARE(model.tittle(), QStringLiteral("Other"));
        // Presences are merged, in contrast to the boards: hub-a stays and hub-b is added.
        QCOMPARE(model.presences().keys(), QStringList({ "hub-a", "hub-b" }));
        QCOMPARE(boardsChanged.count(), 1);
        // The number of boards drops from 2 to 1 without numberOfBoardsChanged. Whoever shows the
        // count has to read it again on boardsChanged.
        QCOMPARE(counted.count(), 0);
        QCOMPARE(model.numberOfBoards(), 1);
        QCOMPARE(shown(model).first(), boardId(9));
    }

    void presencesHaveOneOwner()
    {
        HubWorkspaceModel& model = workspace(1);
        auto* given = new HubPresence;
        given->setHubId(QStringLiteral("hub-a"));
        model.setPresences({ { QStringLiteral("hub-a"), given } });
        // The caller's object stays the caller's: deleting it leaves the workspace whole.
        delete given;
        QCOMPARE(model.presences().value(QStringLiteral("hub-a"))->hubId(), QStringLiteral("hub-a"));
        QCOMPARE(model.presencesToQml().size(), 1);

        // A copy of the workspace holds copies of its own.
        {
            HubWorkspaceModel copy(model);
            // Compares addresses, not ids: equal pointers would mean two workspaces owning one
            // object.
            QVERIFY(copy.presences().value(QStringLiteral("hub-a")) != model.presences().value(QStringLiteral("hub-a")));
        }
        // Runs the deletions the destroyed copy may have put off, so that a presence shared by
        // mistake would be gone before the next line reads it.
        flushDeletions();
        QCOMPARE(model.presences().value(QStringLiteral("hub-a"))->hubId(), QStringLiteral("hub-a"));

        QSignalSpy workspaceSignal(&model, &HubWorkspaceModel::presencesChanged);
        // For an unknown hub both levels return false, but they signal differently: the workspace
        // stays silent, while the board below still emits presencesChanged once.
        QVERIFY(!model.removePresence(QStringLiteral("nobody")));
        QCOMPARE(workspaceSignal.count(), 0);

        HubBoardModel* onBoard = model.boardList()->boardById(boardId(1));
        QSignalSpy boardSignal(onBoard, &HubBoardModel::presencesChanged);
        QVERIFY(!onBoard->removePresence(QStringLiteral("nobody")));
        QCOMPARE(boardSignal.count(), 1);
    }

    void thumbnailFileBelongsToItsBoards()
    {
        const QString first = temporaryPicture(QStringLiteral("thumb-1.png"));
        const QString second = temporaryPicture(QStringLiteral("thumb-2.png"));
        {
            HubBoardModel model;
            model.setThumbsnailLocalPath(first);
            // Setting the path it already has must not count as letting the file go, or the
            // picture would be deleted while still in use.
            model.setThumbsnailLocalPath(first);
            QVERIFY(QFile::exists(first));
            {
                // A copy shares the file: it stays while either board names it.
                HubBoardModel copy(model);
                // The copy is now the only board naming the first file, so the file lasts until
                // the copy's scope ends and is gone right after it.
                model.setThumbsnailLocalPath(second);
                QVERIFY(QFile::exists(first));
            }
            QVERIFY(!QFile::exists(first));
            QVERIFY(QFile::exists(second));
        }
        // Destroying the last board that names a file removes it, just as a change of path does.
        QVERIFY(!QFile::exists(second));

        // A file outside the program's temporary folder is never removed.
        QTemporaryDir elsewhere;
        const QString foreign = elsewhere.filePath(QStringLiteral("user-file.png"));
        QFile file(foreign);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        {
            MessageCapture warnings;
            HubBoardModel model;
            model.setThumbsnailLocalPath(foreign);
            // Clearing the path is the moment the file would be removed. For a foreign file the
            // board warns and leaves it on disk.
            model.setThumbsnailLocalPath(QString());
            QVERIFY(warnings.contains("outside the temporary folder"));
        }
        QVERIFY(QFile::exists(foreign));
    }

    // The service's answer to a rename or a move names no hubs on the board: those the hub
    // server reported stay on it, and a hub the answer names is added.
    void boardDataKeepTheHubsOnTheBoard()
    {
        HubWorkspaceModel& model = workspace(2);
        model.updateBoardPresences(boardId(2), { Plovant::HubInfo(QStringLiteral("hub-a"), QStringLiteral("A")) });
        // A fresh board with the same uuid and no presences, as in an answer that names no hubs.
        HubBoardModel data = board(2, 2);
        data.setName(QStringLiteral("Renamed"));
        model.updateBoard(&data);
        flushDeletions();
        // The board is looked up again after the update and the flush, so the test does not depend
        // on the update keeping the old object.
        const HubBoardModel* renamed = model.boardList()->boardById(boardId(2));
        QCOMPARE(renamed->name(), QStringLiteral("Renamed"));
        QCOMPARE(renamed->presences().keys(), QStringList({ QStringLiteral("hub-a") }));

        // The data name only hub-b. Finding both hubs afterwards shows that the update joins the
        // two sets and does not replace one with the other.
        data.updatePresence(QStringLiteral("hub-b"), presence(QStringLiteral("hub-b")));
        model.updateBoard(&data);
        flushDeletions();
        QCOMPARE(model.boardList()->boardById(boardId(2))->presences().keys(),
                 QStringList({ QStringLiteral("hub-a"), QStringLiteral("hub-b") }));
    }

    void boardDataWithoutThumbnailKeepTheFile()
    {
        HubWorkspaceModel& model = workspace(2);
        const QString picture = temporaryPicture(QStringLiteral("thumb-kept.png"));
        model.setBoardThumbsnailLocalPath(boardId(2), picture);
        // There is one entry for each board, in order and empty where no picture is set. The tile
        // has no entry.
        QCOMPARE(model.thumbsnailsPaths(), QStringList({ QString(), picture }));

        HubBoardModel data = board(2, 2);
        data.setName(QStringLiteral("New name"));
        QSignalSpy activeRead(&model, &HubWorkspaceModel::activeBoardNumberChanged);
        model.updateBoard(&data);
        flushDeletions();
        // Updating a board's data announces the active board number once, although no call here
        // sets that number.
        QCOMPARE(activeRead.count(), 1);
        QVERIFY(QFile::exists(picture));
        QCOMPARE(model.boardList()->boardById(boardId(2))->thumbsnailLocalPath(), picture);
        QCOMPARE(model.boardList()->boardById(boardId(2))->name(), QStringLiteral("New name"));

        MessageCapture warnings;
        // No board has this uuid, so the update warns instead of adding a row.
        const HubBoardModel unknown = board(8, 8);
        model.updateBoard(&unknown);
        QVERIFY(warnings.contains("board uuid board-8 not found"));

        // The workspace is taken down by hand, so that the file's removal can be checked inside
        // the test. The later cleanup() then resets empty pointers, which does nothing.
        m_proxyTester.reset();
        m_listTester.reset();
        m_workspace.reset();
        flushDeletions();
        QVERIFY(!QFile::exists(picture));
    }
};

TESSARY_TEST_MAIN(TestBoardModels, QGuiApplication)
#include "tst_boardmodels.moc"
