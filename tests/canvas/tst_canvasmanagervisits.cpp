// The canvas manager when what arrives belongs to another opening of a board: each opening is a
// visit of its own, and an answer, an error, another hub's event or a live command is taken for the
// visit it belongs to, never for "the board open now". The fixture is the cloud stand-in and the
// room server, with other hubs as clients of the room and as announcements of the hub server; the
// stand-in makes answers late. Each board ends showing what the service holds for it, and holds a
// shape once.

#include "tests/canvas/VisitsFixture.h"
#include "tests/common/TestEnvironment.h"
#include "whiteboard/tools/MoveTool.h"

#include <QSet>
#include <QThread>
#include <QTimer>

#include <algorithm>

using namespace managertest;
using namespace visitstest;

class TestCanvasManagerVisits : public VisitsTest
{
    Q_OBJECT

private slots:
    void initTestCase() { start(); }
    void init() { reset(); }
    void cleanup() { f.finish(); }

    // Another hub deletes a record of the second board, and its announcement comes between the
    // board's request and its answer, which the service read before the deletion: the deletion
    // waits for the load and takes the record from the board, which shows what the service holds.
    void deletionBetweenRequestAndAnswer()
    {
        f.storeOn(f.board, 2, 1);
        const QString second = f.addBoard();
        f.storeOn(second, 3, 11, 40);
        QVERIFY(f.open());
        const QList<ServiceRecord> records = f.recordsOf(second);
        QCOMPARE(records.size(), 3);
        QJsonObject late = answerRule("GET", qPrintable(boardPathOf(second)), 200, boardAnswerNow(second));
        late.insert("delayMs", 800);
        f.standIn().script(late);
        QSignalSpy answers(f.persistence.get(), &PersistenceAPI::loadingCanvasItemsRetrieved);
        select(2);
        QVERIFY(answerOf(f.rest.api().deleteItem(f.workspace, second, QString::fromUtf8(records.at(1).id))).arguments.value(0).toBool());
        f.manager->onPersistenceItemDeleted(f.workspace, { QString::fromUtf8(records.at(1).id) }, "Lab");
        QVERIFY(answers.isEmpty());
        QVERIFY(answers.wait(10000));
        QTRY_VERIFY_WITH_TIMEOUT(!f.manager->isLoadingBoard() && !f.whiteboard()->isLoading(), 10000);
        QCOMPARE(f.recordsOf(second).size(), 2);
        f.checkShowsItsRecord(second);
    }

    // The second board's answer, read before another hub deleted a shape's record A, comes after
    // that deletion and after the announcement of the shape's other record B (a creation sent
    // again after its deadline, stored all the same): A no longer stands, so B is no second record
    // and stays, shown, and the board shows the service's one record of the shape.
    void deletedRecordReadBeforeItsDeletionIsNoFirstRecord()
    {
        const QString second = f.addBoard();
        f.storeOn(second, 1, 11, 40);
        QVERIFY(f.open());
        const QList<ServiceRecord> first = f.recordsOfShape(second, shapeId(11));
        QCOMPARE(first.size(), 1);
        QJsonObject late = answerRule("GET", qPrintable(boardPathOf(second)), 200, boardAnswerNow(second));
        late.insert("delayMs", 800);
        f.standIn().script(late);
        QSignalSpy answers(f.persistence.get(), &PersistenceAPI::loadingCanvasItemsRetrieved);
        select(2);
        QVERIFY(answerOf(f.rest.api().deleteItem(f.workspace, second, QString::fromUtf8(first.first().id))).arguments.value(0).toBool());
        f.manager->onPersistenceItemDeleted(f.workspace, { QString::fromUtf8(first.first().id) }, "Lab");
        f.storeOn(second, 1, 11, 40);
        const QList<ServiceRecord> again = f.recordsOfShape(second, shapeId(11));
        QCOMPARE(again.size(), 1);
        f.manager->onPersistenceItemCreated(f.workspace, QString::fromUtf8(again.first().id), again.first().creationTs,
                                            CanvasItem::contentText(f.workspace, second, again.first().content), "Lab");
        QVERIFY(answers.isEmpty());
        QVERIFY(answers.wait(10000));
        QTRY_VERIFY_WITH_TIMEOUT(!f.manager->isLoadingBoard() && !f.whiteboard()->isLoading(), 10000);
        QVERIFY(f.standIn().waitForMarker());
        QCOMPARE(f.recordsOfShape(second, shapeId(11)).size(), 1);
        f.checkShowsItsRecord(second);
    }

