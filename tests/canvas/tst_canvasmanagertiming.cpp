// The canvas manager against the cloud stand-in when things come at their own time: board answers
// that come late and out of order, other hubs' changes held by a load that stops before its end,
// and a creation tried again after its deadline that the service stored all the same. Each board
// ends showing its own items as the service holds them, each shape stored once.

#include "tests/canvas/CanvasManagerFixture.h"
#include "network/rest/responses/UndoResponse.h"
#include "tests/common/TestEnvironment.h"
#include "whiteboard/items/IShape.h"

#include <QSet>

using namespace managertest;

namespace {

// One record of the service: its id, creation time and content.
struct Record
{
    QByteArray id;
    qint64 creationTs = 0;
    QJsonObject content;
};

} // namespace

class TestCanvasManagerTiming : public QObject
{
    Q_OBJECT

private:
    ManagerFixture f;

    // Stores rectangles first .. first + count - 1 at x on board, through the client.
    void storeOn(const QString& board, int count, int first, double x = 5)
    {
        for (int n = first; n < first + count; ++n)
            answerOf(f.rest.api().addItem(f.workspace, board, CanvasItem::contentText(f.workspace, board, rectangleJson(n, x))));
        f.standIn().clearRequests();
    }

    // Every record of the board at the service, in the order stored (two of one shape are two).
    QList<Record> recordsOf(const QString& board)
    {
        QList<Record> records;
        const QJsonArray boards = f.standIn().control("GET", "/state").toObject().value("boards").toArray();
        for (const QJsonValue& value : boards) {
            if (value["uuid"].toString() != board)
                continue;
            for (const QJsonValue& item : value["items"].toArray())
                records.append({ item["uuid"].toString().toUtf8(), qint64(item["creationTs"].toDouble()),
                                 QJsonDocument::fromJson(item["content"].toString().toUtf8()).object() });
        }
        return records;
    }

    QList<Record> recordsOfShape(const QString& board, const QByteArray& shape)
    {
        QList<Record> records;
        for (const Record& record : recordsOf(board))
            if (record.content.value("uuid").toString().toUtf8() == shape)
                records.append(record);
        return records;
    }

    // The open board as shown and as its shared model holds it, against the service's record of
    // the board: the same shapes, at the same places, under the same ids, all filed under it.
    void checkShowsItsRecord(const QString& board)
    {
        QCOMPARE(f.manager->getActiveBoardId(), board);
        QMap<QByteArray, Record> stored;
        for (const Record& record : recordsOf(board)) {
            QVERIFY2(!stored.contains(record.content.value("uuid").toString().toUtf8()), "a shape is stored twice");
            stored.insert(record.content.value("uuid").toString().toUtf8(), record);
        }
        QSet<QByteArray> shown;
        for (IShape* shape : f.whiteboard()->shapes()) {
            const QByteArray id = shape->model()->id();
            shown.insert(id);
            QVERIFY2(stored.contains(id), qPrintable("shown but not on the board: " + id));
            QCOMPARE(shape->externalId(), stored.value(id).id);
            QCOMPARE(shape->model()->position().x(), stored.value(id).content.value("position")["x"].toDouble());
        }
        QCOMPARE(shown, QSet<QByteArray>(stored.keyBegin(), stored.keyEnd()));
        CanvasModel* model = f.manager->sharedModel()->model();
        QCOMPARE(model->itemCount(), stored.size());
        for (const QUuid& id : model->itemIds()) {
            QVERIFY(stored.contains(id.toString().toUtf8()));
            QCOMPARE(model->item(id)->boardId(), board);
        }
    }

