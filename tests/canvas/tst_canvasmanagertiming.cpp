// The canvas manager against the cloud stand-in when things come at their own time: board answers
// that come late and out of order, other hubs' changes held by a load that stops before its end,
// the writes of a shape let go just before its board is left or deleted by another hub, and a
// creation tried again after its deadline that the service stored all the same (also of a shape
// erased meanwhile), a picture of this hub's own erased while it is being stored, two writes of
// one shape stored in either order, and writes of an item another hub deleted. Each board ends
// showing its own items as the service holds them, each shape stored once.

#include "tests/canvas/CanvasManagerFixture.h"
#include "canvas/ServiceWrites.h"
#include "network/rest/responses/RedoResponse.h"
#include "network/rest/responses/UndoResponse.h"
#include "tests/common/TestEnvironment.h"
#include "tests/whiteboard/PictureServing.h"
#include "whiteboard/api/ApiResults.h"
#include "whiteboard/items/IShape.h"

#include <QFile>
#include <QSet>
#include <QTemporaryDir>

#include <algorithm>

using namespace managertest;

class TestCanvasManagerTiming : public QObject
{
    Q_OBJECT

private:
    ManagerFixture f;

    // Requests of the method (e.g. "PUT") the service is still working on, held ones included
    // (also those whose client has given up waiting).
    int underWay(const QString& method)
    {
        int count = 0;
        const QJsonObject kinds = f.standIn().control("GET", "/concurrency").toObject();
        for (auto it = kinds.constBegin(); it != kinds.constEnd(); ++it)
            if (it.key().startsWith(method + QLatin1Char(' ')))
                count += it.value()["active"].toInt();
        return count;
    }

    void select(int position)
    {
        f.workspaceModel->setActiveBoardNumber(position);
        f.manager->changeToActiveBoard(f.workspaceModel.get());
    }

    // Creations on the open board get a deadline of 500 ms and the service stores each after
    // delayMs all the same; a refused write is tried again after retryDelayMs.
    void creationsAnsweredLate(int delayMs, int retryDelayMs)
    {
        f.persistence->setTimeouts(PlovantPersintenceAPI::defaultUploadTimeoutMs, 500);
        f.manager->setRetryDelay(retryDelayMs);
        f.standIn().script(QJsonObject { { "method", "POST" }, { "pathPrefix", f.boardPath() + "/items" }, { "delayMs", delayMs },
                                         { "action", "pass" } });
    }

private slots:
    void initTestCase()
    {
        qRegisterMetaType<CanvasItemsMap>("CanvasItemsMap");
        QVERIFY(f.start());
    }
    void init() { f.reset(); }
    void cleanup() { f.finish(); }

    void answersGoToTheirBoard_data()
    {
        QTest::addColumn<bool>("back"); // back to the first board before its late answer
        QTest::newRow("switched while the first board's answer is late") << false;
        QTest::newRow("switched away and back while it is late") << true;
    }

    // The first board's answer comes 1.5 s late, after the second board's: each answer goes to
    // the board it answers, and one for a board no longer shown, or asked for again since, is
    // dropped. The second board's undo/redo status stays its own.
    void answersGoToTheirBoard()
    {
        QFETCH(bool, back);
        f.storeOn(f.board, 3, 1);
        const QString second = f.addBoard();
        f.storeOn(second, 2, 11, 40);
        // The second board's undo/redo status differs from the first's.
        QJsonArray items;
        for (const ServiceRecord& record : f.recordsOf(second))
            items.append(QJsonObject { { "uuid", QString::fromUtf8(record.id) },
                                       { "content", QString::fromUtf8(QJsonDocument(record.content).toJson(QJsonDocument::Compact)) },
                                       { "creationTs", record.creationTs },
                                       { "lastModificationTs", record.creationTs } });
        const QString secondPath = "/sec/hub/workspaces/" + f.workspace + "/boards/" + second;
        f.standIn().script(answerRule("GET", qPrintable(secondPath), 200,
                                      QJsonObject { { "uuid", second }, { "title", "Second" }, { "description", "" },
                                                    { "creationTs", 1 }, { "lastModificationTs", 1 }, { "pageOrder", 1 },
                                                    { "thumbnailInfo", QJsonValue() }, { "connectedHubs", QJsonArray() },
                                                    { "items", items },
                                                    { "undoRedoStatus", QJsonObject { { "undoEnabled", false }, { "redoEnabled", true } } } }));
        f.standIn().script(QJsonObject { { "method", "GET" }, { "path", f.boardPath() }, { "delayMs", 1500 }, { "action", "pass" } });

        QSignalSpy answers(f.persistence.get(), &PersistenceAPI::loadingCanvasItemsRetrieved);
        select(1);
        QVERIFY(f.standIn().waitForRequests(1));
        select(2);
        int asked = 2;
        if (back) {
            QVERIFY(answers.wait(10000));
            QVERIFY(f.standIn().waitForRequests(2));
            select(1);
            ++asked;
        }
        QTRY_COMPARE_WITH_TIMEOUT(answers.count(), asked, 15000);
        QTRY_VERIFY_WITH_TIMEOUT(!f.manager->isLoadingBoard() && !f.whiteboard()->isLoading(), 10000);
        f.checkShowsItsRecord(back ? f.board : second);
        if (!back) {
            QVERIFY(!f.whiteboard()->undoEnabled());
            QVERIFY(f.whiteboard()->redoEnabled());
        }
    }

    void heldChangesEndWithTheirLoad_data()
    {
        QTest::addColumn<QString>("end"); // how the load stops
        QTest::newRow("switch") << "switch";
        QTest::newRow("close") << "close";
        QTest::newRow("lost service connection") << "lost";
    }

