// The canvas manager's writes, each answered by its own request number: batches answered in
// another order than sent, a creation whose answer comes after its deadline (looked up before it
// is sent again), and two records of one shape settled without taking a person's undo. The
// fixture is the cloud stand-in; what its hub server would announce after each change is handed
// to the manager by the test, from the service's own record of the board.

#include "tests/canvas/CanvasManagerFixture.h"
#include "canvas/WriteRetryQueue.h"
#include "network/rest/responses/DeleteBoardResponse.h"
#include "network/rest/responses/UndoResponse.h"
#include "tests/common/TestEnvironment.h"
#include "tests/whiteboard/PictureServing.h"
#include "whiteboard/api/ApiResults.h"
#include "whiteboard/items/IShape.h"
#include "whiteboard/shapes/ShapeProperties.h"

#include <QFile>
#include <QSet>
#include <QTemporaryDir>

using namespace managertest;

// What happens to a shape whose creation is answered after its deadline, before it is looked up.
enum class Meanwhile { Nothing, MovedHere, RestyledElsewhere };

class TestCanvasManagerWrites : public QObject
{
    Q_OBJECT

private:
    ManagerFixture f;

    // The x of each shape at the service, by shape id.
    QMap<QByteArray, double> storedPlaces()
    {
        QMap<QByteArray, double> places;
        for (const ServiceRecord& record : f.recordsOf(f.board))
            places.insert(record.shape(), record.content.value("position")["x"].toDouble());
        return places;
    }

    // The same as text: shape numbers and places, "1@300 2@300 ...".
    QString storedPlacesText()
    {
        QStringList places;
        const QMap<QByteArray, double> stored = storedPlaces();
        for (auto it = stored.cbegin(); it != stored.cend(); ++it)
            places.append(QStringLiteral("%1@%2").arg(QString::fromUtf8(it.key()).section('-', -1).chopped(1).toInt()).arg(it.value()));
        return places.join(' ');
    }

    bool settled() { return !f.manager->unsaved() && f.manager->retryCount() == 0; }

private slots:
    void initTestCase()
    {
        qRegisterMetaType<CanvasItemsMap>("CanvasItemsMap");
        QVERIFY(f.start());
    }
    void init() { f.reset(); }
    void cleanup() { f.finish(); }

    void batchesAnsweredOutOfOrder_data()
    {
        QTest::addColumn<bool>("erase"); // the person erases the shapes, else moves them
        QTest::newRow("moves") << false;
        QTest::newRow("erasures") << true;
    }

    // The person moves (or erases) shapes 1 and 2 together, then 3 and 4. The first batch is slow
    // (the service stores it after 1.5 s) and the second is refused at once: the refusal is the
    // second batch's, whose shapes are tried again, and the first batch's late answer ends only
    // the first. The service ends with every change.
    void batchesAnsweredOutOfOrder()
    {
        QFETCH(bool, erase);
        f.store(4);
        QVERIFY(f.open());
        const QList<QUuid> first { QUuid(shapeId(1)), QUuid(shapeId(2)) };
        const QList<QUuid> second { QUuid(shapeId(3)), QUuid(shapeId(4)) };
        const QString bulk = f.boardPath() + "/items/bulk";
        const QString method = erase ? "DELETE" : "PUT";
        f.standIn().script(QJsonObject { { "method", method }, { "path", bulk }, { "delayMs", 1500 }, { "action", "pass" } });
        f.standIn().script(QJsonObject { { "method", method }, { "path", bulk }, { "status", 500 }, { "json", QJsonObject() } });
        if (erase) {
            f.whiteboard()->removeShapes({ f.whiteboard()->getShape(first.at(0)), f.whiteboard()->getShape(first.at(1)) }, true);
            f.whiteboard()->removeShapes({ f.whiteboard()->getShape(second.at(0)), f.whiteboard()->getShape(second.at(1)) }, true);
        } else {
            f.moveAll(first, 300);
            f.moveAll(second, 400);
        }
        const QString expected = erase ? QString() : QStringLiteral("1@300 2@300 3@400 4@400");
        QTRY_COMPARE_WITH_TIMEOUT(storedPlacesText(), expected, 15000);
        QTRY_VERIFY_WITH_TIMEOUT(settled(), 15000);
        QVERIFY(f.standIn().waitForMarker());
        QCOMPARE(storedPlacesText(), expected);
        QCOMPARE(f.whiteboard()->getShapesNumber(), erase ? 0 : 4);
    }

