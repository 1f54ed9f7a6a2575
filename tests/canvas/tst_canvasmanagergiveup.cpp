// The canvas manager's writes that fail: every write ends stored, or given up with the person told
// and the board put back as the service holds it. Refusals and delays are the cloud stand-in's, as
// a test scripts them; what its hub server would announce is handed to the manager by the test,
// from the service's own record of the board.

#include "tests/canvas/CanvasManagerFixture.h"
#include "network/rest/responses/DeleteBoardResponse.h"
#include "canvas/NotStoredNotice.h"
#include "canvas/WriteRetryQueue.h"
#include "tests/canvas/RefusingPersistence.h"
#include "tests/common/TestEnvironment.h"
#include "tests/whiteboard/PictureServing.h"
#include "whiteboard/api/ApiResults.h"
#include "whiteboard/items/IShape.h"
#include "whiteboard/shapes/MoxelTypes.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

using namespace managertest;

Q_DECLARE_METATYPE(QList<NotStoredNotice::Change>)

class TestCanvasManagerGiveUp : public QObject
{
    Q_OBJECT

private:
    ManagerFixture f;

    bool settled() { return !f.manager->unsaved() && f.manager->retryCount() == 0; }

    double storedX(int n) { return f.stored().value(shapeId(n)).second.value("position").toObject().value("x").toDouble(); }

    // Requests of the method whose path holds part, of the whole run.
    int requestsTo(const QByteArray& method, const QString& part)
    {
        int count = 0;
        for (const RecordedRequest& request : f.standIn().requests())
            if (request.method == method && request.path.contains(part.toUtf8()))
                ++count;
        return count;
    }

    // A picture (or a document) of the test's folder placed on the board as the person places it;
    // its shape's id.
    QUuid place(const QTemporaryDir& folder, bool document)
    {
        QSignalSpy made(f.whiteboard()->engine(), &MoxelAPIImpl::shapeCreated);
        if (document) {
            const QString file = folder.filePath(QStringLiteral("Plan.docx"));
            QFile out(file);
            if (!out.open(QIODevice::WriteOnly))
                return QUuid();
            out.write(QByteArray(5000, 'd'));
            out.close();
            f.whiteboard()->addOfficeDocument(QUrl::fromLocalFile(file));
        } else {
            const QString file = folder.filePath(QStringLiteral("placed.png"));
            QFile out(file);
            if (!out.open(QIODevice::WriteOnly))
                return QUuid();
            out.write(PictureServing::pngOf(QSize(64, 48), Qt::darkCyan));
            out.close();
            f.whiteboard()->addImage(QUrl::fromLocalFile(file));
        }
        if (made.count() == 0 && !made.wait(10000))
            return QUuid();
        return qvariant_cast<AddShapeResult>(made.first().at(0)).model->uuid();
    }

private slots:
    void initTestCase()
    {
        qRegisterMetaType<CanvasItemsMap>("CanvasItemsMap");
        QVERIFY(f.start());
    }
    void init() { f.reset(); }
    void cleanup() { f.finish(); }

    void refusedEveryTime_data()
    {
        QTest::addColumn<QByteArray>("change");
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<int>("status");
        QTest::newRow("a move, refused as stale") << QByteArray("move") << QByteArray("PUT") << 412;
        // The announcement gives the shape the stored version while it shows the move.
        QTest::newRow("a move, the creation announced after it") << QByteArray("move, announced") << QByteArray("PUT") << 412;
        QTest::newRow("a new rectangle, refused as a conflict") << QByteArray("draw") << QByteArray("POST") << 409;
        QTest::newRow("an erasure, failing") << QByteArray("erase") << QByteArray("DELETE") << 500;
    }

