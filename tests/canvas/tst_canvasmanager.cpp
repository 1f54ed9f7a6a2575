// The canvas manager against the cloud stand-in: boards opened, switched and closed, local
// changes each stored once (also those made before the service confirmed the shape), changes of
// other hubs applied (also during a load, and to a picture still downloading), undo and redo answers, the undo/redo lock of an
// upload that stalls, and writes the service refuses kept until it takes them.

#include "canvas/navigation/NavigationPanel.h"
#include "tests/canvas/CanvasManagerFixture.h"
#include "tests/common/OutputCapture.h"
#include "tests/common/TestEnvironment.h"
#include "tests/whiteboard/PictureServing.h"
#include "whiteboard/items/IShape.h"
#include "whiteboard/shapes/ImageModel.h"

#include <QHostAddress>
#include <QImage>
#include <QTemporaryDir>

using namespace managertest;

class TestCanvasManager : public QObject
{
    Q_OBJECT

private:
    ManagerFixture f;

    QByteArray externalIdOf(const QUuid& id) { return f.whiteboard()->getShapeModel(id)->externalId(); }

private slots:
    void initTestCase()
    {
        qRegisterMetaType<WhiteboardCanvas*>();
        qRegisterMetaType<NavigationPanel*>();
        QVERIFY(f.start());
    }
    void init() { f.reset(); }
    void cleanup() { f.finish(); }

    void openBoard_data()
    {
        QTest::addColumn<int>("items");
        QTest::newRow("empty") << 0;
        QTest::newRow("three") << 3;
        QTest::newRow("thousand") << 1000;
    }

    // Every item reaches the whiteboard and the shared model, hidden until the load ends; the
    // progress counts each one and the board leaves its loading state.
    void openBoard()
    {
        QFETCH(int, items);
        f.scriptBoardOf(items);
        QSignalSpy created(f.manager.get(), &CanvasManager::whiteboardCreated);
        QSignalSpy progress(f.manager.get(), &CanvasManager::progressBarItems);
        QSignalSpy idChanged(f.manager.get(), &CanvasManager::currentCanvasIdChanged);
        bool hiddenDuringLoad = true;
        connect(f.manager.get(), &CanvasManager::progressBarItems, this, [&](int loaded, int) {
            if (loaded > 1 && f.whiteboard()->isLoading())
                for (IShape* shape : f.whiteboard()->shapes())
                    hiddenDuringLoad = hiddenDuringLoad && !shape->isVisible();
        });
        QVERIFY(f.open());
        QCOMPARE(created.count(), 1);
        QCOMPARE(created.first().at(2).toInt(), 200);
        QVERIFY(f.manager->navigationPanel());
        QCOMPARE(created.first().at(1).value<NavigationPanel*>(), f.manager->navigationPanel());
        QCOMPARE(idChanged.count(), 1);
        QCOMPARE(f.manager->currentCanvasId(), f.workspace);
        QCOMPARE(f.manager->getActiveBoardId(), f.board);
        QCOMPARE(f.whiteboard()->getShapesNumber(), items);
        QCOMPARE(f.manager->sharedModel()->model()->itemCount(), items);
        QVERIFY(!f.whiteboard()->isLoading());
        QVERIFY(!f.manager->isLoadingBoard());
        QVERIFY(hiddenDuringLoad);
        for (IShape* shape : f.whiteboard()->shapes())
            QVERIFY(shape->isVisible());
        QCOMPARE(progress.first(), QVariantList({ 1, items }));
        QCOMPARE(progress.last(), QVariantList({ items == 0 ? 1 : items, items }));
        QCOMPARE(progress.count(), items + 1);
        QVERIFY(f.whiteboard()->undoEnabled());
        QVERIFY(!f.whiteboard()->redoEnabled());
    }

    // A board whose load fails says so; switching away while a load runs drops its items.
    void failedAndAbandonedLoads()
    {
        f.standIn().script(answerRule("GET", qPrintable(f.boardPath()), 500, QJsonObject()));
        QSignalSpy created(f.manager.get(), &CanvasManager::whiteboardCreated);
        QSignalSpy failed(f.manager.get(), &CanvasManager::progressBarFail);
        f.manager->changeToActiveBoard(f.workspaceModel.get());
        QVERIFY(failed.wait(10000));
        QCOMPARE(created.count(), 2);
        QCOMPARE(created.last().at(0).value<WhiteboardCanvas*>(), nullptr);
        QCOMPARE(created.last().at(2).toInt(), 500);

        // A load still running when the board closes: nothing is fed into a whiteboard gone.
        f.scriptBoardOf(2000);
        QSignalSpy loaded(f.manager.get(), &CanvasManager::boardLoaded);
        f.manager->changeToActiveBoard(f.workspaceModel.get());
        QVERIFY(loaded.wait(10000));
        QVERIFY(f.manager->isLoadingBoard());
        QSignalSpy destroyed(f.manager.get(), &CanvasManager::whiteboardDestroyed);
        f.manager->closeCanvas(f.workspace);
        QCOMPARE(destroyed.count(), 1);
        QCOMPARE(destroyed.first().at(1).value<NavigationPanel*>(), nullptr);
        QVERIFY(!f.manager->navigationPanel());
        QVERIFY(!f.manager->whiteboard());
        QVERIFY(!f.manager->isLoadingBoard());
        QVERIFY(f.standIn().waitForMarker());
        QVERIFY(f.manager->currentCanvasId().isEmpty());
    }