    // A shape of the second board is stored twice (a creation sent again after its deadline). The
    // hub heard of the first record A before it asked for the board; the later record B is
    // announced while the board loads, so the hub settles it (deletes B) and hears B's deletion
    // before the answer, which holds A alone: the board shows the shape under A, not under the
    // record it has just deleted, and so does not lose it with B.
    void recordSettledAwayDuringALoadIsNotShown()
    {
        const QString second = f.addBoard();
        f.storeOn(second, 1, 11, 40);
        const QList<ServiceRecord> first = f.recordsOfShape(second, shapeId(11));
        QCOMPARE(first.size(), 1);
        QVERIFY(f.open());
        f.manager->onPersistenceItemCreated(f.workspace, QString::fromUtf8(first.first().id), first.first().creationTs,
                                            CanvasItem::contentText(f.workspace, second, first.first().content), "Lab");
        QJsonObject late = answerRule("GET", qPrintable(boardPathOf(second)), 200, boardAnswerNow(second));
        late.insert("delayMs", 1500);
        f.standIn().script(late);
        QSignalSpy answers(f.persistence.get(), &PersistenceAPI::loadingCanvasItemsRetrieved);
        select(2);
        QTest::qWait(5);
        f.storeOn(second, 1, 11, 40);
        QList<ServiceRecord> both = f.recordsOfShape(second, shapeId(11));
        QCOMPARE(both.size(), 2);
        const ServiceRecord later = both.first().id == first.first().id ? both.last() : both.first();
        f.manager->onPersistenceItemCreated(f.workspace, QString::fromUtf8(later.id), later.creationTs,
                                            CanvasItem::contentText(f.workspace, second, later.content), "Lab");
        QTRY_COMPARE_WITH_TIMEOUT(f.recordsOfShape(second, shapeId(11)).size(), 1, 10000);
        f.manager->onPersistenceItemDeleted(f.workspace, { QString::fromUtf8(later.id) }, "Lab");
        QVERIFY(answers.isEmpty());
        QVERIFY(answers.wait(10000));
        QTRY_VERIFY_WITH_TIMEOUT(!f.manager->isLoadingBoard() && !f.whiteboard()->isLoading(), 10000);
        QVERIFY(f.standIn().waitForMarker());
        QCOMPARE(f.recordsOfShape(second, shapeId(11)).first().id, first.first().id);
        f.checkShowsItsRecord(second);
    }

    // The hub server tells the second board's undo/redo status (a change made there) between the
    // board's request and its answer, which the service read before that change: the status the
    // hub shows once loaded is the newer one, not the answer's.
    void undoRedoStatusBetweenRequestAndAnswer()
    {
        const QString second = f.addBoard();
        f.storeOn(second, 1, 11, 40);
        QVERIFY(f.open());
        QJsonObject late = answerRule("GET", qPrintable(boardPathOf(second)), 200, boardAnswerNow(second, false));
        late.insert("delayMs", 800);
        f.standIn().script(late);
        QSignalSpy finished(f.manager.get(), &CanvasManager::progressBarFinished);
        select(2);
        f.manager->onUndoRedoStatus(f.workspace, true, false);
        QVERIFY(finished.wait(10000));
        QVERIFY(f.whiteboard()->undoEnabled());
        QVERIFY(!f.whiteboard()->redoEnabled());
    }