    // The person moves shapes 1 and 2 together, then restyles shape 1 while that batch is on its
    // way (the service stores it after 1.5 s). The restyle waits for the batch's answer: sent at
    // once, it would be stored first, and the batch's older style over it. The service ends with
    // the move and the restyle both, and so does the shape.
    void restyleWhileABatchMoveIsOnItsWay()
    {
        f.store(2);
        QVERIFY(f.open());
        const QList<QUuid> both { QUuid(shapeId(1)), QUuid(shapeId(2)) };
        f.standIn().script(QJsonObject { { "method", "PUT" }, { "path", f.boardPath() + "/items/bulk" }, { "delayMs", 1500 },
                                         { "action", "pass" } });
        QSignalSpy updated(f.persistence.get(), &PersistenceAPI::itemUpdated);
        f.moveAll(both, 300);
        f.whiteboard()->getShapeModel(both.first())->setLineWidth(9);
        f.whiteboard()->engine()->reportShapeUpdated(both.first(), ShapeProperties(), true);
        QTRY_VERIFY_WITH_TIMEOUT(updated.count() == 2 && settled(), 15000);
        QVERIFY(f.standIn().waitForMarker());
        QCOMPARE(storedPlacesText(), QStringLiteral("1@300 2@300"));
        QCOMPARE(f.recordsOfShape(f.board, shapeId(1)).first().content.value("lineWidth").toInt(), 9);
        QCOMPARE(f.whiteboard()->getShapeModel(both.first())->lineWidth(), 9);
        QCOMPARE(f.itemRequests("PUT"), 2);
    }

    // The person moves a shape before the service has answered its creation, then takes it again:
    // the answer comes half-way through that drag. The move waited for the record, and is written
    // as the person let it go; the drag's state so far is no change of theirs yet (its end is
    // written when it comes), and the answer leaves the shape in the person's hand.
    void moveWaitingForItsRecordWhileTheShapeIsHeldAgain()
    {
        QVERIFY(f.open());
        f.standIn().script(QJsonObject { { "method", "POST" }, { "pathPrefix", f.boardPath() + "/items" }, { "delayMs", 400 },
                                         { "action", "pass" } });
        QSignalSpy created(f.persistence.get(), &PersistenceAPI::itemCreated);
        QSignalSpy updated(f.persistence.get(), &PersistenceAPI::itemUpdated);
        const QUuid id = f.draw(1);
        f.move(id, 300);
        ShapeModel* held = f.whiteboard()->getShapeModel(id);
        held->setCurrentState(MoxelTypes::Selected);
        held->setPosition(QPointF(350, 6));
        QVERIFY(created.wait(10000));
        QCOMPARE(int(f.whiteboard()->getShapeModel(id)->currentState()), int(MoxelTypes::Selected));
        QVERIFY(updated.count() > 0 || updated.wait(10000));
        QVERIFY(f.standIn().waitForMarker());
        QCOMPARE(storedPlaces().value(shapeId(1)), 300.0);
        QCOMPARE(f.itemRequests("PUT"), 1);
    }

    // A creation's deadline is 500 ms and the service stores it after 1.5 s, answering too late;
    // no hub server tells of the record. Before it is sent again (after the retry delay) the hub
    // looks the shape up on its board, finds that record and takes it: the service ends holding
    // the shape once, under the id the shape shows. A change made here meanwhile is written to it;
    // another hub's change of the record, made before the look-up, is shown and kept (the hub's
    // state as drawn must not go over it).
    void creationAnsweredAfterItsDeadline_data()
    {
        QTest::addColumn<int>("meanwhile");
        QTest::newRow("left as drawn") << int(Meanwhile::Nothing);
        QTest::newRow("moved while it was unanswered") << int(Meanwhile::MovedHere);
        QTest::newRow("restyled by another hub once stored") << int(Meanwhile::RestyledElsewhere);
    }