    // The service refuses a change every time. After its attempts it is given up: the board shows
    // what the service holds (the rectangle back where it is stored; a rectangle no one else has
    // gone; an erased one back), nothing is unsaved, and the person is told once, in a sentence.
    void refusedEveryTime()
    {
        QFETCH(QByteArray, change);
        QFETCH(QByteArray, method);
        QFETCH(int, status);
        f.store(1);
        QVERIFY(f.open());
        f.manager->setRetryDelay(1);
        f.standIn().script(QJsonObject { { "method", QString::fromLatin1(method) }, { "pathPrefix", f.boardPath() + "/items" },
                                         { "status", status }, { "times", -1 }, { "json", QJsonObject() } });
        QSignalSpy given(f.manager.get(), &CanvasManager::writeFailed);
        QSignalSpy told(f.manager.get(), SIGNAL(changesNotStored(QString)));
        QVERIFY(told.isValid());
        const QUuid one(shapeId(1));
        if (change.startsWith("move")) {
            f.move(one, 100);
        } else if (change == "draw") {
            f.draw(2);
        } else {
            f.whiteboard()->deleteItemByUuid(one, true);
        }
        if (change == "move, announced") {
            const QList<ServiceRecord> records = f.recordsOfShape(f.board, shapeId(1));
            QCOMPARE(records.size(), 1);
            f.manager->onPersistenceItemCreated(f.workspace, QString::fromUtf8(records.first().id), records.first().creationTs,
                                                CanvasItem::contentText(f.workspace, f.board, records.first().content), "Service");
        }
        QVERIFY(f.manager->unsaved());
        QTRY_VERIFY_WITH_TIMEOUT(given.count() == 1 && settled(), 30000);
        QTRY_COMPARE_WITH_TIMEOUT(told.count(), 1, 5000);
        QVERIFY2(told.first().first().toString().contains("could not be stored"), qPrintable(told.first().first().toString()));
        // Put back as stored once the board is read.
        QTRY_VERIFY_WITH_TIMEOUT(f.whiteboard()->getShapesNumber() == 1 && f.whiteboard()->getShape(one)
                                     && f.whiteboard()->getShapeModel(one)->position().x() == 5.0,
                                 10000);
        QVERIFY(f.standIn().waitForMarker());
        f.checkShowsItsRecord(f.board);
        QCOMPARE(given.count(), 1);
        QCOMPARE(told.count(), 1);
    }

    void messageNamesWhatCouldNotBeStored_data()
    {
        using Change = NotStoredNotice::Change;
        using Cause = ServiceWrite::Cause;
        QTest::addColumn<QList<Change>>("changes");
        QTest::addColumn<QString>("message");
        QTest::newRow("a move") << QList<Change> { { ServiceWrite::Update, MoxelTypes::Rectangle, Cause::AttemptsSpent } }
                                << "The change to a rectangle could not be stored. The board shows what is saved.";
        QTest::newRow("a stroke on a board deleted")
            << QList<Change> { { ServiceWrite::Create, MoxelTypes::Pen, Cause::BoardGone } }
            << "The new pen stroke could not be stored: its board was deleted.";
        QTest::newRow("an erasure of an unknown shape")
            << QList<Change> { { ServiceWrite::Delete, MoxelTypes::None, Cause::QueueFull } }
            << "An erasure could not be stored. The board shows what is saved.";
        QTest::newRow("several, most first")
            << QList<Change> { { ServiceWrite::Update, MoxelTypes::Image, Cause::AttemptsSpent },
                               { ServiceWrite::Update, MoxelTypes::Rectangle, Cause::AttemptsSpent },
                               { ServiceWrite::Create, MoxelTypes::Rectangle, Cause::BoardGone } }
            << "3 changes (2 rectangles, a picture) could not be stored. The board shows what is saved.";
    }

    // What the person reads: the kind of change and of shape, or how many of which shapes.
    void messageNamesWhatCouldNotBeStored()
    {
        QFETCH(QList<NotStoredNotice::Change>, changes);
        QFETCH(QString, message);
        QCOMPARE(NotStoredNotice::message(changes), message);
    }