    void select(int position)
    {
        f.workspaceModel->setActiveBoardNumber(position);
        f.manager->changeToActiveBoard(f.workspaceModel.get());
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
        storeOn(f.board, 3, 1);
        const QString second = f.addBoard();
        storeOn(second, 2, 11, 40);
        // The second board's undo/redo status differs from the first's.
        QJsonArray items;
        for (const Record& record : recordsOf(second))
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
        checkShowsItsRecord(back ? f.board : second);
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
        storeOn(f.board, 3, 1, 10);
        const QString second = f.addBoard();
        storeOn(second, 2, 11, 40);
        const QList<Record> first = recordsOf(f.board);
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
        QTRY_VERIFY_WITH_TIMEOUT(held, 10000);
        if (end == "switch") {
            QVERIFY(finished.count() > 0 || finished.wait(10000));
            checkShowsItsRecord(second);
        } else {
            QVERIFY(!f.manager->whiteboard());
            QVERIFY(f.open());
            checkShowsItsRecord(f.board);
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
        f.persistence->setTimeouts(PlovantPersintenceAPI::defaultUploadTimeoutMs, 500);
        f.manager->setRetryDelay(retryDelay);
        f.standIn().script(QJsonObject { { "method", "POST" }, { "pathPrefix", f.boardPath() + "/items" }, { "delayMs", 1500 },
                                         { "action", "pass" } });
        QSignalSpy failed(f.persistence.get(), &PersistenceAPI::createItemError);
        const QUuid id = f.draw(1);
        QVERIFY(failed.wait(10000));
        // What the hub server announces of the board's records, in the order stored.
        const int expected = retryFirst ? 2 : 1;
        QTRY_COMPARE_WITH_TIMEOUT(recordsOfShape(f.board, shapeId(1)).size(), expected, 15000);
        for (const Record& record : recordsOfShape(f.board, shapeId(1)))
            f.manager->onPersistenceItemCreated(f.workspace, QString::fromUtf8(record.id), record.creationTs,
                                                CanvasItem::contentText(f.workspace, f.board, record.content), f.workspace);
        QTRY_VERIFY_WITH_TIMEOUT(!f.manager->unsaved() && f.manager->retryCount() == 0, 15000);
        QVERIFY(f.standIn().waitForMarker());
        const QList<Record> records = recordsOfShape(f.board, shapeId(1));
        QCOMPARE(records.size(), 1);
        QCOMPARE(f.whiteboard()->getShape(id)->externalId(), records.first().id);
        checkShowsItsRecord(f.board);
    }

    // The creation's deadline is 500 ms and the service stores it after 1.5 s, before its retry
    // is due. The shape takes that record's id from the announcement, and the user erases it: the
    // retry, still waiting, is not sent (it would store the erased shape again); the service ends
    // without the shape.
    void erasedWhileItsCreationWaitsToBeTriedAgain()
    {
        QVERIFY(f.open());
        f.persistence->setTimeouts(PlovantPersintenceAPI::defaultUploadTimeoutMs, 500);
        f.manager->setRetryDelay(3000);
        f.standIn().script(QJsonObject { { "method", "POST" }, { "pathPrefix", f.boardPath() + "/items" }, { "delayMs", 1500 },
                                         { "action", "pass" } });
        QSignalSpy failed(f.persistence.get(), &PersistenceAPI::createItemError);
        const QUuid id = f.draw(1);
        QVERIFY(failed.wait(10000));
        QCOMPARE(f.manager->retryCount(), 1);
        QTRY_COMPARE_WITH_TIMEOUT(recordsOfShape(f.board, shapeId(1)).size(), 1, 15000);
        const Record stored = recordsOfShape(f.board, shapeId(1)).first();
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
        QCOMPARE(recordsOfShape(f.board, shapeId(1)).size(), 0);
        QVERIFY(!f.whiteboard()->getShape(id));
    }

    void settledRecordComesBack_data()
    {
        QTest::addColumn<QString>("when"); // how the hub stands when the record comes back
        QTest::newRow("announced while no board is shown") << "no board";
        QTest::newRow("missed during a lost connection") << "lost";
    }

    // The shape is stored twice and the later record deleted; an undo at the service brings that
    // record back while the hub shows no board (its announcement comes between two boards) or has
    // lost its connection (the announcement never comes; the hub then opens another board). The
    // hub deletes the record again: the service ends holding the shape once.
    void settledRecordComesBack()
    {
        QFETCH(QString, when);
        const QString second = f.addBoard();
        QVERIFY(f.open());
        f.persistence->setTimeouts(PlovantPersintenceAPI::defaultUploadTimeoutMs, 500);
        f.manager->setRetryDelay(50);
        f.standIn().script(QJsonObject { { "method", "POST" }, { "pathPrefix", f.boardPath() + "/items" }, { "delayMs", 1500 },
                                         { "action", "pass" } });
        QSignalSpy failed(f.persistence.get(), &PersistenceAPI::createItemError);
        f.draw(1);
        QVERIFY(failed.wait(10000));
        QTRY_COMPARE_WITH_TIMEOUT(recordsOfShape(f.board, shapeId(1)).size(), 2, 15000);
        const QList<Record> both = recordsOfShape(f.board, shapeId(1));
        for (const Record& record : both)
            f.manager->onPersistenceItemCreated(f.workspace, QString::fromUtf8(record.id), record.creationTs,
                                                CanvasItem::contentText(f.workspace, f.board, record.content), f.workspace);
        QTRY_COMPARE_WITH_TIMEOUT(recordsOfShape(f.board, shapeId(1)).size(), 1, 15000);
        const QByteArray kept = recordsOfShape(f.board, shapeId(1)).first().id;
        const Record later = both.first().id == kept ? both.last() : both.first();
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
        QCOMPARE(recordsOfShape(f.board, shapeId(1)).size(), 2);
        if (when == "no board") {
            f.manager->onPersistenceItemCreated(f.workspace, QString::fromUtf8(later.id), later.creationTs,
                                                CanvasItem::contentText(f.workspace, f.board, later.content), f.workspace);
        } else {
            QSignalSpy finished(f.manager.get(), &CanvasManager::progressBarFinished);
            select(2);
            QVERIFY(finished.count() > 0 || finished.wait(10000));
            checkShowsItsRecord(second);
        }
        QTRY_COMPARE_WITH_TIMEOUT(recordsOfShape(f.board, shapeId(1)).size(), 1, 15000);
        QCOMPARE(recordsOfShape(f.board, shapeId(1)).first().id, kept);
    }
};

TESSARY_TEST_MAIN(TestCanvasManagerTiming, QGuiApplication)
#include "tst_canvasmanagertiming.moc"