    void creationAnsweredAfterItsDeadline()
    {
        QFETCH(int, meanwhile);
        QVERIFY(f.open());
        f.persistence->setTimeouts(PlovantPersintenceAPI::defaultUploadTimeoutMs, 500);
        // Room for another hub's change between the store (1.5 s) and the look-up.
        f.manager->setRetryDelay(meanwhile == int(Meanwhile::RestyledElsewhere) ? 4000 : WriteRetryQueue::defaultDelayMs);
        f.standIn().script(QJsonObject { { "method", "POST" }, { "pathPrefix", f.boardPath() + "/items" }, { "delayMs", 1500 },
                                         { "action", "pass" } });
        QSignalSpy failed(f.persistence.get(), &PersistenceAPI::createItemError);
        const QUuid id = f.draw(1);
        QVERIFY(failed.wait(10000));
        if (meanwhile == int(Meanwhile::MovedHere))
            f.move(id, 345);
        if (meanwhile == int(Meanwhile::RestyledElsewhere)) {
            QTRY_COMPARE_WITH_TIMEOUT(f.recordsOfShape(f.board, shapeId(1)).size(), 1, 10000);
            const ServiceRecord first = f.recordsOfShape(f.board, shapeId(1)).first();
            QJsonObject restyled = first.content;
            restyled.insert("lineWidth", 9);
            answerOf(f.rest.api().updateItem(f.workspace, f.board, QString::fromUtf8(first.id),
                                             CanvasItem::contentText(f.workspace, f.board, restyled)));
        }
        QTRY_VERIFY_WITH_TIMEOUT(settled() && !f.whiteboard()->getShape(id)->externalId().isEmpty(), 15000);
        if (meanwhile == int(Meanwhile::MovedHere))
            QTRY_COMPARE_WITH_TIMEOUT(storedPlaces().value(shapeId(1)), 345.0, 10000);
        QVERIFY(f.standIn().waitForMarker());
        const QList<ServiceRecord> records = f.recordsOfShape(f.board, shapeId(1));
        QCOMPARE(records.size(), 1);
        QCOMPARE(f.itemRequests("POST"), 1);
        QCOMPARE(f.whiteboard()->getShape(id)->externalId(), records.first().id);
        if (meanwhile == int(Meanwhile::RestyledElsewhere)) {
            QCOMPARE(records.first().content.value("lineWidth").toInt(), 9);
            QCOMPARE(f.whiteboard()->getShapeModel(id)->lineWidth(), 9);
        }
        f.checkShowsItsRecord(f.board);
    }