    // A picture's upload is through and its item's addition is slow (stored after 1.5 s): the
    // person presses Cancel meanwhile. The addition's record is deleted once it is answered, and
    // its announcement shows nothing here: no record stays, and no hub shows the picture.
    void cancelAfterTheUpload()
    {
        QVERIFY(f.open());
        f.whiteboard()->setVisibleAreaSize(QSizeF(1920, 1080));
        f.standIn().script(QJsonObject { { "method", "POST" }, { "pathPrefix", f.boardPath() + "/items" }, { "delayMs", 1500 },
                                         { "action", "pass" } });
        QSignalSpy uploaded(f.persistence.get(), &PersistenceAPI::imageUploaded);
        QSignalSpy created(f.persistence.get(), &PersistenceAPI::itemCreated);
        QTemporaryDir folder;
        const QUuid id = place(folder, false);
        QVERIFY(!id.isNull());
        QVERIFY(uploaded.count() > 0 || uploaded.wait(10000));
        QCOMPARE(created.count(), 0);
        f.manager->cancelUpload(id.toString().toUtf8());
        QVERIFY(!f.whiteboard()->getShape(id));
        QVERIFY(!f.manager->locked());
        QVERIFY(created.wait(10000));
        const QByteArray record = created.first().at(1).toByteArray();
        QTRY_VERIFY_WITH_TIMEOUT(settled(), 10000);
        QVERIFY(f.standIn().waitForMarker());
        QCOMPARE(f.recordsOfShape(f.board, id.toString().toUtf8()).size(), 0);
        // The hub server's announcements of the record, its creation's first.
        const QJsonObject content { { "uuid", id.toString() }, { "type", int(MoxelTypes::Image) },
                                    { "url", uploaded.first().at(1).toString() }, { "path", "" },
                                    { "position", QJsonObject { { "x", 10 }, { "y", 10 } } },
                                    { "size", QJsonObject { { "width", 64 }, { "height", 48 } } } };
        f.manager->onPersistenceItemCreated(f.workspace, QString::fromUtf8(record), created.first().at(2).toLongLong(),
                                            CanvasItem::contentText(f.workspace, f.board, content), "Service");
        QVERIFY(!f.whiteboard()->getShape(id));
        f.manager->onPersistenceItemDeleted(f.workspace, { QString::fromUtf8(record) }, "Service");
        QVERIFY(f.standIn().waitForMarker());
        f.checkShowsItsRecord(f.board);
    }

    void mediaAdditionRefusedOnce_data()
    {
        QTest::addColumn<bool>("document");
        QTest::addColumn<QString>("upload");
        QTest::newRow("a picture") << false << QString("/files/upload");
        QTest::newRow("a document") << true << QString("/files/editable");
    }

    // The service refuses a picture's (or document's) item addition once: it is looked up and sent
    // again with the address its upload gave, without uploading again; the service ends holding it,
    // and the board shows it stored.
    void mediaAdditionRefusedOnce()
    {
        QFETCH(bool, document);
        QFETCH(QString, upload);
        QVERIFY(f.open());
        f.whiteboard()->setVisibleAreaSize(QSizeF(1920, 1080));
        f.standIn().script(QJsonObject { { "method", "POST" }, { "pathPrefix", f.boardPath() + "/items" }, { "status", 500 },
                                         { "times", 1 }, { "json", QJsonObject() } });
        QSignalSpy created(f.persistence.get(), &PersistenceAPI::itemCreated);
        QSignalSpy given(f.manager.get(), &CanvasManager::writeFailed);
        QTemporaryDir folder;
        const QUuid id = place(folder, document);
        QVERIFY(!id.isNull());
        QTRY_VERIFY_WITH_TIMEOUT(created.count() == 1 && settled(), 20000);
        QVERIFY(f.standIn().waitForMarker());
        const QList<ServiceRecord> records = f.recordsOfShape(f.board, id.toString().toUtf8());
        QCOMPARE(records.size(), 1);
        QVERIFY(!records.first().content.value("url").toString().isEmpty());
        QCOMPARE(records.first().content.value("path").toString(), QString());
        QCOMPARE(requestsTo("POST", upload), 1);
        QCOMPARE(f.itemRequests("POST"), 2);
        QCOMPARE(given.count(), 0);
        QCOMPARE(f.whiteboard()->getShape(id)->externalId(), records.first().id);
        QCOMPARE(int(f.whiteboard()->getShape(id)->currentState()), int(MoxelTypes::Drawed));
        QVERIFY(!f.manager->locked());
        QCOMPARE(f.manager->lockHolds(f.workspace.toUtf8(), f.board.toUtf8()), 0);
    }