    // A picture whose download fails counts as done: the load ends with the other shapes.
    void failedPictureDownloadEndsTheLoad()
    {
        const QJsonObject picture { { "uuid", QString::fromUtf8(shapeId(900)) }, { "type", 8 },
                                    { "url", f.standIn().baseUrl() + "/sec/hub/files/no-such-picture.png" },
                                    { "position", QJsonObject { { "x", 1 }, { "y", 1 } } },
                                    { "size", QJsonObject { { "width", 64 }, { "height", 64 } } } };
        f.scriptBoardOf(3, QJsonArray { QJsonObject { { "uuid", "item-900" },
                                                      { "content", CanvasItem::contentText(f.workspace, f.board, picture) },
                                                      { "creationTs", 1 }, { "lastModificationTs", 1 } } });
        QSignalSpy progress(f.manager.get(), &CanvasManager::progressBarItems);
        QVERIFY(f.open());
        QCOMPARE(progress.first(), QVariantList({ 1, 4 }));
        QCOMPARE(progress.last(), QVariantList({ 4, 4 }));
        QCOMPARE(f.whiteboard()->getShapesNumber(), 3);
        QVERIFY(!f.whiteboard()->isLoading());
        QCOMPARE(f.manager->lockHolds(f.workspace.toUtf8(), f.board.toUtf8()), 0);
    }

    // A deadline shorter than the load ends the wait for nothing that is still to be shown.
    void loadDeadline()
    {
        f.scriptBoardOf(3000);
        f.manager->setLoadTimeout(1);
        QVERIFY(f.open());
        QCOMPARE(f.whiteboard()->getShapesNumber(), 3000);
        QVERIFY(!f.whiteboard()->isLoading());
        for (IShape* shape : f.whiteboard()->shapes())
            QVERIFY(shape->isVisible());
    }

    // The small operations around an open board: closing nothing, saving (answered at once, the
    // file name given its extension), events of another workspace, the addresses shown.
    void smallOperations()
    {
        QSignalSpy hasChanges(f.manager.get(), &CanvasManager::hasChangesChanged);
        f.manager->setHasChanges(false);
        QCOMPARE(hasChanges.count(), 1);
        QSignalSpy started(f.manager.get(), &CanvasManager::progressBarStart);
        QSignalSpy canceled(f.manager.get(), &CanvasManager::progressBarCanceled);
        f.manager->saveCurrentCanvas(f.workspaceModel.get());
        QCOMPARE(started.count(), 1);
        QCOMPARE(canceled.count(), 1);

        QVERIFY(f.open());
        QSignalSpy closed(f.manager.get(), &CanvasManager::canvasClosed);
        f.manager->closeCanvas();
        f.manager->closeCanvas(QString());
        QCOMPARE(closed.count(), 0);
        QVERIFY(f.manager->isThereCanvas());

        QSignalSpy saved(f.manager.get(), &CanvasManager::canvasSaved);
        QSignalSpy name(f.manager.get(), &CanvasManager::currentCanvasNameChanged);
        f.manager->saveCurrentCanvas(f.workspaceModel.get(), QStringLiteral("file:///tmp/Plan%20A.MWS"));
        QCOMPARE(saved.count(), 1);
        QCOMPARE(f.manager->currentCanvasName(), QStringLiteral("Plan A.MWS.mws"));
        QVERIFY(f.manager->isSaved());

        QSignalSpy joined(f.manager.get(), &CanvasManager::hubJoined);
        f.manager->onHubJoined("another-workspace", "hub-x", "X");
        f.manager->onWorkspaceNameChanged("another-workspace", "Other");
        QCOMPARE(joined.count(), 0);
        QCOMPARE(f.manager->currentCanvasName(), QStringLiteral("Plan A.MWS.mws"));
        f.manager->onHubJoined(f.workspace, "hub-x", "X");
        QCOMPARE(joined.count(), 1);
        // A copy for QML, which takes it over.
        const QVariant other = f.manager->hubConnectedExcludeHubId("hub-y");
        QVERIFY(other.value<QObject*>());
        delete other.value<QObject*>();

        for (const QString& address : f.manager->allIpAddresses()) {
            QCOMPARE(QHostAddress(address).protocol(), QAbstractSocket::IPv4Protocol);
            QVERIFY(QHostAddress(address) != QHostAddress(QHostAddress::LocalHost));
        }

        f.manager->closeCanvas(QStringLiteral("not-the-open-one"));
        QCOMPARE(closed.count(), 1);
        QVERIFY(!f.manager->isThereCanvas());
        QVERIFY(!f.manager->isSaved());
    }

    // A shape drawn, moved, and deleted: one request each, and the service ends without it.
    void drawMoveDelete()
    {
        QVERIFY(f.open());
        QSignalSpy created(f.persistence.get(), &PersistenceAPI::itemCreated);
        QSignalSpy updated(f.persistence.get(), &PersistenceAPI::itemUpdated);
        QSignalSpy deleted(f.persistence.get(), &PersistenceAPI::itemDeleted);
        const QUuid id = f.draw(1);
        QVERIFY(created.wait(10000));
        QVERIFY(!externalIdOf(id).isEmpty());
        QCOMPARE(f.stored().size(), 1);
        f.move(id, 300);
        QVERIFY(updated.wait(10000));
        QCOMPARE(f.stored().value(QUuid(id).toString().toUtf8()).second.value("position").toObject().value("x").toDouble(), 300.0);
        f.whiteboard()->deleteItemByUuid(id, true);
        QVERIFY(deleted.wait(10000));
        QVERIFY(f.standIn().waitForMarker());
        QCOMPARE(f.manager->retryCount(), 0);
        QCOMPARE(f.itemRequests("POST"), 1);
        QCOMPARE(f.itemRequests("PUT"), 1);
        QCOMPARE(f.itemRequests("DELETE"), 1);
        QVERIFY(f.stored().isEmpty());
        QVERIFY(f.manager->hasChanges());
    }