    // Another hub's update (to x = 300) and deletion of the first board's items come while that
    // board loads, and the load stops before its end: nothing of them shows on the board opened
    // next, nor on the first board opened again (the service holds its items at x = 10).
    void heldChangesEndWithTheirLoad()
    {
        QFETCH(QString, end);
        f.storeOn(f.board, 3, 1, 10);
        const QString second = f.addBoard();
        f.storeOn(second, 2, 11, 40);
        const QList<ServiceRecord> first = f.recordsOf(f.board);
        QCOMPARE(first.size(), 3);
        bool held = false;
        QMetaObject::Connection during = connect(f.manager.get(), &CanvasManager::boardLoaded, this, [&] {
            disconnect(during);
            QVERIFY(f.manager->isLoadingBoard());
            QJsonObject moved = rectangleJson(1, 300);
            f.manager->onPersistenceItemUpdated(f.workspace, QString::fromUtf8(first.at(0).id), 1, first.at(0).creationTs + 1,
                                                CanvasItem::contentText(f.workspace, f.board, moved), "Lab");
            f.manager->onPersistenceItemDeleted(f.workspace, { QString::fromUtf8(first.at(1).id) }, "Lab");
            held = true;
            if (end == "switch")
                select(2);
            else if (end == "close")
                f.manager->closeCanvas(f.workspace);
            else
                f.manager->onServiceConnectionError();
        });
        QSignalSpy finished(f.manager.get(), &CanvasManager::progressBarFinished);
        select(1);
        // Should the load not start: whether the board was asked for, and where the manager stands.
        const auto loadState = [&] {
            int asked = 0;
            for (const RecordedRequest& request : f.standIn().requests())
                asked += request.method == "GET" && request.path.endsWith(f.board.toUtf8());
            return QStringLiteral("the load did not start: the board asked for %1 times, %2 whiteboard, loading %3")
                .arg(asked)
                .arg(f.whiteboard() ? "a" : "no")
                .arg(f.manager->isLoadingBoard());
        };
        QTRY_VERIFY2_WITH_TIMEOUT(held, qPrintable(loadState()), 10000);
        if (end == "switch") {
            QVERIFY(finished.count() > 0 || finished.wait(10000));
            f.checkShowsItsRecord(second);
        } else {
            QVERIFY(!f.manager->whiteboard());
            QVERIFY(f.open());
            f.checkShowsItsRecord(f.board);
        }
        QVERIFY(f.standIn().waitForMarker());
        QCOMPARE(f.itemRequests("POST") + f.itemRequests("PUT") + f.itemRequests("DELETE"), 0);
    }

    void createdAgainAfterItsDeadline_data()
    {
        QTest::addColumn<int>("retryDelay");
        QTest::addColumn<bool>("retryFirst"); // the retry is stored before the late first creation
        QTest::newRow("retried after the late creation was stored") << 3000 << false;
        QTest::newRow("retried before the late creation was stored") << 50 << true;
    }

    // The creation's deadline is 500 ms and the service stores it after 1.5 s: the retry becomes
    // nothing once the shape has its id, and a second record that the retry made all the same
    // is deleted. The service ends holding the shape once, under the id the shape shows.
    void createdAgainAfterItsDeadline()
    {
        QFETCH(int, retryDelay);
        QFETCH(bool, retryFirst);
        QVERIFY(f.open());
        creationsAnsweredLate(1500, retryDelay);
        QSignalSpy failed(f.persistence.get(), &PersistenceAPI::createItemError);
        const QUuid id = f.draw(1);
        QVERIFY(failed.wait(10000));
        // What the hub server announces of the board's records, in the order stored.
        const int expected = retryFirst ? 2 : 1;
        QTRY_COMPARE_WITH_TIMEOUT(f.recordsOfShape(f.board, shapeId(1)).size(), expected, 15000);
        for (const ServiceRecord& record : f.recordsOfShape(f.board, shapeId(1)))
            f.manager->onPersistenceItemCreated(f.workspace, QString::fromUtf8(record.id), record.creationTs,
                                                CanvasItem::contentText(f.workspace, f.board, record.content), f.workspace);
        QTRY_VERIFY_WITH_TIMEOUT(!f.manager->unsaved() && f.manager->retryCount() == 0, 15000);
        // The later record's deletion is sent when the hub learns of it, and may still be on its
        // way: the service is waited for, then checked once more after everything sent before.
        QTRY_COMPARE_WITH_TIMEOUT(f.recordsOfShape(f.board, shapeId(1)).size(), 1, 15000);
        QVERIFY(f.standIn().waitForMarker());
        const QList<ServiceRecord> records = f.recordsOfShape(f.board, shapeId(1));
        QCOMPARE(records.size(), 1);
        QCOMPARE(f.whiteboard()->getShape(id)->externalId(), records.first().id);
        f.checkShowsItsRecord(f.board);
    }

    void creationHeardStoredIsNotTriedAgain_data()
    {
        QTest::addColumn<bool>("left"); // the board is left at once, else it stays shown
        QTest::newRow("board left") << true;
        QTest::newRow("board shown") << false;
    }

    // A shape is drawn (and its board left at once, or not); its creation passes its deadline of
    // 500 ms and waits to be tried again (after 3 s), and the service stores it after 1.5 s all
    // the same. The hub hears of that record, then another hub erases it: the creation is not
    // tried again (it would bring the erased shape back), and the service ends holding no record
    // of it.
    void creationHeardStoredIsNotTriedAgain()
    {
        QFETCH(bool, left);
        const QString second = f.addBoard();
        QVERIFY(f.open());
        creationsAnsweredLate(1500, 3000);
        QSignalSpy failed(f.persistence.get(), &PersistenceAPI::createItemError);
        f.draw(1);
        if (left)
            select(2);
        QVERIFY(failed.wait(10000));
        QTRY_COMPARE_WITH_TIMEOUT(f.recordsOfShape(f.board, shapeId(1)).size(), 1, 10000);
        const ServiceRecord stored = f.recordsOfShape(f.board, shapeId(1)).first();
        f.manager->onPersistenceItemCreated(f.workspace, QString::fromUtf8(stored.id), stored.creationTs,
                                            CanvasItem::contentText(f.workspace, f.board, stored.content), "Lab");
        QVERIFY(answerOf(f.rest.api().deleteItem(f.workspace, f.board, QString::fromUtf8(stored.id))).arguments.value(0).toBool());
        f.manager->onPersistenceItemDeleted(f.workspace, { QString::fromUtf8(stored.id) }, "Lab");
        QTRY_VERIFY_WITH_TIMEOUT(!f.manager->unsaved() && f.manager->retryCount() == 0, 15000);
        QTest::qWait(3500);
        QVERIFY(f.standIn().waitForMarker());
        QCOMPARE(f.recordsOfShape(f.board, shapeId(1)).size(), 0);
        QCOMPARE(f.manager->getActiveBoardId(), left ? second : f.board);
    }