    // The person moves a shape twice: the first write is slow (stored after 1 s), the second, sent
    // once the first is answered, is refused and waits to be tried again. The first one's announcement, an older state than
    // the person's last, comes meanwhile: it waits for the retry, which sends the state the person
    // let the shape go in, and is dropped once that is stored. The shape stays where the person
    // put it, at the service too.
    void olderAnnouncementWhileAMoveWaitsForItsRetry()
    {
        f.store(1);
        QVERIFY(f.open());
        f.manager->setRetryDelay(3000);
        const QString items = f.boardPath() + "/items/";
        f.standIn().script(QJsonObject { { "method", "PUT" }, { "pathPrefix", items }, { "delayMs", 1000 }, { "action", "pass" } });
        f.standIn().script(QJsonObject { { "method", "PUT" }, { "pathPrefix", items }, { "status", 500 }, { "json", QJsonObject() } });
        const QUuid id(shapeId(1));
        QSignalSpy updated(f.persistence.get(), &PersistenceAPI::itemUpdated);
        QSignalSpy refused(f.persistence.get(), &PersistenceAPI::updateItemError);
        f.move(id, 100);
        f.move(id, 200);
        // The second waits for the first's answer, then is refused.
        QVERIFY(updated.count() > 0 || updated.wait(10000));
        QVERIFY(refused.count() > 0 || refused.wait(10000));
        const ServiceRecord stored = f.recordsOfShape(f.board, shapeId(1)).first();
        QCOMPARE(stored.content.value("position")["x"].toDouble(), 100.0);
        f.manager->onPersistenceItemUpdated(f.workspace, QString::fromUtf8(stored.id), stored.creationTs, stored.lastModificationTs,
                                            CanvasItem::contentText(f.workspace, f.board, stored.content), "Hub");
        QCOMPARE(f.whiteboard()->getShapeModel(id)->position().x(), 200.0);
        QTRY_COMPARE_WITH_TIMEOUT(storedPlaces().value(shapeId(1)), 200.0, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(settled(), 10000);
        QCOMPARE(f.whiteboard()->getShapeModel(id)->position().x(), 200.0);
    }

    // The person's move is on its way when another hub moves the shape, stored and announced here
    // (the shape shows it); then the person's move is refused. Its retry stores the person's move,
    // not what the shape shows: stored last, it is the newest change at the service, and every hub
    // ends with it. A move of the person's own made before the retry replaces it (no older state
    // goes after it).
    void anotherHubsMoveWhileAMoveWaitsForItsRetry_data()
    {
        QTest::addColumn<bool>("movedAgain");
        QTest::newRow("the move refused is tried again") << false;
        QTest::newRow("moved again before the retry") << true;
    }
    void anotherHubsMoveWhileAMoveWaitsForItsRetry()
    {
        QFETCH(bool, movedAgain);
        f.store(1);
        QVERIFY(f.open());
        f.manager->setRetryDelay(1500);
        f.standIn().script(QJsonObject { { "method", "PUT" }, { "pathPrefix", f.boardPath() + "/items/" }, { "delayMs", 1000 },
                                         { "status", 500 }, { "json", QJsonObject() } });
        const QUuid id(shapeId(1));
        QSignalSpy refused(f.persistence.get(), &PersistenceAPI::updateItemError);
        f.move(id, 100);
        const ServiceRecord stored = f.recordsOfShape(f.board, shapeId(1)).first();
        const QString moved = CanvasItem::contentText(f.workspace, f.board, rectangleJson(1, 300));
        QVERIFY(answerOf(f.rest.api().updateItem(f.workspace, f.board, QString::fromUtf8(stored.id), moved)).arguments.value(0).toBool());
        const qint64 version = f.recordsOfShape(f.board, shapeId(1)).first().lastModificationTs;
        f.manager->onPersistenceItemUpdated(f.workspace, QString::fromUtf8(stored.id), stored.creationTs, version, moved, "Lab");
        QCOMPARE(f.whiteboard()->getShapeModel(id)->position().x(), 300.0);
        QVERIFY(refused.wait(10000));
        const double last = movedAgain ? 200.0 : 100.0;
        if (movedAgain)
            f.move(id, 200);
        QTRY_VERIFY_WITH_TIMEOUT(settled() && storedPlaces().value(shapeId(1)) == last, 10000);
        // Well past another retry delay: nothing older goes after it.
        QTest::qWait(2000);
        QCOMPARE(storedPlaces().value(shapeId(1)), last);
        // The refused one, the other hub's, and one more.
        QCOMPARE(f.itemRequests("PUT"), 3);
    }

    // A picture is moved while it is still uploading, and its board is left before the service
    // answers its creation: the move waits for the record, with the state the person made, which
    // has no address yet. Sent once the record is known, it keeps the address the upload gave: the
    // record never loses its picture.
    void pictureMovedWhileUploadingThenLeft()
    {
        f.addBoard();
        QVERIFY(f.open());
        f.whiteboard()->setVisibleAreaSize(QSizeF(1920, 1080));
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QString file = folder.filePath(QStringLiteral("moved.png"));
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(PictureServing::pngOf(QSize(64, 48), Qt::darkCyan));
        out.close();
        f.standIn().script(QJsonObject { { "method", "POST" }, { "pathPrefix", f.boardPath() + "/items" }, { "delayMs", 1000 },
                                         { "action", "pass" } });
        QSignalSpy made(f.whiteboard()->engine(), &MoxelAPIImpl::shapeCreated);
        QSignalSpy uploaded(f.persistence.get(), &PersistenceAPI::imageUploaded);
        QSignalSpy created(f.persistence.get(), &PersistenceAPI::itemCreated);
        f.whiteboard()->addImage(QUrl::fromLocalFile(file));
        QVERIFY(made.count() > 0 || made.wait(10000));
        const QUuid id = qvariant_cast<AddShapeResult>(made.first().at(0)).model->uuid();
        QCOMPARE(uploaded.count(), 0);
        f.move(id, 444);
        QVERIFY(uploaded.wait(10000));
        const QString url = uploaded.first().at(1).toString();
        QVERIFY(!url.isEmpty());
        f.workspaceModel->setActiveBoardNumber(2);
        QVERIFY(f.open());
        QVERIFY(created.count() > 0 || created.wait(10000));
        QTRY_VERIFY_WITH_TIMEOUT(f.recordsOfShape(f.board, id.toString().toUtf8()).value(0).content.value("position")["x"].toDouble() == 444.0,
                                 10000);
        QVERIFY(f.standIn().waitForMarker());
        const QList<ServiceRecord> records = f.recordsOfShape(f.board, id.toString().toUtf8());
        QCOMPARE(records.size(), 1);
        QCOMPARE(records.first().content.value("url").toString(), url);
        QCOMPARE(records.first().content.value("path").toString(), QString());
    }

    // A creation gets no answer in time and never reaches the service; its board is deleted
    // before the hub looks for its record there (404). The shape has nowhere to be stored: it is
    // not looked for again, nor sent, and the hub does not stay unsaved, retrying.
    void creationLookedUpOnADeletedBoard()
    {
        const QString second = f.addBoard();
        QVERIFY(f.open());
        f.persistence->setTimeouts(PlovantPersintenceAPI::defaultUploadTimeoutMs, 500);
        f.manager->setRetryDelay(300);
        f.standIn().script(QJsonObject { { "method", "POST" }, { "pathPrefix", f.boardPath() + "/items" }, { "delayMs", 1000 },
                                         { "action", "drop" } });
        QSignalSpy failed(f.persistence.get(), &PersistenceAPI::createItemError);
        QSignalSpy unsaved(f.manager.get(), &CanvasManager::unsavedChanged);
        f.draw(1);
        QVERIFY(failed.wait(10000));
        QCOMPARE(answerOf(f.rest.api().deleteBoard(f.workspace, f.board)).signal, QByteArray("boardDeleted"));
        QTRY_VERIFY_WITH_TIMEOUT(unsaved.count() >= 2 && !f.manager->unsaved() && f.manager->retryCount() == 0, 10000);
        // Well past the retry delay, twice: nothing more is asked of the service.
        QSignalSpy looked(f.persistence.get(), &PersistenceAPI::retrieveCanvasError);
        QVERIFY(!looked.wait(1500));
        QVERIFY(f.standIn().waitForMarker());
        QCOMPARE(f.itemRequests("POST"), 1);
        QVERIFY(!f.manager->unsaved());
        Q_UNUSED(second)
    }

    // The shape is stored twice (another hub's creation sent again) and this hub settles the two:
    // its deletion of the later record is a step of the board's history. The person's next undo
    // brings that record back; while an undo is under way (something left to redo) it is not
    // deleted again, which would take the redo and hand the next undo the same step: it is shown
    // nowhere, and every press moves the history back by one. Once the person changes the board
    // (nothing is left to redo) it goes, and three more presses undo three more steps.
    void settleLeavesThePersonsUndo()
    {
        QVERIFY(f.open());
        QSignalSpy created(f.persistence.get(), &PersistenceAPI::itemCreated);
        const QUuid id = f.draw(1);
        QVERIFY(created.wait(10000));
        QSignalSpy updated(f.persistence.get(), &PersistenceAPI::itemUpdated);
        for (const double x : { 100.0, 200.0, 300.0 }) {
            f.move(id, x);
            QVERIFY(updated.wait(10000));
        }
        const QByteArray kept = f.whiteboard()->getShape(id)->externalId();
        QList<ServiceRecord> before = f.recordsOf(f.board);
        answerOf(f.rest.api().addItem(f.workspace, f.board,
                                      CanvasItem::contentText(f.workspace, f.board, f.recordsOfShape(f.board, shapeId(1)).first().content)));
        const QList<ServiceRecord> both = f.recordsOf(f.board);
        f.announceSince(before);
        QTRY_COMPARE_WITH_TIMEOUT(f.recordsOfShape(f.board, shapeId(1)).size(), 1, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(settled(), 10000);
        f.announceSince(both);
        QCOMPARE(f.recordsOfShape(f.board, shapeId(1)).first().id, kept);
        // Created, moved three times, the second record created and deleted.
        QCOMPARE(f.historyOf(f.board), qMakePair(6, 0));

        const auto press = [&](int undoSteps, int records) {
            const QList<ServiceRecord> was = f.recordsOf(f.board);
            QSignalSpy undone(f.persistence.get(), &PersistenceAPI::undoActionPerformed);
            f.manager->undo();
            QVERIFY(undone.wait(10000));
            f.announceSince(was);
            QVERIFY(f.standIn().waitForMarker());
            QCOMPARE(f.historyOf(f.board).first, undoSteps);
            QCOMPARE(f.recordsOfShape(f.board, shapeId(1)).size(), records);
            QCOMPARE(f.whiteboard()->getShapesNumber(), 1);
            QCOMPARE(f.whiteboard()->getShape(id)->externalId(), kept);
        };
        // The settle's step: the later record is back, and stays while the redo is there.
        press(5, 2);
        if (QTest::currentTestFailed())
            return;

        before = f.recordsOf(f.board);
        f.move(id, 50);
        QVERIFY(updated.wait(10000));
        f.announceSince(before);
        QTRY_COMPARE_WITH_TIMEOUT(f.recordsOfShape(f.board, shapeId(1)).size(), 1, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(settled(), 10000);
        f.announceSince(before + f.recordsOfShape(f.board, shapeId(1)));
        QCOMPARE(f.recordsOfShape(f.board, shapeId(1)).first().id, kept);
        // The move and the later record's deletion.
        QCOMPARE(f.historyOf(f.board), qMakePair(7, 0));

        press(6, 2); // the deletion: the record is back
        press(5, 2); // the move to 50
        QCOMPARE(storedPlaces().value(shapeId(1)), 300.0);
        press(4, 1); // the later record's creation
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(f.historyOf(f.board), qMakePair(4, 3));
        f.checkShowsItsRecord(f.board);
    }
};

TESSARY_TEST_MAIN(TestCanvasManagerWrites, QGuiApplication)
#include "tst_canvasmanagerwrites.moc"