    // The first board is asked for, left and asked for again; the second request is answered at
    // once, the first one's error (500) comes last: the load stands, decided by the request that
    // is still current.
    void lateErrorOfAnEarlierRequest()
    {
        f.storeOn(f.board, 3, 1);
        const QString second = f.addBoard();
        f.storeOn(second, 1, 11, 40);
        f.workspaceModel->setActiveBoardNumber(2);
        QVERIFY(f.open());
        QJsonObject failing = answerRule("GET", qPrintable(f.boardPath()), 500, QJsonObject { { "error", "busy" } });
        failing.insert("delayMs", 1500);
        f.standIn().script(failing);
        QSignalSpy failed(f.manager.get(), &CanvasManager::progressBarFail);
        QSignalSpy errors(f.persistence.get(), &PersistenceAPI::retrieveCanvasError);
        select(1);
        QVERIFY(f.standIn().waitForRequests(1));
        select(2);
        QSignalSpy finished(f.manager.get(), &CanvasManager::progressBarFinished);
        select(1);
        QVERIFY(finished.wait(10000));
        QVERIFY(errors.wait(10000));
        QTest::qWait(100);
        QCOMPARE(failed.count(), 0);
        f.checkShowsItsRecord(f.board);
    }

    // A switch whose load fails: the board is not left loading, which would drop every live
    // change of its shapes from the other hubs until another load.
    void failedSwitchEndsTheLoad()
    {
        f.storeOn(f.board, 1, 1);
        const QString second = f.addBoard();
        QVERIFY(f.open());
        f.standIn().script(answerRule("GET", qPrintable(boardPathOf(second)), 500, QJsonObject { { "error", "busy" } }));
        QSignalSpy failed(f.manager.get(), &CanvasManager::progressBarFail);
        select(2);
        QVERIFY(f.whiteboard()->isLoading());
        QVERIFY(failed.wait(10000));
        QVERIFY(!f.manager->isLoadingBoard());
        QVERIFY(f.whiteboard());
        QVERIFY(!f.whiteboard()->isLoading());
    }

    void holdsReleasedBeforeLeaving_data()
    {
        QTest::addColumn<QString>("leave");
        QTest::newRow("switch") << "switch";
        QTest::newRow("close") << "close";
        QTest::newRow("service connection lost") << "lost";
        QTest::newRow("board opened again") << "rejoin";
    }

    // A shape held here (selected and locked for a drag) when its board goes: the other hub in
    // the board's room hears the lock, then its release, before the hub leaves the room.
    void holdsReleasedBeforeLeaving()
    {
        QFETCH(QString, leave);
        f.storeOn(f.board, 1, 1);
        f.addBoard();
        QVERIFY(f.open());
        QVERIFY(roomHas(f.board, 1));
        std::unique_ptr<SocketIOClient> other = otherHubInRoom(QStringLiteral("TSY-VISITS-0002"), f.board, 2);
        QVERIFY(other);
        QSignalSpy heard(other.get(), &SocketIOClient::realTimeEventReceived);
        IShape* shape = f.whiteboard()->getShape(QUuid(shapeId(1)));
        QVERIFY(shape);
        shape->setCurrentState(MoxelTypes::Selected);
        f.whiteboard()->shapeClicked(shape);
        f.whiteboard()->lock(shape);
        QTRY_VERIFY_WITH_TIMEOUT(!heardCommands(heard).isEmpty(), 10000);
        QCOMPARE(heardCommands(heard).last().action, RealTimeAction::Lock);

        if (leave == "switch")
            select(2);
        else if (leave == "close")
            f.manager->closeCanvas(f.workspace);
        else if (leave == "lost")
            f.manager->onServiceConnectionError();
        else
            f.manager->rejoin();
        // The drag under way is sent back first (its shape goes back where it was taken), then
        // the lock is released.
        QTRY_VERIFY_WITH_TIMEOUT(heardCommands(heard).size() >= 2 && heardCommands(heard).last().action == RealTimeAction::Unlock, 10000);
        const RealTimeCommand released = heardCommands(heard).last();
        QCOMPARE(released.uuid, QString::fromUtf8(shapeId(1)));
        QCOMPARE(f.manager->lockHolds(f.workspace.toUtf8(), f.board.toUtf8()), 0);
    }