    void erasedWhileItsCreationIsLate_data()
    {
        QTest::addColumn<QString>("heard"); // how the hub learns of the record stored late
        QTest::newRow("announced on the open board") << "open";
        QTest::newRow("announced while another board is shown") << "other";
        QTest::newRow("read with the board's next load") << "load";
    }

    // The shape is erased while its creation is unanswered; the creation's deadline is 500 ms and
    // the service stores it after 1.3 s all the same. Once the hub learns of that record it deletes
    // it: the service ends holding no record of the shape, and no board shown meanwhile, nor the
    // board opened again, shows it.
    void erasedWhileItsCreationIsLate()
    {
        QFETCH(QString, heard);
        const QString second = f.addBoard();
        QVERIFY(f.open());
        creationsAnsweredLate(1300, 50);
        QSignalSpy failed(f.persistence.get(), &PersistenceAPI::createItemError);
        const QUuid id = f.draw(1);
        f.whiteboard()->deleteItemByUuid(id, true);
        QVERIFY(!f.whiteboard()->getShape(id));
        QVERIFY(failed.wait(10000));
        QTRY_COMPARE_WITH_TIMEOUT(f.recordsOfShape(f.board, shapeId(1)).size(), 1, 15000);
        const ServiceRecord late = f.recordsOfShape(f.board, shapeId(1)).first();

        QSignalSpy finished(f.manager.get(), &CanvasManager::progressBarFinished);
        if (heard == "other") {
            select(2);
            QVERIFY(finished.count() > 0 || finished.wait(10000));
        }
        if (heard == "load") {
            select(1);
            QVERIFY(finished.count() > 0 || finished.wait(10000));
        } else {
            f.manager->onPersistenceItemCreated(f.workspace, QString::fromUtf8(late.id), late.creationTs,
                                                CanvasItem::contentText(f.workspace, f.board, late.content), f.workspace);
        }
        QVERIFY(!f.whiteboard()->getShape(id));
        QTRY_COMPARE_WITH_TIMEOUT(f.recordsOfShape(f.board, shapeId(1)).size(), 0, 15000);
        QVERIFY(f.standIn().waitForMarker());
        QCOMPARE(f.itemRequests("POST"), 1);
        QCOMPARE(f.itemRequests("DELETE"), 1);

        // The board read again, as any hub reads it.
        finished.clear();
        select(1);
        QVERIFY(finished.count() > 0 || finished.wait(10000));
        QVERIFY(!f.whiteboard()->getShape(id));
        f.checkShowsItsRecord(f.board);
        QCOMPARE(f.recordsOfShape(f.board, shapeId(1)).size(), 0);
    }

    void ownPictureErased_data()
    {
        QTest::addColumn<QString>("when"); // when the user erases the picture
        QTest::newRow("after its creation was answered") << "answered";
        QTest::newRow("after its record was announced, before the answer") << "announced";
        QTest::newRow("before its creation was answered") << "unanswered";
        QTest::newRow("before its creation, which is stored after its deadline") << "late";
    }

    // The user adds a picture from a file on this hub and erases it, however the erasing meets the
    // creation's answer (and its announcement). The service ends holding no record of the picture,
    // its upload holds nothing any more, and the board read again does not show it.
    void ownPictureErased()
    {
        QFETCH(QString, when);
        QVERIFY(f.open());
        // The screen shows the board in a window of this size: pictures are fitted to it.
        f.whiteboard()->setVisibleAreaSize(QSizeF(1920, 1080));
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QString file = folder.filePath(QStringLiteral("own.png"));
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(PictureServing::pngOf(QSize(64, 48), Qt::darkMagenta));
        out.close();
        if (when == "late") {
            f.persistence->setTimeouts(PlovantPersintenceAPI::defaultUploadTimeoutMs, 500);
            f.manager->setRetryDelay(50);
        }
        if (when == "announced")
            f.standIn().script(QJsonObject { { "method", "POST" }, { "pathPrefix", f.boardPath() + "/items" },
                                             { "answerDelayMs", 1500 }, { "action", "pass" } });
        else if (when != "answered")
            f.standIn().script(QJsonObject { { "method", "POST" }, { "pathPrefix", f.boardPath() + "/items" },
                                             { "delayMs", when == "late" ? 1300 : 1500 }, { "action", "pass" } });
        QSignalSpy made(f.whiteboard()->engine(), &MoxelAPIImpl::shapeCreated);
        QSignalSpy stored(f.persistence.get(), &PersistenceAPI::itemCreated);
        QSignalSpy failed(f.persistence.get(), &PersistenceAPI::createItemError);
        f.whiteboard()->addImage(QUrl::fromLocalFile(file));
        QVERIFY(made.count() > 0 || made.wait(10000));
        ShapeModel* model = qvariant_cast<AddShapeResult>(made.first().at(0)).model;
        QVERIFY(model && model->type() == MoxelTypes::Image);
        const QUuid id = model->uuid();
        const QByteArray shape = model->id();

        if (when == "answered") {
            QVERIFY(stored.wait(10000));
            QVERIFY(!f.whiteboard()->getShape(id)->externalId().isEmpty());
        }
        if (when == "announced") {
            // The hub server announces the record while the creation's answer is still on its way
            // (the service stored it at once and answers after the erasing).
            QTRY_COMPARE_WITH_TIMEOUT(f.recordsOfShape(f.board, shape).size(), 1, 10000);
            const ServiceRecord announced = f.recordsOfShape(f.board, shape).first();
            f.manager->onPersistenceItemCreated(f.workspace, QString::fromUtf8(announced.id), announced.creationTs,
                                                CanvasItem::contentText(f.workspace, f.board, announced.content), f.workspace);
            QCOMPARE(f.whiteboard()->getShape(id)->externalId(), announced.id);
        }
        f.whiteboard()->deleteItemByUuid(id, true);

        if (when == "late") {
            QVERIFY(failed.wait(10000));
            QTRY_COMPARE_WITH_TIMEOUT(f.recordsOfShape(f.board, shape).size(), 1, 15000);
            const ServiceRecord late = f.recordsOfShape(f.board, shape).first();
            f.manager->onPersistenceItemCreated(f.workspace, QString::fromUtf8(late.id), late.creationTs,
                                                CanvasItem::contentText(f.workspace, f.board, late.content), f.workspace);
        } else if (stored.isEmpty()) {
            QVERIFY(stored.wait(10000));
        }
        QTRY_VERIFY_WITH_TIMEOUT(!f.manager->unsaved() && f.manager->retryCount() == 0, 15000);
        QVERIFY(f.standIn().waitForMarker());
        QCOMPARE(f.recordsOfShape(f.board, shape).size(), 0);
        QCOMPARE(f.itemRequests("POST"), 1);
        QCOMPARE(f.itemRequests("DELETE"), 1);
        QVERIFY(!f.whiteboard()->actionInProgress());

        // The board read again, as any hub reads it.
        QVERIFY(f.open());
        QVERIFY(!f.whiteboard()->getShape(id));
        f.checkShowsItsRecord(f.board);
    }