    // A rectangle is drawn and stored, then moved; the move is slow (stored after 1 s) and the
    // person presses undo at once. The undo waits for the move (the button is disabled meanwhile),
    // so the service undoes the move, the person's last change: the rectangle stays, back where it
    // was drawn, and the move is left to redo.
    void undoWaitsForTheMove()
    {
        QVERIFY(f.open());
        QSignalSpy created(f.persistence.get(), &PersistenceAPI::itemCreated);
        const QUuid id = f.draw(1);
        QVERIFY(created.wait(10000));
        QTRY_VERIFY_WITH_TIMEOUT(settled(), 10000);
        f.manager->onUndoRedoStatus(f.workspace, true, false);
        QVERIFY(f.whiteboard()->undoEnabled());
        f.standIn().script(QJsonObject { { "method", "PUT" }, { "pathPrefix", f.boardPath() + "/items/" }, { "delayMs", 1000 },
                                         { "action", "pass" } });
        f.move(id, 300);
        QSignalSpy undone(f.persistence.get(), &PersistenceAPI::undoActionPerformed);
        f.manager->undo();
        QVERIFY(!f.whiteboard()->undoEnabled());
        QVERIFY(undone.wait(10000));
        QVERIFY(f.standIn().waitForMarker());
        const QList<ServiceRecord> records = f.recordsOfShape(f.board, shapeId(1));
        QCOMPARE(records.size(), 1);
        QCOMPARE(records.first().content.value("position")["x"].toDouble(), 5.0);
        QCOMPARE(f.historyOf(f.board), qMakePair(1, 1));
    }

    // A move is refused once and waits for its retry (10 s away) when the program ends: the retry
    // goes at once, and the end waits for it. The service holds the move.
    void endWithARetryWaiting()
    {
        f.store(1);
        QVERIFY(f.open());
        f.manager->setRetryDelay(10000);
        f.standIn().script(QJsonObject { { "method", "PUT" }, { "pathPrefix", f.boardPath() + "/items/" }, { "status", 500 },
                                         { "times", 1 }, { "json", QJsonObject() } });
        f.move(QUuid(shapeId(1)), 777);
        QTRY_COMPARE_WITH_TIMEOUT(f.manager->retryCount(), 1, 10000);
        QCOMPARE(storedX(1), 5.0);
        f.manager.reset();
        QCOMPARE(storedX(1), 777.0);
    }

    // A move the service never answers when the program ends: the end waits for it (within its
    // deadline), then names it in the log with its board and shape.
    void endNamesWhatIsNotStored()
    {
        f.store(1);
        QVERIFY(f.open());
        f.standIn().script(QJsonObject { { "method", "PUT" }, { "pathPrefix", f.boardPath() + "/items/" }, { "action", "stall" } });
        f.move(QUuid(shapeId(1)), 888);
        QVERIFY(f.standIn().waitForRequests(1));
        const QString pattern = QStringLiteral("Not stored, given up \\(the program ends\\): update of %1 \\(.+\\) on board %2")
                                    .arg(QRegularExpression::escape(QString::fromUtf8(shapeId(1))), QRegularExpression::escape(f.board));
        QTest::ignoreMessage(QtCriticalMsg, QRegularExpression(pattern));
        QElapsedTimer ending;
        ending.start();
        f.manager.reset();
        QVERIFY2(ending.elapsed() < CanvasManager::defaultEndWaitMs + 2000, qPrintable(QString::number(ending.elapsed())));
        QCOMPARE(storedX(1), 5.0);
    }