    // A text box this hub is writing, still empty, when its board goes: the box was never stored
    // and goes with the board, and the other hub in the room, which shows it from its live
    // commands, hears its deletion before this hub leaves. One that holds text is not deleted.
    void emptyTextBoxDeletedForOthersWhenLeaving()
    {
        f.addBoard();
        QVERIFY(f.open());
        QVERIFY(roomHas(f.board, 1));
        std::unique_ptr<SocketIOClient> other = otherHubInRoom(QStringLiteral("TSY-VISITS-0002"), f.board, 2);
        QVERIFY(other);
        QSignalSpy heard(other.get(), &SocketIOClient::realTimeEventReceived);
        auto writeBox = [&](const QString& text) {
            IShape* box = ShapeFactory::getInstance().createItem(MoxelTypes::Text, f.whiteboard());
            box->setPosition(QPointF(100, 100));
            box->setSize(QSizeF(200, 60));
            box->setCreateByUser(true);
            box->setText(text, false);
            f.whiteboard()->addShape(box, true);
            return QString::fromUtf8(box->id());
        };
        const QString empty = writeBox(QString());
        const QString written = writeBox(QStringLiteral("Note"));
        select(2);
        auto deleted = [&](const QString& id) {
            const QList<RealTimeCommand> commands = heardCommands(heard);
            return std::any_of(commands.cbegin(), commands.cend(), [&id](const RealTimeCommand& command) {
                return command.action == RealTimeAction::Delete && command.uuid == id;
            });
        };
        QTRY_VERIFY_WITH_TIMEOUT(deleted(empty), 10000);
        QVERIFY(!deleted(written));
    }

    // Two other hubs draw live on the board; one of them leaves the workspace with its stroke
    // unfinished: this hub stores that stroke once, on its board, and never the stroke of the hub
    // that stays (that hub stores its own).
    void leaverStrokeStoredOnce()
    {
        QVERIFY(f.open());
        QVERIFY(roomHas(f.board, 1));
        std::unique_ptr<SocketIOClient> leaving = otherHubInRoom(QStringLiteral("TSY-VISITS-0002"), f.board, 2);
        std::unique_ptr<SocketIOClient> staying = otherHubInRoom(QStringLiteral("TSY-VISITS-0003"), f.board, 3);
        QVERIFY(leaving && staying);
        const QString leaverStroke = QUuid::createUuid().toString();
        const QString stayerStroke = QUuid::createUuid().toString();
        leaving->sendRealtimeCommand(liveCommand(RealTimeAction::ShapeStart, leaverStroke, "hub-leaving", f.board));
        leaving->sendRealtimeCommand(liveCommand(RealTimeAction::ShapeUpdate, leaverStroke, "hub-leaving", f.board, { 300, 200 }));
        staying->sendRealtimeCommand(liveCommand(RealTimeAction::ShapeStart, stayerStroke, "hub-staying", f.board, { 500, 500 }));
        staying->sendRealtimeCommand(liveCommand(RealTimeAction::ShapeUpdate, stayerStroke, "hub-staying", f.board, { 700, 600 }));
        QTRY_VERIFY_WITH_TIMEOUT(f.whiteboard()->isDrawingOpen(leaverStroke) && f.whiteboard()->isDrawingOpen(stayerStroke), 10000);

        QSignalSpy created(f.persistence.get(), &PersistenceAPI::itemCreated);
        f.manager->onHubLeft(f.workspace, "hub-leaving", "Leaving");
        QVERIFY(created.wait(10000));
        // A second leave event of the same hub, and one of the hub that stays for another
        // workspace, store nothing more.
        f.manager->onHubLeft(f.workspace, "hub-leaving", "Leaving");
        QVERIFY(f.standIn().waitForMarker());
        QTest::qWait(300);
        QVERIFY(f.standIn().waitForMarker());
        QCOMPARE(f.recordsOfShape(f.board, leaverStroke.toUtf8()).size(), 1);
        QCOMPARE(f.recordsOfShape(f.board, stayerStroke.toUtf8()).size(), 0);
        QVERIFY(f.whiteboard()->isDrawingOpen(stayerStroke));
        QVERIFY(!f.whiteboard()->isDrawingOpen(leaverStroke));
        QCOMPARE(created.count(), 1);

        // The staying hub's stroke goes on and ends there: stored by that hub, never here.
        staying->sendRealtimeCommand(liveCommand(RealTimeAction::ShapeEnd, stayerStroke, "hub-staying", f.board, { 700, 600 }));
        QTRY_VERIFY_WITH_TIMEOUT(!f.whiteboard()->isDrawingOpen(stayerStroke), 10000);
        QTest::qWait(300);
        QVERIFY(f.standIn().waitForMarker());
        QCOMPARE(f.recordsOfShape(f.board, stayerStroke.toUtf8()).size(), 0);
    }