    void letGoThenLeft_data()
    {
        QTest::addColumn<QString>("leave"); // how the board is left right after the release
        QTest::addColumn<int>("graceMs");   // how long the closed board's writes may hold its requests
        QTest::addColumn<bool>("twice");    // let go once before, that write answered after the leave
        QTest::newRow("switched to another board") << "switch" << ServiceWrites::defaultCloseGraceMs << false;
        QTest::newRow("closed, another board opened") << "close" << ServiceWrites::defaultCloseGraceMs << false;
        QTest::newRow("closed, the write outlasting the grace time") << "close" << 300 << false;
        QTest::newRow("closed, nothing opened past the grace time") << "closed" << 300 << false;
        QTest::newRow("let go twice, switched, the last write failing")
            << "switch" << ServiceWrites::defaultCloseGraceMs << true;
        QTest::newRow("let go twice, closed, the last write failing")
            << "close" << ServiceWrites::defaultCloseGraceMs << true;
    }

    // A shape let go where the move tool's release stores it, and the board left at once while the
    // service holds that write for 1.5 s (or, let go twice, answers the first write after the leave
    // and fails the last one): the service ends with the shape where it was let go last.
    void letGoThenLeft()
    {
        QFETCH(QString, leave);
        QFETCH(int, graceMs);
        QFETCH(bool, twice);
        f.storeOn(f.board, 1, 1, 10);
        const QString second = f.addBoard();
        QVERIFY(f.open());
        f.manager->setCloseGrace(graceMs);
        const QString items = f.boardPath() + "/items/";
        const QUuid id(QString::fromUtf8(shapeId(1)));
        if (twice) {
            f.standIn().script(QJsonObject { { "method", "PUT" }, { "pathPrefix", items }, { "delayMs", 300 }, { "action", "pass" } });
            f.standIn().script(QJsonObject { { "method", "PUT" }, { "pathPrefix", items }, { "delayMs", 800 }, { "status", 500 },
                                             { "json", QJsonObject() } });
            f.move(id, 200);
        } else {
            f.standIn().script(QJsonObject { { "method", "PUT" }, { "pathPrefix", items }, { "delayMs", 1500 }, { "action", "pass" } });
        }
        f.move(id, 321);
        QVERIFY(f.standIn().waitForRequests(twice ? 2 : 1));
        QSignalSpy finished(f.manager.get(), &CanvasManager::progressBarFinished);
        if (leave != "switch")
            f.manager->closeCanvas(f.workspace);
        if (leave != "closed") {
            select(2);
            QVERIFY(finished.count() > 0 || finished.wait(10000));
            QCOMPARE(f.manager->getActiveBoardId(), second);
        }
        // The write goes through (again, when it was given up at the grace time), and every one
        // that reached the service is done, the held one included.
        QTRY_COMPARE_WITH_TIMEOUT(f.recordsOfShape(f.board, shapeId(1)).value(0).content.value("position")["x"].toDouble(), 321.0,
                                  15000);
        QTRY_VERIFY_WITH_TIMEOUT(!f.manager->unsaved() && f.manager->retryCount() == 0, 15000);
        QVERIFY(f.standIn().waitForMarker());
        QTRY_COMPARE_WITH_TIMEOUT(underWay("PUT"), 0, 15000);
        QVERIFY(f.itemRequests("PUT") >= 1);
        const QList<ServiceRecord> records = f.recordsOfShape(f.board, shapeId(1));
        QCOMPARE(records.size(), 1);
        QCOMPARE(records.first().content.value("position")["x"].toDouble(), 321.0);
        QCOMPARE(f.itemRequests("POST") + f.itemRequests("DELETE"), 0);
    }

    void deletionWinsOverAMove_data()
    {
        QTest::addColumn<QString>("move"); // how the other hub's move of the picture meets the deletion
        QTest::newRow("its update held until after the deletion") << "held";
        QTest::newRow("its update refused, tried again after the deletion") << "retried";
        QTest::newRow("its update stored first, heard here after the deletion") << "first";
    }