    // Shapes moved (alone and together) and deleted before the service confirmed them: nothing is
    // sent with an empty id; each change goes once when the confirmation brings the id.
    void changesBeforeConfirmation()
    {
        QVERIFY(f.open());
        QSignalSpy created(f.persistence.get(), &PersistenceAPI::itemCreated);
        QSignalSpy updated(f.persistence.get(), &PersistenceAPI::itemUpdated);
        const QUuid moved = f.draw(1);
        const QUuid groupA = f.draw(2);
        const QUuid groupB = f.draw(3);
        const QUuid removed = f.draw(4);
        f.move(moved, 100);
        f.move(moved, 200);
        f.moveAll({ groupA, groupB }, 400);
        f.whiteboard()->deleteItemByUuid(removed, true);
        QCOMPARE(f.manager->pendingUpdateCount(), 3);
        QCOMPARE(f.manager->pendingDeletionCount(), 1);
        QTRY_COMPARE_WITH_TIMEOUT(created.count(), 4, 10000);
        QTRY_COMPARE_WITH_TIMEOUT(updated.count(), 3, 10000);
        QTRY_COMPARE_WITH_TIMEOUT(f.itemRequests("DELETE"), 1, 10000);
        QVERIFY(f.standIn().waitForMarker());
        QCOMPARE(f.manager->retryCount(), 0);
        QCOMPARE(f.itemRequests("POST"), 4);
        QCOMPARE(f.itemRequests("PUT"), 3);
        QCOMPARE(f.itemRequests("DELETE"), 1);
        QCOMPARE(f.manager->pendingUpdateCount(), 0);
        QCOMPARE(f.manager->pendingDeletionCount(), 0);
        const auto stored = f.stored();
        QCOMPARE(stored.size(), 3);
        QCOMPARE(stored.value(moved.toString().toUtf8()).second.value("position").toObject().value("x").toDouble(), 200.0);
        QCOMPARE(stored.value(groupB.toString().toUtf8()).second.value("position").toObject().value("x").toDouble(), 400.0);
        // A later move goes at once, as one request.
        f.move(moved, 250);
        QTRY_COMPARE_WITH_TIMEOUT(f.itemRequests("PUT"), 4, 10000);
    }

    void changeBeforeConfirmationThenLeave_data()
    {
        QTest::addColumn<bool>("close");
        QTest::newRow("board closed") << true;
        QTest::newRow("board switched") << false;
    }

    // A shape moved before its confirmation, and the board left before it came: the move still
    // reaches the service, once, with the state the shape had when the board was left.
    void changeBeforeConfirmationThenLeave()
    {
        QFETCH(bool, close);
        QVERIFY(f.open());
        const QUuid id = f.draw(1);
        f.move(id, 500);
        QCOMPARE(f.manager->pendingUpdateCount(), 1);
        if (close)
            f.manager->closeCanvas(f.workspace);
        else
            f.manager->changeToActiveBoard(f.workspaceModel.get());
        QTRY_COMPARE_WITH_TIMEOUT(f.itemRequests("PUT"), 1, 10000);
        QTRY_COMPARE_WITH_TIMEOUT(f.stored().value(shapeId(1)).second.value("position").toObject().value("x").toDouble(), 500.0, 10000);
        QVERIFY(f.standIn().waitForMarker());
        QCOMPARE(f.manager->retryCount(), 0);
        QCOMPARE(f.itemRequests("POST"), 1);
        QCOMPARE(f.itemRequests("PUT"), 1);
        QCOMPARE(f.manager->pendingUpdateCount(), 0);
    }

    // Changes announced by other hubs: added, updated and deleted on the open board; those of
    // another board or workspace, and content that is not a shape, change nothing.
    void changesFromOtherHubs()
    {
        QVERIFY(f.open());
        const QString content = CanvasItem::contentText(f.workspace, f.board, rectangleJson(7));
        f.manager->onPersistenceItemCreated(f.workspace, "remote-7", 5000, content, "Lab");
        IShape* shape = f.whiteboard()->getShape(QUuid(shapeId(7)));
        QVERIFY(shape);
        QVERIFY(shape->isVisible());
        QCOMPARE(shape->externalId(), QByteArray("remote-7"));
        QVERIFY(f.manager->sharedModel()->contains(QUuid(shapeId(7))));

        MessageCapture capture;
        f.manager->onPersistenceItemCreated(f.workspace, "other-8", 1, CanvasItem::contentText(f.workspace, "another-board", rectangleJson(8)), "Lab");
        f.manager->onPersistenceItemCreated("another-workspace", "other-9", 1, CanvasItem::contentText("another-workspace", f.board, rectangleJson(9)), "Lab");
        f.manager->onPersistenceItemCreated(f.workspace, "bad", 1, "not json", "Lab");
        QCOMPARE(f.whiteboard()->getShapesNumber(), 1);
        QVERIFY(capture.contains("Content received is not a Json"));

        f.manager->onPersistenceItemUpdated(f.workspace, "remote-7", 5000, 6000,
                                            CanvasItem::contentText(f.workspace, f.board, rectangleJson(7, 900)), "Lab");
        QCOMPARE(f.whiteboard()->getShapeModel(QUuid(shapeId(7)))->position().x(), 900.0);
        QCOMPARE(f.whiteboard()->getShapeModel(QUuid(shapeId(7)))->externalId(), QByteArray("remote-7"));
        QCOMPARE(f.manager->sharedModel()->model()->item(QUuid(shapeId(7)))->model()->position().x(), 900.0);
        f.manager->onPersistenceItemUpdated(f.workspace, "remote-7", 5000, 6000,
                                            CanvasItem::contentText(f.workspace, "another-board", rectangleJson(7, 1)), "Lab");
        QCOMPARE(f.whiteboard()->getShapeModel(QUuid(shapeId(7)))->position().x(), 900.0);

        f.manager->onPersistenceItemDeleted(f.workspace, { "remote-7" }, "Lab");
        QCOMPARE(f.whiteboard()->getShapesNumber(), 0);
        QVERIFY(!f.manager->sharedModel()->contains(QUuid(shapeId(7))));
        // Nothing of it went to the service: these were other hubs' changes.
        QVERIFY(f.standIn().waitForMarker());
        QCOMPARE(f.manager->retryCount(), 0);
        QCOMPARE(f.itemRequests("POST") + f.itemRequests("PUT") + f.itemRequests("DELETE"), 0);
    }