    void updateOfASelectedShape_data()
    {
        QTest::addColumn<bool>("movedHere"); // the shape is moved here before it is let go
        QTest::newRow("let go unchanged") << false;
        QTest::newRow("moved here meanwhile") << true;
    }

    // Another hub moves a shape to x = 300 while it is selected here: the shape keeps still under
    // the hand, and once the selection ends it shows what the service holds.
    void updateOfASelectedShape()
    {
        QFETCH(bool, movedHere);
        f.storeOn(f.board, 1, 1, 10);
        QVERIFY(f.open());
        IShape* shape = f.whiteboard()->getShape(QUuid(shapeId(1)));
        QVERIFY(shape);
        f.whiteboard()->setCurrentShape(MoxelTypes::Move);
        auto* tool = qobject_cast<MoveTool*>(f.whiteboard()->currentTool());
        QVERIFY(tool);
        const QPointF middle = shape->mapToItem(f.whiteboard(), QPointF(shape->width() / 2, shape->height() / 2));
        auto mouse = [this](QEvent::Type type, const QPointF& at) {
            QMouseEvent event(type, at, Qt::LeftButton, type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, {});
            QCoreApplication::sendEvent(f.whiteboard(), &event);
        };
        mouse(QEvent::MouseButtonPress, middle - QPointF(1, 1));
        mouse(QEvent::MouseMove, middle + QPointF(1, 1));
        mouse(QEvent::MouseButtonRelease, middle + QPointF(1, 1));
        f.whiteboard()->longPressTimer()->stop();
        QCOMPARE(tool->single(), shape);
        QCOMPARE(shape->currentState(), MoxelTypes::Selected);

        const ServiceRecord stored = f.recordsOf(f.board).first();
        const QString moved = CanvasItem::contentText(f.workspace, f.board, rectangleJson(1, 300));
        const Answer answer = answerOf(f.rest.api().updateItem(f.workspace, f.board, QString::fromUtf8(stored.id), moved));
        QVERIFY(answer.arguments.value(0).toBool());
        const qint64 version = f.recordsOf(f.board).first().lastModificationTs;
        f.manager->onPersistenceItemUpdated(f.workspace, QString::fromUtf8(stored.id), stored.creationTs, version, moved, "Lab");
        QCOMPARE(f.whiteboard()->getShape(QUuid(shapeId(1)))->position().x(), 10.0);

        if (movedHere) {
            QSignalSpy updated(f.persistence.get(), &PersistenceAPI::itemUpdated);
            f.move(QUuid(shapeId(1)), 50);
            QVERIFY(updated.wait(10000));
        }
        tool->clearSelection();
        QTRY_COMPARE_WITH_TIMEOUT(f.recordsOf(f.board).first().content.value("position")["x"].toDouble(), movedHere ? 50.0 : 300.0, 10000);
        // The shape is replaced by the stored state when it is applied.
        auto shownX = [this] {
            IShape* shown = f.whiteboard()->getShape(QUuid(shapeId(1)));
            return shown ? shown->position().x() : -1.0;
        };
        QTRY_COMPARE_WITH_TIMEOUT(shownX(), movedHere ? 50.0 : 300.0, 5000);
        f.checkShowsItsRecord(f.board);
    }