    // The retry queue is full (20,000 refused writes waiting) when one more is refused: the oldest,
    // a move whose record had writes meeting, is given up through the one path. It is said so, and
    // its record's overlapping writes let go: another hub's change of the record, announced
    // afterwards, is shown (not held for good).
    void fullRetryQueueGivesTheOldestUp()
    {
        const int writes = WriteRetryQueue::maxEntries + 1;
        refusing::RefusingPersistence persistence(writes);
        CanvasManager manager;
        manager.setPersistence(&persistence);
        manager.setRetryDelay(600000);
        HubWorkspaceModel workspace;
        workspace.setUuid(QString::fromUtf8(refusing::kWorkspace));
        workspace.setWidth(3840);
        workspace.setHeight(2160);
        HubBoardModel board;
        board.setUuid(QString::fromUtf8(refusing::kBoard));
        board.setPosition(1);
        workspace.addBoard(&board);
        workspace.setActiveBoardNumber(1);
        QSignalSpy loaded(&manager, &CanvasManager::progressBarFinished);
        manager.changeToActiveBoard(&workspace);
        QVERIFY(manager.whiteboard());
        QVERIFY(loaded.count() > 0 || loaded.wait(120000));
        WhiteboardCanvas* whiteboard = manager.whiteboard();
        const auto move = [whiteboard](int n, double x) {
            const QUuid id(refusing::shapeId(n));
            whiteboard->getShapeModel(id)->setPosition(QPointF(x, 6));
            whiteboard->engine()->reportShapeTransformed(id, ShapeTransform(QPointF(x, 6), 0, 1), true);
        };
        QSignalSpy given(&manager, &CanvasManager::writeFailed);
        QSignalSpy told(&manager, SIGNAL(changesNotStored(QString)));
        QVERIFY(told.isValid());
        // Moved twice at once: the second move waits behind the first, and their writes meet.
        move(1, 500);
        move(1, 510);
        QTRY_VERIFY_WITH_TIMEOUT(manager.retryCount() == 1 && !persistence.answering(), 10000);
        for (int n = 2; n <= writes; ++n)
            move(n, 600);
        QTRY_VERIFY_WITH_TIMEOUT(given.count() == 1 && !persistence.answering(), 120000);
        QCOMPARE(given.first().first().toString(), QString::fromUtf8(shapeId(1)));
        QCOMPARE(manager.retryCount(), WriteRetryQueue::maxEntries);
        QTRY_COMPARE_WITH_TIMEOUT(told.count(), 1, 5000);
        // Another hub's move of its record.
        QJsonObject moved = refusing::rectangle(1);
        moved.insert("position", QJsonObject { { "x", 999 }, { "y", 6 } });
        moved.insert("modificationDate", 9000);
        manager.onPersistenceItemUpdated(QString::fromUtf8(refusing::kWorkspace), "item-1", 1001, 9000,
                                         CanvasItem::contentText(QString::fromUtf8(refusing::kWorkspace), QString::fromUtf8(refusing::kBoard), moved), "Other");
        QTRY_COMPARE_WITH_TIMEOUT(whiteboard->getShapeModel(QUuid(shapeId(1)))->position().x(), 999.0, 10000);
        // Not put back over it by the read that followed the give-up.
        QTRY_COMPARE_WITH_TIMEOUT(manager.readsPending(), 0, 60000);
        QCOMPARE(whiteboard->getShapeModel(QUuid(shapeId(1)))->position().x(), 999.0);
        manager.setPersistence(nullptr);
    }

    // Two rectangles moved together while another hub erased one of them: the service refuses the
    // batch (404) without naming the item it no longer holds. The other rectangle's move is stored
    // all the same; the erased one goes; nothing is given up.
    void batchMoveOfAnErasedShape()
    {
        const QMap<QByteArray, QByteArray> records = f.store(2);
        QVERIFY(f.open());
        f.manager->setRetryDelay(1);
        QVERIFY(answerOf(f.rest.api().deleteItem(f.workspace, f.board, QString::fromUtf8(records.value(shapeId(2)))))
                    .arguments.value(0).toBool());
        QSignalSpy given(f.manager.get(), &CanvasManager::writeFailed);
        const QUuid one(shapeId(1)), two(shapeId(2));
        f.moveAll({ one, two }, 300);
        QTRY_VERIFY_WITH_TIMEOUT(settled() && !f.whiteboard()->getShape(two), 10000);
        QCOMPARE(storedX(1), 300.0);
        QVERIFY(f.whiteboard()->getShape(one));
        QCOMPARE(f.whiteboard()->getShapeModel(one)->position().x(), 300.0);
        QCOMPARE(given.count(), 0);
        QVERIFY(f.standIn().waitForMarker());
        f.checkShowsItsRecord(f.board);
    }

    void saveAnswersOnceStored_data()
    {
        QTest::addColumn<bool>("refused");
        QTest::newRow("a slow move") << false;
        QTest::newRow("a move refused every time") << true;
    }