    // A stored picture shown by two hubs: hub B lets it go elsewhere while hub A deletes it. The
    // deletion wins: the service ends holding no record of the picture, neither hub shows it, and
    // hub B has nothing left to write.
    void deletionWinsOverAMove()
    {
        QFETCH(QString, move);
        const QString path = QStringLiteral("/pictures/deleted-while-moved.png");
        PictureServing::servePicture(f.standIn(), path, PictureServing::pngOf(QSize(64, 48), Qt::darkCyan));
        const QUuid id(QString::fromUtf8(shapeId(930)));
        QJsonObject picture { { "uuid", QString::fromUtf8(shapeId(930)) },
                              { "type", 8 },
                              { "url", f.standIn().baseUrl() + path },
                              { "position", QJsonObject { { "x", 10 }, { "y", 20 } } },
                              { "size", QJsonObject { { "width", 64 }, { "height", 48 } } } };
        answerOf(f.rest.api().addItem(f.workspace, f.board, CanvasItem::contentText(f.workspace, f.board, picture)));
        QCOMPARE(f.recordsOfShape(f.board, shapeId(930)).size(), 1);
        const ServiceRecord stored = f.recordsOfShape(f.board, shapeId(930)).first();
        f.standIn().clearRequests();
        QVERIFY(f.open());
        const std::unique_ptr<OtherHub> b = f.openOtherHub();
        QVERIFY(b);
        QTRY_VERIFY_WITH_TIMEOUT(f.whiteboard()->getShape(id) && b->manager->whiteboard()->getShape(id), 10000);

        if (move == "held")
            f.standIn().script(QJsonObject { { "method", "PUT" }, { "pathPrefix", f.boardPath() + "/items/" }, { "delayMs", 1500 },
                                             { "action", "pass" } });
        if (move == "retried") {
            f.standIn().script(QJsonObject { { "method", "PUT" }, { "pathPrefix", f.boardPath() + "/items/" }, { "status", 500 },
                                             { "json", QJsonObject() } });
            b->manager->setRetryDelay(1000);
        }
        QSignalSpy updated(b->persistence.get(), &PersistenceAPI::itemUpdated);
        QSignalSpy refused(b->persistence.get(), &PersistenceAPI::updateItemError);
        // Hub B lets the picture go at x = 400, as the move tool's release stores it.
        b->manager->whiteboard()->getShapeModel(id)->setPosition(QPointF(400, 20));
        b->manager->whiteboard()->engine()->reportShapeTransformed(id, ShapeTransform(QPointF(400, 20), 0, 1), true);
        if (move == "first")
            QVERIFY(updated.wait(10000));
        if (move == "retried")
            QVERIFY(refused.wait(10000));

        // Hub A deletes it.
        QSignalSpy deleted(f.persistence.get(), &PersistenceAPI::itemDeleted);
        f.whiteboard()->deleteItemByUuid(id, true);
        QVERIFY(deleted.wait(10000));
        if (move == "first") {
            // B's update was stored before the deletion; its announcement reaches A only now.
            picture["position"] = QJsonObject { { "x", 400 }, { "y", 20 } };
            f.manager->onPersistenceItemUpdated(f.workspace, QString::fromUtf8(stored.id), stored.creationTs,
                                                stored.creationTs + 1, CanvasItem::contentText(f.workspace, f.board, picture), "B");
        }
        // The deletion, announced to both hubs.
        for (CanvasManager* hub : { f.manager.get(), b->manager.get() })
            hub->onPersistenceItemDeleted(f.workspace, { QString::fromUtf8(stored.id) }, "A");

        // B's write is answered (the held one included), and B has nothing left to write.
        QVERIFY(f.standIn().waitForMarker());
        QTRY_COMPARE_WITH_TIMEOUT(underWay("PUT"), 0, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(!b->manager->unsaved() && b->manager->retryCount() == 0, 20000);
        QVERIFY(f.standIn().waitForMarker());
        QCOMPARE(f.recordsOfShape(f.board, shapeId(930)).size(), 0);
        QCOMPARE(f.itemRequests("POST"), 0);
        QVERIFY(!f.whiteboard()->getShape(id));
        QVERIFY(!b->manager->whiteboard()->getShape(id));
        // Each hub reads the board again: neither shows it.
        QVERIFY(f.open());
        f.checkShowsItsRecord(f.board);
        QVERIFY(!f.whiteboard()->getShape(id));
        b->manager->setPersistence(nullptr);
    }

    // The creation's deadline is 500 ms and the service stores it after 1.5 s, before its retry
    // is due. The shape takes that record's id from the announcement, and the user erases it: the
    // retry, still waiting, is not sent (it would store the erased shape again); the service ends
    // without the shape.
    void erasedWhileItsCreationWaitsToBeTriedAgain()
    {
        QVERIFY(f.open());
        creationsAnsweredLate(1500, 3000);
        QSignalSpy failed(f.persistence.get(), &PersistenceAPI::createItemError);
        const QUuid id = f.draw(1);
        QVERIFY(failed.wait(10000));
        QCOMPARE(f.manager->retryCount(), 1);
        QTRY_COMPARE_WITH_TIMEOUT(f.recordsOfShape(f.board, shapeId(1)).size(), 1, 15000);
        const ServiceRecord stored = f.recordsOfShape(f.board, shapeId(1)).first();
        f.manager->onPersistenceItemCreated(f.workspace, QString::fromUtf8(stored.id), stored.creationTs,
                                            CanvasItem::contentText(f.workspace, f.board, stored.content), f.workspace);
        QCOMPARE(f.whiteboard()->getShape(id)->externalId(), stored.id);
        f.standIn().clearRequests();
        QSignalSpy deleted(f.persistence.get(), &PersistenceAPI::itemDeleted);
        f.whiteboard()->deleteItemByUuid(id, true);
        QVERIFY(deleted.wait(10000));
        // Nothing waits to be stored once the retry is settled, sent or not.
        QTRY_VERIFY_WITH_TIMEOUT(!f.manager->unsaved() && f.manager->retryCount() == 0, 15000);
        QVERIFY(f.standIn().waitForMarker());
        QCOMPARE(f.itemRequests("POST"), 0);
        QCOMPARE(f.itemRequests("DELETE"), 1);
        QCOMPARE(f.recordsOfShape(f.board, shapeId(1)).size(), 0);
        QVERIFY(!f.whiteboard()->getShape(id));
    }

    void erasedElsewhereWhileItsCreationIsLate_data()
    {
        QTest::addColumn<bool>("onItsWay"); // erased before the creation's deadline, else after it
        QTest::newRow("creation on its way") << true;
        QTest::newRow("creation waiting to be tried again") << false;
    }

    // Another hub erases a shape drawn here (its live command) while its creation is on its way,
    // or waits to be tried again after its deadline of 500 ms; the service stores the creation
    // after 1.5 s all the same. That hub deletes the record it learns of (here: the first one
    // stored), not one made after it, so the creation is not sent again: the service ends holding
    // no record of the shape, and the board shows nothing of it.
    void erasedElsewhereWhileItsCreationIsLate()
    {
        QFETCH(bool, onItsWay);
        QVERIFY(f.open());
        creationsAnsweredLate(1500, onItsWay ? 50 : 3000);
        QSignalSpy failed(f.persistence.get(), &PersistenceAPI::createItemError);
        const QUuid id = f.draw(1);
        if (!onItsWay) {
            QVERIFY(failed.wait(10000));
            QCOMPARE(f.manager->retryCount(), 1);
        }
        f.whiteboard()->applyDelete(id, false);
        if (onItsWay)
            QVERIFY(failed.wait(10000));
        QTRY_COMPARE_WITH_TIMEOUT(f.recordsOfShape(f.board, shapeId(1)).size(), 1, 15000);
        const ServiceRecord stored = f.recordsOfShape(f.board, shapeId(1)).first();
        // This hub hears of neither the record nor its deletion (they come while it is between two
        // boards, say): only the live erasure tells it.
        QVERIFY(answerOf(f.rest.api().deleteItem(f.workspace, f.board, QString::fromUtf8(stored.id))).arguments.value(0).toBool());
        QTRY_VERIFY_WITH_TIMEOUT(!f.manager->unsaved() && f.manager->retryCount() == 0, 15000);
        // Past the time a retry would have been sent and stored.
        QTest::qWait(5000);
        QVERIFY(f.standIn().waitForMarker());
        QCOMPARE(f.itemRequests("POST"), 1);
        QCOMPARE(f.recordsOfShape(f.board, shapeId(1)).size(), 0);
        QCOMPARE(f.manager->pendingDeletionCount(), 0);
        QVERIFY(!f.whiteboard()->getShape(id));
        f.checkShowsItsRecord(f.board);
    }

    void erasedShapeStoredAgainByItsHub_data()
    {
        QTest::addColumn<QString>("heard"); // how the hub learns of the record stored after the erasure
        QTest::newRow("announced on the open board") << "open";
        QTest::newRow("announced while another board is shown") << "other";
        QTest::newRow("read with the board's next load") << "load";
    }

    // The user erases another hub's shape, stored as record A. That hub's creation of it, sent
    // again after its deadline, is stored after the erasure as record B. This hub deletes B as
    // soon as it learns of it: the service ends holding no record of the shape, and the board does
    // not show it. An undo at the service then brings back the record deleted last, which stands.
    void erasedShapeStoredAgainByItsHub()
    {
        QFETCH(QString, heard);
        const QString second = f.addBoard();
        f.storeOn(f.board, 1, 1);
        const ServiceRecord first = f.recordsOfShape(f.board, shapeId(1)).value(0);
        QVERIFY(f.open());
        const QUuid id(QString::fromUtf8(shapeId(1)));
        QVERIFY(f.whiteboard()->getShape(id));
        QSignalSpy deleted(f.persistence.get(), &PersistenceAPI::itemDeleted);
        f.whiteboard()->deleteItemByUuid(id, true);
        QVERIFY(deleted.wait(10000));
        QVERIFY(f.recordsOfShape(f.board, shapeId(1)).isEmpty());
        f.manager->onPersistenceItemDeleted(f.workspace, { QString::fromUtf8(first.id) }, "Lab");

        QSignalSpy finished(f.manager.get(), &CanvasManager::progressBarFinished);
        if (heard == "other") {
            select(2);
            QVERIFY(finished.count() > 0 || finished.wait(10000));
        }
        f.storeOn(f.board, 1, 1);
        const ServiceRecord again = f.recordsOfShape(f.board, shapeId(1)).value(0);
        QVERIFY(!again.id.isEmpty() && again.id != first.id);
        finished.clear();
        if (heard == "load") {
            select(1);
            QVERIFY(finished.count() > 0 || finished.wait(10000));
        } else {
            f.manager->onPersistenceItemCreated(f.workspace, QString::fromUtf8(again.id), again.creationTs,
                                                CanvasItem::contentText(f.workspace, f.board, again.content), "Lab");
        }
        QTRY_COMPARE_WITH_TIMEOUT(f.recordsOfShape(f.board, shapeId(1)).size(), 0, 10000);
        f.manager->onPersistenceItemDeleted(f.workspace, { QString::fromUtf8(again.id) }, "Lab");
        finished.clear();
        select(1);
        QVERIFY(finished.count() > 0 || finished.wait(10000));
        QVERIFY(!f.whiteboard()->getShape(id));
        f.checkShowsItsRecord(f.board);

        // Undone, the record deleted last comes back, and is shown as it stands.
        QSignalSpy undone(f.rest.api().undo(f.workspace, f.board.toUtf8()), &Plovant::UndoResponse::undoActionPerformed);
        QVERIFY(undone.wait(10000));
        const QList<ServiceRecord> restored = f.recordsOfShape(f.board, shapeId(1));
        QCOMPARE(restored.size(), 1);
        f.manager->onPersistenceItemCreated(f.workspace, QString::fromUtf8(restored.first().id), restored.first().creationTs,
                                            CanvasItem::contentText(f.workspace, f.board, restored.first().content), "Lab");
        QVERIFY(f.standIn().waitForMarker());
        QCOMPARE(f.recordsOfShape(f.board, shapeId(1)).size(), 1);
        QVERIFY(f.whiteboard()->getShape(id));
        f.checkShowsItsRecord(f.board);
    }

    void ownWritesStoredInTheirOrder_data()
    {
        QTest::addColumn<int>("firstMs"); // how long the service takes with the first write
        QTest::addColumn<int>("secondMs");
        QTest::newRow("the first slower") << 900 << 600;
        QTest::newRow("the second slower") << 300 << 900;
    }

    // The user moves a shape twice before the first move's write is answered. The second write
    // waits for the first's answer, so the service stores them in the order made (sent at once, a
    // slower first write would be stored last, over the user's last move). Each write stored is
    // announced before the next answer: the first one's announcement never takes the user's last
    // move back, and the service and the hub end with it.
    void ownWritesStoredInTheirOrder()
    {
        QFETCH(int, firstMs);
        QFETCH(int, secondMs);
        const QByteArray record = f.store(1).value(shapeId(1));
        QVERIFY(f.open());
        const QUuid id(QString::fromUtf8(shapeId(1)));
        QVERIFY(f.whiteboard()->getShape(id));
        const QString items = f.boardPath() + "/items/";
        for (int delayMs : { firstMs, secondMs })
            f.standIn().script(QJsonObject { { "method", "PUT" }, { "pathPrefix", items }, { "delayMs", delayMs }, { "action", "pass" } });
        QSignalSpy updated(f.persistence.get(), &PersistenceAPI::itemUpdated);
        f.move(id, 300);
        QTest::qWait(50);
        f.move(id, 500);

        const auto storedVersions = [&] {
            QList<QPair<qint64, double>> stored; // version, x
            const QJsonArray history = f.standIn().control("GET", "/history").toObject().value(QString::fromUtf8(record)).toArray();
            for (const QJsonValue& step : history)
                if (step["change"].toString() == "updated")
                    stored.append({ qint64(step["lastModificationTs"].toDouble()), step["position"]["x"].toDouble() });
            return stored;
        };
        for (int answered = 1; answered <= 2; ++answered) {
            QTRY_COMPARE_WITH_TIMEOUT(updated.size(), answered, 10000);
            const QList<QPair<qint64, double>> stored = storedVersions();
            QCOMPARE(stored.size(), answered);
            QCOMPARE(stored.last().second, answered == 1 ? 300.0 : 500.0);
            f.manager->onPersistenceItemUpdated(f.workspace, QString::fromUtf8(record), 1, stored.last().first,
                                                CanvasItem::contentText(f.workspace, f.board, rectangleJson(1, stored.last().second)),
                                                "A");
            QCOMPARE(f.whiteboard()->getShapeModel(id)->position().x(), 500.0);
        }
        QCOMPARE(f.stored().value(shapeId(1)).second.value("position")["x"].toDouble(), 500.0);
        QCOMPARE(f.whiteboard()->getShapeModel(id)->position().x(), 500.0);
    }

    // Another hub deleted a stored shape and its announcement never came here; the user moves the
    // shape. The update finds no record: it is not tried again, nothing waits to be stored, and
    // the shape goes as its record did.
    void movedAfterItsRecordWentUnheard()
    {
        const QByteArray record = f.store(1).value(shapeId(1));
        QVERIFY(f.open());
        const QUuid id(QString::fromUtf8(shapeId(1)));
        QVERIFY(f.whiteboard()->getShape(id));
        answerOf(f.rest.api().deleteItem(f.workspace, f.board, QString::fromUtf8(record)));
        f.standIn().clearRequests();
        f.manager->setRetryDelay(100);
        f.move(id, 300);
        QTRY_VERIFY_WITH_TIMEOUT(f.itemRequests("PUT") >= 1, 10000);
        // Long enough for several retries a tenth of a second apart.
        QTest::qWait(1000);
        QCOMPARE(f.manager->retryCount(), 0);
        QVERIFY(!f.manager->unsaved());
        QCOMPARE(f.itemRequests("PUT"), 1);
        QCOMPARE(f.itemRequests("POST"), 0);
        QVERIFY(!f.whiteboard()->getShape(id));
    }

    // The service holds a shape twice (a creation stored after its deadline, and again by its
    // retry). The hub opens the board, whose answer is late, and hears meanwhile of the later
    // record. Once the answer is in, the shape shows the record stored first, as every other hub
    // and every load shows it, and the later record's deletion (its maker settles the two)
    // leaves it on the board.
    void recordStoredFirstWinsOverAnAnnouncement()
    {
        const QString content = CanvasItem::contentText(f.workspace, f.board, rectangleJson(1));
        answerOf(f.rest.api().addItem(f.workspace, f.board, content));
        QTest::qWait(5);
        answerOf(f.rest.api().addItem(f.workspace, f.board, content));
        QList<ServiceRecord> records = f.recordsOfShape(f.board, shapeId(1));
        QCOMPARE(records.size(), 2);
        std::sort(records.begin(), records.end(), [](const ServiceRecord& a, const ServiceRecord& b) {
            return a.creationTs != b.creationTs ? a.creationTs < b.creationTs : a.id < b.id;
        });
        const ServiceRecord first = records.first(), later = records.last();
        f.standIn().clearRequests();
        f.standIn().script(QJsonObject { { "method", "GET" }, { "path", f.boardPath() }, { "delayMs", 1500 }, { "action", "pass" } });
        QSignalSpy finished(f.manager.get(), &CanvasManager::progressBarFinished);
        f.manager->changeToActiveBoard(f.workspaceModel.get());
        QVERIFY(f.whiteboard());
        QVERIFY(f.standIn().waitForRequests(1));
        f.manager->onPersistenceItemCreated(f.workspace, QString::fromUtf8(later.id), later.creationTs,
                                            CanvasItem::contentText(f.workspace, f.board, later.content), "B");
        const QUuid id(QString::fromUtf8(shapeId(1)));
        QVERIFY(f.whiteboard()->getShape(id));
        QCOMPARE(f.whiteboard()->getShape(id)->externalId(), later.id);
        QVERIFY(finished.wait(10000));
        QCOMPARE(f.whiteboard()->getShape(id)->externalId(), first.id);
        f.manager->onPersistenceItemDeleted(f.workspace, { QString::fromUtf8(later.id) }, "B");
        QVERIFY(f.whiteboard()->getShape(id));
        QCOMPARE(f.whiteboard()->getShape(id)->externalId(), first.id);
    }

    // Another hub's shape is undone and redone at the service (the undo stack is the board's,
    // whoever asks) while this hub loads the board again: the undo's deletion waits for the load,
    // the redo brings the same record back, shown at once. The deletion came first and takes
    // nothing that the later creation brought: the shape stays, and a further load shows it too.
    void undoneAndRedoneDuringALoad()
    {
        f.storeOn(f.board, 1, 1, 264);
        const QList<ServiceRecord> before = f.recordsOfShape(f.board, shapeId(1));
        QCOMPARE(before.size(), 1);
        const ServiceRecord record = before.first();
        QVERIFY(f.open());
        const QUuid id(QString::fromUtf8(shapeId(1)));
        QVERIFY(f.whiteboard()->getShape(id));

        f.standIn().script(QJsonObject { { "method", "GET" }, { "path", f.boardPath() }, { "delayMs", 1500 }, { "action", "pass" } });
        QSignalSpy finished(f.manager.get(), &CanvasManager::progressBarFinished);
        f.manager->changeToActiveBoard(f.workspaceModel.get());
        QVERIFY(f.standIn().waitForRequests(1));
        QSignalSpy undone(f.rest.api().undo(f.workspace, f.board.toUtf8()), &Plovant::UndoResponse::undoActionPerformed);
        QVERIFY(undone.wait(10000));
        QVERIFY(f.recordsOfShape(f.board, shapeId(1)).isEmpty());
        f.manager->onPersistenceItemDeleted(f.workspace, { QString::fromUtf8(record.id) }, f.workspace);
        QSignalSpy redone(f.rest.api().redo(f.workspace, f.board.toUtf8()), &Plovant::RedoResponse::redoActionPerformed);
        QVERIFY(redone.wait(10000));
        const QList<ServiceRecord> after = f.recordsOfShape(f.board, shapeId(1));
        QCOMPARE(after.size(), 1);
        QCOMPARE(after.first().id, record.id);
        f.manager->onPersistenceItemCreated(f.workspace, QString::fromUtf8(record.id), after.first().creationTs,
                                            CanvasItem::contentText(f.workspace, f.board, after.first().content), f.workspace);
        QVERIFY(finished.count() > 0 || finished.wait(10000));
        IShape* shown = f.whiteboard()->getShape(id);
        QVERIFY2(shown, "the redone shape is not on the board");
        QVERIFY(shown->isVisible() && !shown->isRemoved());
        f.checkShowsItsRecord(f.board);

        QVERIFY(f.open());
        shown = f.whiteboard()->getShape(id);
        QVERIFY2(shown, "the redone shape is not on the board loaded again");
        QVERIFY(shown->isVisible());
        f.checkShowsItsRecord(f.board);
    }

    void settledRecordComesBack_data()
    {
        QTest::addColumn<QString>("when"); // how the hub stands when the record comes back
        QTest::newRow("announced while no board is shown") << "no board";
        QTest::newRow("missed during a lost connection") << "lost";
    }

    // The shape is stored twice and the later record deleted; an undo at the service brings that
    // record back while the hub shows no board (its announcement comes between two boards) or has
    // lost its connection (the announcement never comes; the hub then opens another board). An
    // undo is under way on the board (something is left to redo): the record is not deleted again,
    // which would take that redo and give the next undo the same step, and the board shows the
    // shape once, under the record stored first. Once the board is changed and nothing is left to
    // redo, the record goes: the service ends holding the shape once.
    void settledRecordComesBack()
    {
        QFETCH(QString, when);
        const QString second = f.addBoard();
        QVERIFY(f.open());
        creationsAnsweredLate(1500, 50);
        QSignalSpy failed(f.persistence.get(), &PersistenceAPI::createItemError);
        f.draw(1);
        QVERIFY(failed.wait(10000));
        QTRY_COMPARE_WITH_TIMEOUT(f.recordsOfShape(f.board, shapeId(1)).size(), 2, 15000);
        const QList<ServiceRecord> both = f.recordsOfShape(f.board, shapeId(1));
        for (const ServiceRecord& record : both)
            f.manager->onPersistenceItemCreated(f.workspace, QString::fromUtf8(record.id), record.creationTs,
                                                CanvasItem::contentText(f.workspace, f.board, record.content), f.workspace);
        QTRY_COMPARE_WITH_TIMEOUT(f.recordsOfShape(f.board, shapeId(1)).size(), 1, 15000);
        const QByteArray kept = f.recordsOfShape(f.board, shapeId(1)).first().id;
        const ServiceRecord later = both.first().id == kept ? both.last() : both.first();
        f.manager->onPersistenceItemDeleted(f.workspace, { QString::fromUtf8(later.id) }, f.workspace);
        QTRY_VERIFY_WITH_TIMEOUT(!f.manager->unsaved() && f.manager->retryCount() == 0, 15000);

        if (when == "no board")
            f.manager->closeCanvas(f.workspace);
        else
            f.manager->onServiceConnectionError();
        QVERIFY(!f.manager->whiteboard());
        // Another hub's undo: the deletion of the later record is the board's last step.
        QSignalSpy undone(f.rest.api().undo(f.workspace, f.board.toUtf8()), &Plovant::UndoResponse::undoActionPerformed);
        QVERIFY(undone.wait(10000));
        QCOMPARE(f.recordsOfShape(f.board, shapeId(1)).size(), 2);
        if (when == "no board") {
            f.manager->onPersistenceItemCreated(f.workspace, QString::fromUtf8(later.id), later.creationTs,
                                                CanvasItem::contentText(f.workspace, f.board, later.content), f.workspace);
        } else {
            QSignalSpy finished(f.manager.get(), &CanvasManager::progressBarFinished);
            select(2);
            QVERIFY(finished.count() > 0 || finished.wait(10000));
            f.checkShowsItsRecord(second);
        }
        // The board again: something is left to redo there.
        f.workspaceModel->setActiveBoardNumber(1);
        QVERIFY(f.open());
        QVERIFY(f.whiteboard()->redoEnabled());
        QVERIFY(f.standIn().waitForMarker());
        QCOMPARE(f.recordsOfShape(f.board, shapeId(1)).size(), 2);
        QCOMPARE(f.whiteboard()->getShapesNumber(), 1);
        QCOMPARE(f.whiteboard()->getShape(QUuid(shapeId(1)))->externalId(), kept);

        // A change of the board: nothing is left to redo, as its hub server's status says.
        QSignalSpy created(f.persistence.get(), &PersistenceAPI::itemCreated);
        f.draw(2);
        QVERIFY(created.wait(10000));
        f.manager->onUndoRedoStatus(f.workspace, true, false);
        QTRY_COMPARE_WITH_TIMEOUT(f.recordsOfShape(f.board, shapeId(1)).size(), 1, 15000);
        QCOMPARE(f.recordsOfShape(f.board, shapeId(1)).first().id, kept);
        QTRY_VERIFY_WITH_TIMEOUT(!f.manager->unsaved() && f.manager->retryCount() == 0, 15000);
        f.checkShowsItsRecord(f.board);
    }
};

TESSARY_TEST_MAIN(TestCanvasManagerTiming, QGuiApplication)
#include "tst_canvasmanagertiming.moc"