    // The first board's undo is answered late, "nothing to undo", after the hub switched to the
    // second board and undid a step there (answered at once): each answer is its own board's, and
    // the second board, which has a step left, keeps its undo enabled.
    void undoAnswersGoToTheirBoard()
    {
        f.storeOn(f.board, 1, 1);
        const QString second = f.addBoard();
        f.storeOn(second, 2, 11, 40);
        QVERIFY(f.open());
        QJsonObject late = answerRule("POST", qPrintable(f.boardPath() + "/undo"), 412, QJsonObject { { "error", "nothing to undo" } });
        late.insert("delayMs", 1500);
        f.standIn().script(late);
        QSignalSpy nothing(f.persistence.get(), &PersistenceAPI::noUndoCommands);
        QSignalSpy undone(f.persistence.get(), &PersistenceAPI::undoActionPerformed);
        f.manager->undo();
        QVERIFY(f.standIn().waitForRequests(1));
        QSignalSpy finished(f.manager.get(), &CanvasManager::progressBarFinished);
        select(2);
        QVERIFY(finished.wait(10000));
        QVERIFY(f.whiteboard()->undoEnabled());
        f.manager->undo();
        QVERIFY(undone.wait(10000));
        QVERIFY(nothing.isEmpty());
        QVERIFY(nothing.wait(10000));
        QVERIFY(f.whiteboard()->undoEnabled());
    }

    void changeOfAShapeStoredWhileAway_data()
    {
        QTest::addColumn<bool>("backFirst"); // back on the shape's board (loaded without it) when its creation is heard
        QTest::newRow("heard on another board") << false;
        QTest::newRow("heard back on its board") << true;
    }

    // Another hub's shape, shown here from its drawing before the service stored it, is moved
    // here to x = 50 (the move waits for its record) and the hub switches to the second board;
    // the creation is announced after that: the move goes to that record, on the shape's board,
    // and nothing waits any more.
    void changeOfAShapeStoredWhileAway()
    {
        QFETCH(bool, backFirst);
        const QString second = f.addBoard();
        QVERIFY(f.open());
        f.whiteboard()->addShapeFromModel(ShapeFactory::getInstance().create(rectangleJson(1, 10)), false, true);
        QVERIFY(f.manager->sharedModel()->contains(QUuid(shapeId(1))));
        f.move(QUuid(shapeId(1)), 50);
        QCOMPARE(f.manager->pendingUpdateCount(), 1);
        QSignalSpy finished(f.manager.get(), &CanvasManager::progressBarFinished);
        select(2);
        QVERIFY(finished.wait(10000));
        if (backFirst) {
            select(1);
            QVERIFY(finished.wait(10000));
            QVERIFY(!f.whiteboard()->getShape(QUuid(shapeId(1))));
        }
        f.storeOn(f.board, 1, 1, 10);
        const ServiceRecord record = f.recordsOf(f.board).first();
        f.manager->onPersistenceItemCreated(f.workspace, QString::fromUtf8(record.id), record.creationTs,
                                            CanvasItem::contentText(f.workspace, f.board, record.content), "Lab");
        QTRY_COMPARE_WITH_TIMEOUT(f.recordsOf(f.board).first().content.value("position")["x"].toDouble(), 50.0, 10000);
        QVERIFY(f.standIn().waitForMarker());
        QCOMPARE(f.recordsOf(f.board).size(), 1);
        QCOMPARE(f.recordsOf(second).size(), 0);
        QCOMPARE(f.manager->pendingUpdateCount(), 0);
        if (backFirst) {
            IShape* shown = f.whiteboard()->getShape(QUuid(shapeId(1)));
            QVERIFY2(shown, "the stored shape is not shown on its board");
            QCOMPARE(shown->externalId(), record.id);
        }
    }