    void itemEventsOfOtherBoardsAreLogged_data()
    {
        QTest::addColumn<QString>("event");
        QTest::addColumn<QString>("board");
        QTest::addColumn<QStringList>("items");
        QTest::addColumn<QStringList>("logged");
        const QString other = "another-board";
        QTest::newRow("created on another board") << "created" << other << QStringList { "other-8" } << QStringList { "other-8" };
        QTest::newRow("updated on another board") << "updated" << other << QStringList { "other-9" } << QStringList { "other-9" };
        QTest::newRow("deleted, none on the open board") << "deleted" << QString() << QStringList { "other-10", "other-11" }
                                                          << QStringList { "other-10", "other-11" };
        QTest::newRow("deleted, one on the open board") << "deleted" << QString() << QStringList { "remote-7", "other-12" }
                                                         << QStringList { "other-12" };
        QTest::newRow("created on the open board") << "created" << "open" << QStringList { "remote-13" } << QStringList();
        QTest::newRow("updated on the open board") << "updated" << "open" << QStringList { "remote-7" } << QStringList();
    }

    // Another board's item events change nothing on the open board, and one log line names that
    // board (or, for a deletion, which names no board, the open one) and the items.
    void itemEventsOfOtherBoardsAreLogged()
    {
        QFETCH(QString, event);
        QFETCH(QString, board);
        QFETCH(QStringList, items);
        QFETCH(QStringList, logged);
        QVERIFY(f.open());
        f.manager->onPersistenceItemCreated(f.workspace, "remote-7", 5000, CanvasItem::contentText(f.workspace, f.board, rectangleJson(7)), "Lab");
        QCOMPARE(f.whiteboard()->getShapesNumber(), 1);
        const QString itemBoard = board == "open" ? f.board : board;

        MessageCapture capture(QtInfoMsg);
        if (event == "created")
            f.manager->onPersistenceItemCreated(f.workspace, items.first(), 1, CanvasItem::contentText(f.workspace, itemBoard, rectangleJson(13)), "Lab");
        else if (event == "updated")
            f.manager->onPersistenceItemUpdated(f.workspace, items.first(), 1, 6000, CanvasItem::contentText(f.workspace, itemBoard, rectangleJson(7, 900)), "Lab");
        else
            f.manager->onPersistenceItemDeleted(f.workspace, items, "Lab");

        const QStringList lines = capture.messages().filter("dropped");
        if (logged.isEmpty()) {
            QVERIFY2(lines.isEmpty(), qPrintable(lines.join('\n')));
            return;
        }
        QCOMPARE(lines.size(), 1);
        QVERIFY2(lines.first().contains(event == "deleted" ? f.board : board), qPrintable(lines.first()));
        for (const QString& item : items)
            QVERIFY2(lines.first().contains('"' + item + '"') == logged.contains(item), qPrintable(lines.first()));
        // The open board is as it was, but for a deletion of its own item.
        const bool ownDeleted = event == "deleted" && items.contains("remote-7");
        QCOMPARE(f.whiteboard()->getShapesNumber(), ownDeleted ? 0 : 1);
        if (!ownDeleted)
            QCOMPARE(f.whiteboard()->getShapeModel(QUuid(shapeId(7)))->position().x(), rectangleJson(7).value("position").toObject().value("x").toDouble());
    }

    // Announcements arriving while the board loads: a creation is shown at once, updates and
    // deletions of loaded items take effect when the load ends: the newest update of an item
    // stands, and a deletion wins over an update that came before it.
    void changesFromOtherHubsDuringLoad()
    {
        f.scriptBoardOf(1000);
        bool applied = false;
        connect(f.manager.get(), &CanvasManager::boardLoaded, this, [&] {
            applied = true;
            QVERIFY(f.manager->isLoadingBoard());
            f.manager->onPersistenceItemCreated(f.workspace, "remote-5000", 1, CanvasItem::contentText(f.workspace, f.board, rectangleJson(5000)), "Lab");
            f.manager->onPersistenceItemUpdated(f.workspace, "item-10", 1, 2, CanvasItem::contentText(f.workspace, f.board, rectangleJson(10, 777)), "Lab");
            f.manager->onPersistenceItemUpdated(f.workspace, "item-10", 1, 3, CanvasItem::contentText(f.workspace, f.board, rectangleJson(10, 888)), "Lab");
            f.manager->onPersistenceItemUpdated(f.workspace, "item-30", 1, 2, CanvasItem::contentText(f.workspace, f.board, rectangleJson(30, 555)), "Lab");
            f.manager->onPersistenceItemDeleted(f.workspace, { "item-20" }, "Lab");
            f.manager->onPersistenceItemDeleted(f.workspace, { "item-30" }, "Lab");
        });
        QVERIFY(f.open());
        QVERIFY(applied);
        QVERIFY(f.whiteboard()->getShape(QUuid(shapeId(5000))));
        QCOMPARE(f.whiteboard()->getShapeModel(QUuid(shapeId(10)))->position().x(), 888.0);
        QCOMPARE(f.whiteboard()->findShapeByExternalId("item-10"), f.whiteboard()->getShape(QUuid(shapeId(10))));
        QVERIFY(!f.whiteboard()->getShape(QUuid(shapeId(20))));
        QVERIFY(!f.whiteboard()->getShape(QUuid(shapeId(30))));
        QVERIFY(!f.whiteboard()->findShapeByExternalId("item-30"));
        QCOMPARE(f.whiteboard()->getShapesNumber(), 999);
        QCOMPARE(f.manager->sharedModel()->model()->itemCount(), 999);
    }