    // The person saves while a move is on its way: the save is answered once the move is stored
    // (saved), or given up (failed), never before.
    void saveAnswersOnceStored()
    {
        QFETCH(bool, refused);
        f.store(1);
        QVERIFY(f.open());
        f.manager->setRetryDelay(1);
        if (refused)
            f.standIn().script(QJsonObject { { "method", "PUT" }, { "pathPrefix", f.boardPath() + "/items/" }, { "status", 500 },
                                             { "times", -1 }, { "json", QJsonObject() } });
        else
            f.standIn().script(QJsonObject { { "method", "PUT" }, { "pathPrefix", f.boardPath() + "/items/" }, { "delayMs", 800 },
                                             { "action", "pass" } });
        f.move(QUuid(shapeId(1)), 555);
        QSignalSpy updated(f.persistence.get(), &PersistenceAPI::itemUpdated);
        QSignalSpy saved(f.manager.get(), &CanvasManager::canvasSaved);
        QSignalSpy failed(f.manager.get(), &CanvasManager::progressBarFail);
        int storedWhenSaved = -1;
        connect(f.manager.get(), &CanvasManager::canvasSaved, this, [&] { storedWhenSaved = updated.count(); });
        f.manager->saveCurrentCanvas(f.workspaceModel.get());
        QTRY_VERIFY_WITH_TIMEOUT(saved.count() + failed.count() > 0, 30000);
        if (refused) {
            QCOMPARE(saved.count(), 0);
            QCOMPARE(failed.count(), 1);
        } else {
            QCOMPARE(failed.count(), 0);
            QCOMPARE(storedWhenSaved, 1);
        }
    }