    // Another hub holds a shape (its erasure under way there) when the service announces the
    // record's deletion, then its creation again (that hub's undo) before the hold ends: the shape
    // was kept, marked removed, until the other hub let it go, and went then with the record
    // standing. It stands: the creation again takes the mark off.
    void heldShapeDeletedThenCreatedAgain()
    {
        f.store(1);
        const QString shape = QString::fromLatin1(shapeId(1));
        QVERIFY(f.open());
        QVERIFY(roomHas(f.board, 1));
        std::unique_ptr<SocketIOClient> other = otherHubInRoom(QStringLiteral("TSY-VISITS-0002"), f.board, 2);
        QVERIFY(other);
        auto shown = [&] { return f.whiteboard()->getShape(QUuid(shape)); };
        QVERIFY(shown());
        other->sendRealtimeCommand(liveTextCommand(RealTimeAction::Lock, shape, "hub-other", f.board));
        QTRY_VERIFY_WITH_TIMEOUT(shown()->currentState() == MoxelTypes::Locked, 10000);
        const ServiceRecord record = f.recordsOfShape(f.board, shapeId(1)).value(0);
        f.manager->onPersistenceItemDeleted(f.workspace, { QString::fromUtf8(record.id) }, "Other");
        QVERIFY(shown() && shown()->isRemoved());
        f.manager->onPersistenceItemCreated(f.workspace, QString::fromUtf8(record.id), record.creationTs,
                                            CanvasItem::contentText(f.workspace, f.board, record.content), "Other");
        other->sendRealtimeCommand(liveTextCommand(RealTimeAction::Unlock, shape, "hub-other", f.board));
        QTRY_VERIFY_WITH_TIMEOUT(!shown() || shown()->currentState() != MoxelTypes::Locked, 10000);
        QVERIFY(shown());
        QVERIFY(!shown()->isRemoved());
        QVERIFY(shown()->isVisible());
        QCOMPARE(shown()->externalId(), record.id);
    }

    void twoRecordsOfAShapeSettledByAnyHub_data()
    {
        QTest::addColumn<bool>("announced"); // heard from the hub server, else read with a load
        QTest::newRow("both records announced") << true;
        QTest::newRow("both records loaded") << false;
    }

    // Another hub stored one shape twice (its creation sent again after its deadline) and quit
    // before it settled it: this hub, which did not make the shape, deletes the later record as
    // soon as it learns of both, and shows the shape under the first one.
    void twoRecordsOfAShapeSettledByAnyHub()
    {
        QFETCH(bool, announced);
        if (announced)
            QVERIFY(f.open());
        f.storeOn(f.board, 1, 1);
        QTest::qWait(5);
        f.storeOn(f.board, 1, 1);
        QList<ServiceRecord> records = f.recordsOfShape(f.board, shapeId(1));
        QCOMPARE(records.size(), 2);
        if (announced) {
            for (const ServiceRecord& record : records)
                f.manager->onPersistenceItemCreated(f.workspace, QString::fromUtf8(record.id), record.creationTs,
                                                    CanvasItem::contentText(f.workspace, f.board, record.content), "Lab");
        } else {
            QVERIFY(f.open());
        }
        QTRY_COMPARE_WITH_TIMEOUT(f.recordsOfShape(f.board, shapeId(1)).size(), 1, 10000);
        QVERIFY(f.standIn().waitForMarker());
        QCOMPARE(f.recordsOfShape(f.board, shapeId(1)).first().id, records.first().id);
        f.checkShowsItsRecord(f.board);
    }
};

TESSARY_TEST_MAIN(TestCanvasManagerVisits, QGuiApplication)
#include "tst_canvasmanagervisits.moc"