    // Another hub's picture moved, resized and turned while it still downloads here: it arrives
    // as the change left it, under the item's id, once; nothing goes to the service.
    void pictureChangedWhileItDownloads()
    {
        QVERIFY(f.open());
        const QString path = QStringLiteral("/pictures/changed-while-downloading.png");
        f.standIn().script(
            { { "method", "GET" },
              { "path", path },
              { "delayMs", 1500 },
              { "status", 200 },
              { "headers", QJsonObject { { "Content-Type", "image/png" } } },
              { "bodyBase64", QString::fromLatin1(PictureServing::pngOf(QSize(64, 48), Qt::darkCyan).toBase64()) } });
        const QUuid id(shapeId(910));
        QJsonObject picture { { "uuid", QString::fromUtf8(shapeId(910)) },
                              { "type", 8 },
                              { "url", f.standIn().baseUrl() + path },
                              { "position", QJsonObject { { "x", 10 }, { "y", 20 } } },
                              { "size", QJsonObject { { "width", 64 }, { "height", 48 } } } };
        f.manager->onPersistenceItemCreated(f.workspace, "remote-910", 5000, CanvasItem::contentText(f.workspace, f.board, picture),
                                            "Lab");
        QVERIFY(!f.whiteboard()->getShape(id));
        QCOMPARE(f.whiteboard()->pendingPictureCount(), 1);

        QSignalSpy finished(f.whiteboard(), &WhiteboardCanvas::loadImageFinished);
        picture["position"] = QJsonObject { { "x", 300 }, { "y", 200 } };
        picture["size"] = QJsonObject { { "width", 640 }, { "height", 480 } };
        picture["rotation"] = 30;
        f.manager->onPersistenceItemUpdated(f.workspace, "remote-910", 5000, 6000,
                                            CanvasItem::contentText(f.workspace, f.board, picture), "Lab");
        QCOMPARE(f.whiteboard()->pendingPictureCount(), 1);
        QCOMPARE(finished.count(), 0);

        QVERIFY(finished.wait(10000));
        IShape* shape = f.whiteboard()->getShape(id);
        QVERIFY(shape);
        QCOMPARE(shape->externalId(), QByteArray("remote-910"));
        ShapeModel* model = f.whiteboard()->getShapeModel(id);
        QCOMPARE(model->position(), QPointF(300, 200));
        QCOMPARE(model->size(), QSizeF(640, 480));
        QCOMPARE(model->rotation(), 30.0);
        QCOMPARE(f.manager->sharedModel()->model()->item(id)->model()->position(), QPointF(300, 200));
        QCOMPARE(f.whiteboard()->pendingPictureCount(), 0);
        QVERIFY(!f.whiteboard()->hasPendingImageGeometry("remote-910"));
        QCOMPARE(f.whiteboard()->getShapesNumber(), 1);
        QCOMPARE(finished.count(), 1);
        QCOMPARE(f.manager->lockHolds(f.workspace.toUtf8(), f.board.toUtf8()), 0);
        QVERIFY(f.standIn().waitForMarker());
        QCOMPARE(f.itemRequests("POST") + f.itemRequests("PUT") + f.itemRequests("DELETE"), 0);
    }

    void updateOfAnotherHubFollowsTheRules_data()
    {
        QTest::addColumn<QString>("shape");
        QTest::addColumn<qlonglong>("version");
        QTest::addColumn<bool>("selected");
        QTest::addColumn<bool>("applied");
        QTest::newRow("newer version replaces") << "rectangle" << qlonglong(6000) << false << true;
        QTest::newRow("older version (undone) replaces") << "rectangle" << qlonglong(4000) << false << true;
        QTest::newRow("same version changes nothing") << "rectangle" << qlonglong(5000) << false << false;
        QTest::newRow("shape selected here is kept") << "rectangle" << qlonglong(6000) << true << false;
        QTest::newRow("stored picture moved in place") << "picture" << qlonglong(6000) << false << true;
        QTest::newRow("stored picture selected here is kept") << "picture" << qlonglong(6000) << true << false;
    }

    // Another hub's update of a shape on the board: the version the shape shows already (the
    // service's modification time) changes nothing, one the local user holds is kept as it is, any
    // other version is applied; a stored picture is moved where it is, never fetched again, and
    // keeps its picture. Nothing goes to the service.
    void updateOfAnotherHubFollowsTheRules()
    {
        QFETCH(QString, shape);
        QFETCH(qlonglong, version);
        QFETCH(bool, selected);
        QFETCH(bool, applied);
        QVERIFY(f.open());
        const QString path = QStringLiteral("/pictures/moved-in-place.png");
        PictureServing::servePicture(f.standIn(), path, PictureServing::pngOf(QSize(64, 48), Qt::darkCyan));
        const QUuid id(shapeId(920));
        QJsonObject json = rectangleJson(920, 10);
        if (shape == "picture") {
            json = QJsonObject { { "uuid", QString::fromUtf8(shapeId(920)) },
                                 { "type", 8 },
                                 { "url", f.standIn().baseUrl() + path },
                                 { "position", QJsonObject { { "x", 10 }, { "y", 20 } } },
                                 { "size", QJsonObject { { "width", 64 }, { "height", 48 } } } };
        }
        QSignalSpy finished(f.whiteboard(), &WhiteboardCanvas::loadImageFinished);
        f.manager->onPersistenceItemCreated(f.workspace, "remote-920", 5000, CanvasItem::contentText(f.workspace, f.board, json),
                                            "Lab");
        if (shape == "picture")
            QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 10000);
        QPointer<IShape> before = f.whiteboard()->getShape(id);
        QVERIFY(before);
        if (selected)
            before->setCurrentState(MoxelTypes::Selected);
        const QPointF was = before->model()->position();
        const int pictureRequests = PictureServing::pictureRequests(f.standIn());