    // Another hub's shape is shown from its live commands, and restyled here before this hub knows
    // its record: the restyle waits for it. The record's creation is announced to no one here; the
    // board is loaded again (a new visit of it) and its answer names the record: the restyle goes
    // to it, and nothing waits any more.
    void changeWaitingForARecordThatALoadNames()
    {
        QVERIFY(f.open());
        const QJsonObject drawn = rectangleJson(7, 40);
        f.whiteboard()->addShapeFromModel(ShapeFactory::getInstance().create(drawn), false, true);
        const QUuid id(shapeId(7));
        IShape* shape = f.whiteboard()->getShape(id);
        QVERIFY(shape);
        const QColor fill(0x20, 0xa0, 0x40);
        shape->setBrushColor(fill);
        f.whiteboard()->reportRestyled(shape);
        QCOMPARE(f.manager->pendingUpdateCount(), 1);
        answerOf(f.rest.api().addItem(f.workspace, f.board, CanvasItem::contentText(f.workspace, f.board, drawn)));
        QVERIFY(f.open());
        QTRY_COMPARE_WITH_TIMEOUT(f.recordsOfShape(f.board, shapeId(7)).value(0).content.value("brushColor").toDouble(),
                                  double(qint32(fill.rgba())), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(settled(), 10000);
        QCOMPARE(f.manager->pendingUpdateCount(), 0);
        QCOMPARE(f.recordsOfShape(f.board, shapeId(7)).size(), 1);
    }

    void erasureOfAShapeNeverStored_data()
    {
        QTest::addColumn<bool>("boardDeleted");
        QTest::newRow("on a board that stays") << false;
        QTest::newRow("on a board deleted meanwhile") << true;
    }

    // Another hub's stroke, known here only from its live drawing, is erased before its record is
    // known; that hub takes its creation back and never stores it (or another hub deletes the
    // board). Once a late store can no longer come, the erasure waits no more: nothing is unsaved.
    void erasureOfAShapeNeverStored()
    {
        QFETCH(bool, boardDeleted);
        f.addBoard();
        QVERIFY(f.open());
        f.manager->setLateStoreWindow(300);
        f.whiteboard()->addShapeFromModel(ShapeFactory::getInstance().create(rectangleJson(8, 40)), false, true);
        const QUuid id(shapeId(8));
        QVERIFY(f.whiteboard()->getShape(id));
        f.whiteboard()->deleteItemByUuid(id, true);
        QCOMPARE(f.manager->pendingDeletionCount(), 1);
        QVERIFY(f.manager->unsaved());
        if (boardDeleted)
            QCOMPARE(answerOf(f.rest.api().deleteBoard(f.workspace, f.board)).signal, QByteArray("boardDeleted"));
        QTRY_VERIFY_WITH_TIMEOUT(settled() && f.manager->pendingDeletionCount() == 0, 5000);
        if (!boardDeleted) {
            QVERIFY(!f.whiteboard()->getShape(id));
            QCOMPARE(f.recordsOfShape(f.board, shapeId(8)).size(), 0);
        }
    }

    void lookUpOfTheBoardLeftKeepsAnotherHubsChange_data()
    {
        QTest::addColumn<bool>("shownLive");
        QTest::newRow("the shape as drawn") << false;
        QTest::newRow("another hub's live change shown") << true;
    }

    // A creation is answered after its deadline (the service stores it after 1.5 s), and the person
    // leaves its board before the hub looks it up. Another hub restyles the record meanwhile: the
    // look-up finds the record holding that restyle, and leaves it so (the person changed nothing
    // since drawing it), also when the shape showed that hub's live change, half-way, as the board
    // was left.
    void lookUpOfTheBoardLeftKeepsAnotherHubsChange()
    {
        QFETCH(bool, shownLive);
        f.addBoard();
        QVERIFY(f.open());
        f.persistence->setTimeouts(PlovantPersintenceAPI::defaultUploadTimeoutMs, 500);
        f.manager->setRetryDelay(4000);
        f.standIn().script(QJsonObject { { "method", "POST" }, { "pathPrefix", f.boardPath() + "/items" }, { "delayMs", 1500 },
                                         { "action", "pass" } });
        QSignalSpy failed(f.persistence.get(), &PersistenceAPI::createItemError);
        const QUuid id = f.draw(1);
        QVERIFY(failed.wait(10000));
        // As a live command shows it: on the shape, not reported as this hub's change.
        if (shownLive)
            f.whiteboard()->getShapeModel(id)->setLineWidth(5);
        f.workspaceModel->setActiveBoardNumber(2);
        QVERIFY(f.open());
        QTRY_COMPARE_WITH_TIMEOUT(f.recordsOfShape(f.board, shapeId(1)).size(), 1, 10000);
        const ServiceRecord first = f.recordsOfShape(f.board, shapeId(1)).first();
        QJsonObject restyled = first.content;
        restyled.insert("lineWidth", 9);
        answerOf(f.rest.api().updateItem(f.workspace, f.board, QString::fromUtf8(first.id),
                                         CanvasItem::contentText(f.workspace, f.board, restyled)));
        QTRY_VERIFY_WITH_TIMEOUT(settled(), 15000);
        QVERIFY(f.standIn().waitForMarker());
        const QList<ServiceRecord> records = f.recordsOfShape(f.board, shapeId(1));
        QCOMPARE(records.size(), 1);
        QCOMPARE(records.first().content.value("lineWidth").toInt(), 9);
        QCOMPARE(f.itemRequests("POST"), 1);
    }

    // A rectangle is moved before its record is known (its creation's first attempt is stored after
    // its deadline), and the person switches boards while the creation waits to be tried again. The
    // hub server then tells of the record: the creation is not tried again, and the move, which
    // waited for the record, goes to it.
    void changeWaitingWhenItsRecordIsAnnounced()
    {
        f.addBoard();
        QVERIFY(f.open());
        f.persistence->setTimeouts(PlovantPersintenceAPI::defaultUploadTimeoutMs, 500);
        f.manager->setRetryDelay(10000);
        f.standIn().script(QJsonObject { { "method", "POST" }, { "pathPrefix", f.boardPath() + "/items" }, { "delayMs", 1500 },
                                         { "action", "pass" } });
        QSignalSpy failed(f.persistence.get(), &PersistenceAPI::createItemError);
        const QUuid one = f.draw(1);
        f.move(one, 100);
        QVERIFY(failed.wait(10000));
        f.workspaceModel->setActiveBoardNumber(2);
        QVERIFY(f.open());
        QTRY_COMPARE_WITH_TIMEOUT(f.recordsOfShape(f.board, shapeId(1)).size(), 1, 10000);
        const ServiceRecord stored = f.recordsOfShape(f.board, shapeId(1)).first();
        f.manager->onPersistenceItemCreated(f.workspace, QString::fromUtf8(stored.id), stored.creationTs,
                                            CanvasItem::contentText(f.workspace, f.board, stored.content), "Service");
        QTRY_COMPARE_WITH_TIMEOUT(storedX(1), 100.0, 5000);
        QTRY_VERIFY_WITH_TIMEOUT(settled(), 5000);
        QCOMPARE(f.recordsOfShape(f.board, shapeId(1)).size(), 1);
    }

    // A creation's first attempt is slow (stored after 1.5 s; its deadline is 500 ms): the look-up
    // before its retry finds nothing, and it is created again. The first attempt is stored all the
    // same, and no hub server tells of it. Once that attempt can no longer be stored the board is
    // read once more: the twin is found and settled, and the service ends holding the shape once,
    // under the record the shape shows.
    void firstAttemptStoredAfterTheLookUp()
    {
        QVERIFY(f.open());
        f.persistence->setTimeouts(PlovantPersintenceAPI::defaultUploadTimeoutMs, 500);
        f.manager->setRetryDelay(50);
        f.manager->setLateStoreWindow(2500);
        f.standIn().script(QJsonObject { { "method", "POST" }, { "pathPrefix", f.boardPath() + "/items" }, { "delayMs", 1500 },
                                         { "action", "pass" } });
        const QUuid id = f.draw(1);
        QTRY_COMPARE_WITH_TIMEOUT(f.recordsOfShape(f.board, shapeId(1)).size(), 2, 10000);
        QTRY_COMPARE_WITH_TIMEOUT(f.recordsOfShape(f.board, shapeId(1)).size(), 1, 15000);
        QTRY_VERIFY_WITH_TIMEOUT(settled() && f.manager->readsPending() == 0, 10000);
        QVERIFY(f.standIn().waitForMarker());
        const QList<ServiceRecord> records = f.recordsOfShape(f.board, shapeId(1));
        QCOMPARE(records.size(), 1);
        QCOMPARE(f.whiteboard()->getShape(id)->externalId(), records.first().id);
        f.checkShowsItsRecord(f.board);
    }

    // A creation's first attempt is slow and the look-up before its retry finds nothing: it is
    // sent again, and the person moves the shape while both attempts are on their way. The first
    // attempt's record is announced, and the move goes to it; then the second attempt is cut off
    // at its deadline. The record keeps the move: the state the second attempt carried, older,
    // is not written after it.
    void retryStateOlderThanAChangeSentSince()
    {
        QVERIFY(f.open());
        f.persistence->setTimeouts(PlovantPersintenceAPI::defaultUploadTimeoutMs, 1500);
        f.manager->setRetryDelay(50);
        f.manager->setLateStoreWindow(2500);
        f.standIn().script(QJsonObject { { "method", "POST" }, { "pathPrefix", f.boardPath() + "/items" }, { "delayMs", 2000 },
                                         { "action", "pass" } });
        f.standIn().script(QJsonObject { { "method", "POST" }, { "pathPrefix", f.boardPath() + "/items" }, { "delayMs", 4000 },
                                         { "action", "pass" } });
        const QList<ServiceRecord> before = f.recordsOf(f.board);
        const QUuid id = f.draw(1);
        QTRY_COMPARE_WITH_TIMEOUT(requestsTo("POST", f.boardPath() + "/items"), 2, 5000);
        f.move(id, 300);
        QTRY_COMPARE_WITH_TIMEOUT(f.recordsOfShape(f.board, shapeId(1)).size(), 1, 5000);
        f.announceSince(before);
        QTRY_COMPARE_WITH_TIMEOUT(storedX(1), 300.0, 5000);
        // The second attempt's deadline passes, its record is stored and settled as a twin.
        QTRY_VERIFY_WITH_TIMEOUT(settled() && f.manager->readsPending() == 0, 20000);
        QTRY_COMPARE_WITH_TIMEOUT(f.recordsOfShape(f.board, shapeId(1)).size(), 1, 15000);
        QVERIFY(f.standIn().waitForMarker());
        QCOMPARE(storedX(1), 300.0);
        QCOMPARE(f.whiteboard()->getShapeModel(id)->position().x(), 300.0);
    }
};

TESSARY_TEST_MAIN(TestCanvasManagerGiveUp, QGuiApplication)
#include "tst_canvasmanagergiveup.moc"