        json["position"] = QJsonObject { { "x", 300 }, { "y", 200 } };
        f.manager->onPersistenceItemUpdated(f.workspace, "remote-920", 5000, version,
                                            CanvasItem::contentText(f.workspace, f.board, json), "Lab");
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        IShape* now = f.whiteboard()->getShape(id);
        QVERIFY(now);
        QCOMPARE(now->model()->position(), applied ? QPointF(300, 200) : was);
        QCOMPARE(now->externalId(), QByteArray("remote-920"));
        QCOMPARE(f.manager->sharedModel()->model()->item(id)->model()->position(), now->model()->position());
        if (selected)
            QCOMPARE(now->currentState(), MoxelTypes::Selected);
        if (shape == "picture") {
            QCOMPARE(now, before.data());
            auto* picture = qobject_cast<ImageModel*>(now->model());
            QVERIFY(picture && !picture->picture().isEmpty());
            QCOMPARE(PictureServing::pictureRequests(f.standIn()), pictureRequests);
        } else {
            QCOMPARE(now != before.data(), applied);
        }
        QVERIFY(f.standIn().waitForMarker());
        QCOMPARE(f.itemRequests("POST") + f.itemRequests("PUT") + f.itemRequests("DELETE"), 0);
    }

    void undoAnswers_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("failed");
        QTest::addColumn<bool>("undoLeft");
        QTest::newRow("done") << 204 << false << true;
        QTest::newRow("nothing to undo") << 412 << false << false;
        QTest::newRow("service error") << 500 << true << true;
    }

    // One request per undo; "nothing to undo" turns undo off, an error is reported.
    void undoAnswers()
    {
        QFETCH(int, status);
        QFETCH(bool, failed);
        QFETCH(bool, undoLeft);
        f.scriptBoardOf(0);
        QVERIFY(f.open());
        QVERIFY(f.whiteboard()->undoEnabled());
        f.standIn().clearRequests();
        f.standIn().script(answerRule("POST", qPrintable(f.boardPath() + "/undo"), status, QString()));
        QSignalSpy error(f.manager.get(), &CanvasManager::undoRedoFailed);
        f.manager->undo();
        QVERIFY(f.standIn().waitForRequests(1));
        QTRY_VERIFY_WITH_TIMEOUT(f.manager->whiteboard()->undoEnabled() == undoLeft && error.count() == int(failed), 5000);
        QVERIFY(f.standIn().waitForMarker());
        QCOMPARE(error.count(), int(failed));
        QCOMPARE(f.whiteboard()->undoEnabled(), undoLeft);
        QCOMPARE(f.standIn().requests().size(), 1);
    }

    // Undo/redo status of the hub server applies to the open workspace only.
    void undoRedoStatus()
    {
        QVERIFY(f.open());
        f.manager->onUndoRedoStatus("another-workspace", true, true);
        QVERIFY(!f.whiteboard()->redoEnabled());
        f.manager->onUndoRedoStatus(f.workspace, true, true);
        QVERIFY(f.whiteboard()->undoEnabled() && f.whiteboard()->redoEnabled());
    }

    // Another hub's picture on the board left, still downloading when this hub switches: it never
    // arrives on the new board (neither its whiteboard nor its shared model), nothing of it is
    // written there, and no undo/redo hold is released there.
    void pictureOfTheBoardLeftStaysThere()
    {
        QVERIFY(f.open());
        const QString path = QStringLiteral("/pictures/of-the-board-left.png");
        f.standIn().script({ { "method", "GET" }, { "path", path }, { "times", -1 }, { "delayMs", 800 }, { "status", 200 },
                             { "headers", QJsonObject { { "Content-Type", "image/png" } } },
                             { "bodyBase64", QString::fromLatin1(PictureServing::pngOf(QSize(64, 48), Qt::darkCyan).toBase64()) } });
        const QUuid id(shapeId(930));
        const QJsonObject picture { { "uuid", QString::fromUtf8(shapeId(930)) },
                                    { "type", 8 },
                                    { "url", f.standIn().baseUrl() + path },
                                    { "position", QJsonObject { { "x", 10 }, { "y", 20 } } },
                                    { "size", QJsonObject { { "width", 64 }, { "height", 48 } } } };
        f.manager->onPersistenceItemCreated(f.workspace, "remote-930", 5000, CanvasItem::contentText(f.workspace, f.board, picture),
                                            "Lab");
        QCOMPARE(f.whiteboard()->pendingPictureCount(), 1);

        const QString second = f.addBoard();
        f.workspaceModel->setActiveBoardNumber(2);
        QVERIFY(f.open());
        const QByteArray w = f.workspace.toUtf8(), b = second.toUtf8();
        const int holds = f.manager->lockHolds(w, b);
        // A probe of the same delayed picture, asked for after the switch: once it has arrived, the
        // picture of the board left would have arrived too.
        QObject owner;
        PictureDownload* probe = f.pictures->download(QUrl(f.standIn().baseUrl() + path + "?probe"), &owner);
        QSignalSpy probed(probe, &PictureDownload::finished);
        QVERIFY(probed.wait(10000));
        QCoreApplication::processEvents();
        QVERIFY(!f.whiteboard()->getShape(id));
        QVERIFY(!f.manager->sharedModel()->contains(id));
        QCOMPARE(f.whiteboard()->pendingPictureCount(), 0);
        QCOMPARE(f.manager->lockHolds(w, b), holds);
        QVERIFY(f.standIn().waitForMarker());
        QCOMPARE(f.itemRequests("POST") + f.itemRequests("PUT") + f.itemRequests("DELETE"), 0);
    }

    // The lock is counted per board: an unlock without its lock sends nothing, and a switch
    // releases every hold of the board left.
    void locksPerBoard()
    {
        QVERIFY(f.open());
        const QByteArray w = f.workspace.toUtf8(), b = f.board.toUtf8();
        f.manager->onUnlockUndoRedo();
        QCOMPARE(f.manager->lockHolds(w, b), 0);
        f.manager->onLockUndoRedo();
        f.manager->onLockUndoRedo();
        QCOMPARE(f.manager->lockHolds(w, b), 2);
        f.manager->onUnlockUndoRedo();
        QCOMPARE(f.manager->lockHolds(w, b), 1);
        f.manager->changeToActiveBoard(f.workspaceModel.get());
        QCOMPARE(f.manager->lockHolds(w, b), 0);
        QTRY_VERIFY_WITH_TIMEOUT(!f.manager->isLoadingBoard() && !f.whiteboard()->isLoading(), 10000);
    }

    // A picture upload that stalls ends by its deadline: the board is unlocked, the shape goes.
    void stalledUploadUnlocks()
    {
        QVERIFY(f.open());
        f.persistence->setTimeouts(300, 300);
        f.standIn().script(QJsonObject { { "method", "POST" }, { "pathPrefix", "/sec/hub/files/upload" }, { "action", "stall" } });
        QTemporaryDir folder;
        QImage image(64, 64, QImage::Format_RGB32);
        image.fill(Qt::red);
        const QString path = folder.filePath("red.png");
        QVERIFY(image.save(path));
        auto* model = new ImageModel(path);
        model->setId(shapeId(42));
        model->setSize(QSizeF(64, 64));
        QSignalSpy failed(f.manager.get(), &CanvasManager::uploadImageFailed);
        QSignalSpy lockedChanged(f.manager.get(), &CanvasManager::lockedChanged);
        f.whiteboard()->addShapeFromModel(model, true, true);
        QVERIFY(f.manager->locked());
        QCOMPARE(f.manager->lockHolds(f.workspace.toUtf8(), f.board.toUtf8()), 1);
        QVERIFY(failed.wait(10000));
        QVERIFY(!f.manager->locked());
        QCOMPARE(f.manager->lockHolds(f.workspace.toUtf8(), f.board.toUtf8()), 0);
        QCOMPARE(lockedChanged.count(), 2);
        QTRY_VERIFY_WITH_TIMEOUT(!f.whiteboard()->getShape(QUuid(shapeId(42))), 5000);
    }

    void failingWritesRecover_data()
    {
        QTest::addColumn<QByteArray>("operation");
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        QTest::newRow("create") << QByteArray("create") << QByteArray("POST") << QString("/items");
        QTest::newRow("update") << QByteArray("update") << QByteArray("PUT") << QString("/items/");
        QTest::newRow("bulk update") << QByteArray("bulk update") << QByteArray("PUT") << QString("/items/bulk");
        QTest::newRow("delete") << QByteArray("delete") << QByteArray("DELETE") << QString("/items/");
        QTest::newRow("bulk delete") << QByteArray("bulk delete") << QByteArray("DELETE") << QString("/items/bulk");
    }

    // The service refuses a write twice, then takes it: the board reports "not saved" meanwhile,
    // and the service ends with the change.
    void failingWritesRecover()
    {
        QFETCH(QByteArray, operation);
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        const QMap<QByteArray, QByteArray> ids = f.store(2);
        QVERIFY(f.open());
        QCOMPARE(f.whiteboard()->getShapesNumber(), 2);
        const QUuid one(shapeId(1)), two(shapeId(2));
        QJsonObject refuse { { "method", QString::fromLatin1(method) }, { "pathPrefix", f.boardPath() + path },
                             { "status", 500 }, { "times", 2 }, { "json", QJsonObject() } };
        f.standIn().script(refuse);
        QSignalSpy unsaved(f.manager.get(), &CanvasManager::unsavedChanged);
        QSignalSpy given(f.manager.get(), &CanvasManager::writeFailed);
        if (operation == "create")
            f.draw(3);
        else if (operation == "update")
            f.move(one, 321);
        else if (operation == "bulk update")
            f.moveAll({ one, two }, 321);
        else if (operation == "delete")
            f.whiteboard()->deleteItemByUuid(one, true);
        else
            f.whiteboard()->removeShapes({ f.whiteboard()->getShape(one), f.whiteboard()->getShape(two) }, true);
        QVERIFY(unsaved.wait(10000));
        QCOMPARE(unsaved.first().first().toBool(), true);
        QTRY_VERIFY_WITH_TIMEOUT(!f.manager->unsaved(), 15000);
        QCOMPARE(given.count(), 0);
        const auto stored = f.stored();
        if (operation == "create") {
            QCOMPARE(stored.size(), 3);
        } else if (operation == "update") {
            QCOMPARE(stored.value(shapeId(1)).second.value("position").toObject().value("x").toDouble(), 321.0);
        } else if (operation == "bulk update") {
            QCOMPARE(stored.value(shapeId(1)).second.value("position").toObject().value("x").toDouble(), 321.0);
            QCOMPARE(stored.value(shapeId(2)).second.value("position").toObject().value("x").toDouble(), 321.0);
        } else if (operation == "delete") {
            QCOMPARE(stored.keys(), QList<QByteArray>({ shapeId(2) }));
        } else {
            QVERIFY(stored.isEmpty());
        }
        Q_UNUSED(ids)
    }

    // Writes refused after their board was left are tried again on that board, not the open one.
    void refusedWritesKeepTheirBoard()
    {
        f.store(2);
        const QString second = f.addBoard();
        QVERIFY(f.open());
        f.standIn().script(QJsonObject { { "pathPrefix", f.boardPath() + "/items/" }, { "delayMs", 300 },
                                         { "status", 500 }, { "times", 2 }, { "json", QJsonObject() } });
        f.move(QUuid(shapeId(1)), 654);
        f.whiteboard()->deleteItemByUuid(QUuid(shapeId(2)), true);
        f.workspaceModel->setActiveBoardNumber(2);
        QSignalSpy unsaved(f.manager.get(), &CanvasManager::unsavedChanged);
        QVERIFY(f.open());
        QCOMPARE(f.manager->getActiveBoardId(), second);
        QVERIFY(unsaved.wait(10000));
        // Either refused write may be answered first and its retry stored before the other is
        // refused: what settles it is the service holding both changes, then nothing unsaved.
        const auto storedX = [&] { return f.stored().value(shapeId(1)).second.value("position").toObject().value("x").toDouble(); };
        QTRY_COMPARE_WITH_TIMEOUT(storedX(), 654.0, 15000);
        QTRY_COMPARE_WITH_TIMEOUT(f.stored().keys(), QList<QByteArray>({ shapeId(1) }), 15000);
        QTRY_VERIFY_WITH_TIMEOUT(!f.manager->unsaved() && f.manager->retryCount() == 0, 15000);
        QCOMPARE(f.stored().keys(), QList<QByteArray>({ shapeId(1) }));
        QCOMPARE(storedX(), 654.0);
        QCOMPARE(f.whiteboard()->getShapesNumber(), 0);
    }

    // A write the service refuses every time is given up after its attempts, and said so.
    void refusedWriteIsGivenUp()
    {
        f.store(1);
        QVERIFY(f.open());
        f.manager->setRetryDelay(1);
        f.standIn().script(QJsonObject { { "method", "PUT" }, { "pathPrefix", f.boardPath() + "/items/" },
                                         { "status", 500 }, { "times", -1 }, { "json", QJsonObject() } });
        QSignalSpy given(f.manager.get(), &CanvasManager::writeFailed);
        f.move(QUuid(shapeId(1)), 99);
        QVERIFY(given.wait(20000));
        QCOMPARE(given.first().first().toString(), QString::fromUtf8(shapeId(1)));
        QVERIFY(!f.manager->unsaved());
        QCOMPARE(f.itemRequests("PUT"), 1 + CanvasManager::maxRetryAttempts);
    }

    // A shape moved before its creation was answered, whose creation the service refuses every
    // time (its board deleted meanwhile, say): the creation is given up after its attempts, and
    // the move waiting for the record goes with it instead of waiting for ever.
    void changeOfAShapeWhoseCreationIsGivenUp()
    {
        QVERIFY(f.open());
        f.manager->setRetryDelay(1);
        f.standIn().script(QJsonObject { { "method", "POST" }, { "pathPrefix", f.boardPath() + "/items" },
                                         { "status", 500 }, { "times", -1 }, { "json", QJsonObject() } });
        QSignalSpy given(f.manager.get(), &CanvasManager::writeFailed);
        const QUuid id = f.draw(1);
        f.move(id, 99);
        QCOMPARE(f.manager->pendingUpdateCount(), 1);
        QVERIFY(given.wait(20000));
        QCOMPARE(given.first().first().toString(), id.toString());
        QCOMPARE(f.itemRequests("POST"), 1 + CanvasManager::maxRetryAttempts);
        QCOMPARE(f.manager->pendingUpdateCount(), 0);
        QVERIFY(!f.manager->unsaved());
        QCOMPARE(f.itemRequests("PUT"), 0);
    }

    void creationOnABoardDeletedMeanwhile_data()
    {
        QTest::addColumn<bool>("movedLater"); // moved once the creation was answered, else at once
        QTest::newRow("moved while the creation is under way") << false;
        QTest::newRow("moved after its answer") << true;
    }

    // The board was deleted at the service before a shape drawn on it was stored: the creation
    // finds no board (404). There is nowhere to store it, so it is not tried again, and nothing
    // waits for it, a change made after the answer included: the hub is not left unsaved,
    // retrying for minutes. The creation is given up, and said so once.
    void creationOnABoardDeletedMeanwhile()
    {
        QFETCH(bool, movedLater);
        QVERIFY(f.open());
        f.manager->setRetryDelay(1);
        // Answered a while after it came, so that a move made at once is made while it is under way.
        f.standIn().script(QJsonObject { { "method", "POST" }, { "pathPrefix", f.boardPath() + "/items" }, { "delayMs", 300 },
                                         { "status", 404 }, { "times", -1 }, { "json", QJsonObject { { "error", "no such board" } } } });
        QSignalSpy given(f.manager.get(), &CanvasManager::writeFailed);
        // The creation's answer. The manager, connected before this spy, has taken it in when the
        // spy has.
        QSignalSpy answered(f.persistence.get(), &PersistenceAPI::itemBoardGone);
        const QUuid id = f.draw(1);
        if (movedLater)
            QTRY_COMPARE_WITH_TIMEOUT(answered.count(), 1, 20000);
        f.move(id, 99);
        // The move waits for the record the creation brings.
        QCOMPARE(f.manager->pendingUpdateCount(), movedLater ? 0 : 1);
        QTRY_COMPARE_WITH_TIMEOUT(answered.count(), 1, 20000);
        QCOMPARE(f.itemRequests("POST"), 1);
        QCOMPARE(f.itemRequests("PUT"), 0);
        QCOMPARE(f.manager->pendingUpdateCount(), 0);
        QTRY_VERIFY(!f.manager->unsaved());
        QCOMPARE(given.count(), 1);
        QCOMPARE(given.first().first().toString(), id.toString());
    }

    // Closing stops the board's own requests only once its writes have answered.
    void closeWaitsForWrites()
    {
        QVERIFY(f.open());
        f.standIn().script(QJsonObject { { "method", "POST" }, { "pathPrefix", f.boardPath() + "/items" }, { "delayMs", 300 }, { "action", "pass" } });
        QSignalSpy created(f.persistence.get(), &PersistenceAPI::itemCreated);
        QSignalSpy failed(f.persistence.get(), &PersistenceAPI::createItemError);
        f.draw(1);
        f.manager->closeCanvas(f.workspace);
        QVERIFY(created.wait(10000));
        QCOMPARE(failed.count(), 0);
        QCOMPARE(f.stored().size(), 1);
    }
};

TESSARY_TEST_MAIN(TestCanvasManager, QGuiApplication)
#include "tst_canvasmanager.moc"
