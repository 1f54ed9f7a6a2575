#pragma once

// A canvas manager over the cloud persistence of the cloud stand-in (tests/peers/cloud), with a
// workspace of one board there: opening boards of a given size, drawing on the whiteboard as the
// user does, and reading back what the service stored.

#include "canvas/CanvasManager.h"
#include "canvas/models/CanvasItem.h"
#include "canvas/models/CanvasModel.h"
#include "canvas/models/HubBoardModel.h"
#include "canvas/models/HubWorkspaceModel.h"
#include "canvas/persistence/PlovantPersintenceAPI.h"
#include "canvas/persistence/SharedModel.h"
#include "canvas/realtime/SocketIOClient.h"
#include "network/rest/records/HubBoardInfo.h"
#include "network/rest/responses/AddItemResponse.h"
#include "network/rest/responses/DeleteItemResponse.h"
#include "network/rest/responses/UpdateItemResponse.h"
#include "network/rest/responses/CreateBoardResponse.h"
#include "network/rest/responses/GetBoardResponse.h"
#include "tests/common/CloudClientSettings.h"
#include "tests/network/RestTestSupport.h"
#include "whiteboard/ShapeFactory.h"
#include "whiteboard/WhiteboardCanvas.h"
#include "whiteboard/api/MoxelAPIImpl.h"
#include "whiteboard/items/IShape.h"
#include "whiteboard/shapes/ImageCache.h"
#include "whiteboard/shapes/PictureDownloader.h"
#include "whiteboard/shapes/ShapeModel.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QMap>
#include <QSet>
#include <QSignalSpy>
#include <QTest>
#include <QUuid>

#include <memory>

namespace managertest {

inline QByteArray shapeId(int n)
{
    return QStringLiteral("{00000000-0000-4000-8000-%1}").arg(n, 12, 10, QLatin1Char('0')).toUtf8();
}

inline QJsonObject rectangleJson(int n, double x = 5)
{
    return QJsonObject { { "uuid", QString::fromUtf8(shapeId(n)) },
                         { "type", 2 },
                         { "position", QJsonObject { { "x", x }, { "y", 6 } } },
                         { "size", QJsonObject { { "width", 70 }, { "height", 80 } } } };
}

// One record of the service: its id, times and content.
struct ServiceRecord
{
    QByteArray id;
    qint64 creationTs = 0;
    qint64 lastModificationTs = 0;
    QJsonObject content;

    QByteArray shape() const { return content.value("uuid").toString().toUtf8(); }
};

// Another hub on the fixture's workspace: its own canvas manager and persistence over the
// fixture's client, and its own client of the room server when one is given.
struct OtherHub
{
    std::unique_ptr<SocketIOClient> room;
    std::unique_ptr<PlovantPersintenceAPI> persistence;
    std::unique_ptr<CanvasManager> manager;
    std::unique_ptr<HubWorkspaceModel> workspace;

    ~OtherHub()
    {
        if (manager)
            manager->setPersistence(nullptr);
    }
};

class ManagerFixture
{
public:
    RestFixture rest;
    QString workspace;
    QString board;
    std::unique_ptr<PlovantPersintenceAPI> persistence;
    std::unique_ptr<SocketIOClient> realTime;
    // The room server's client settings; by default none (no room server).
    SocketIOClient::Settings realTimeSettings;
    std::unique_ptr<PictureDownloader> pictures;
    std::unique_ptr<CanvasManager> manager;
    std::unique_ptr<HubWorkspaceModel> workspaceModel;

    bool start() { return rest.start(); }

    CloudStandIn& standIn() { return rest.standIn(); }
    QString boardPath() const { return "/sec/hub/workspaces/" + workspace + "/boards/" + board; }

    void reset()
    {
        manager.reset();
        persistence.reset();
        rest.resetWithWorkspace(&workspace, &board);
        persistence = std::make_unique<PlovantPersintenceAPI>(&rest.api());
        manager.reset();
        realTime = std::make_unique<SocketIOClient>(realTimeSettings);
        manager = std::make_unique<CanvasManager>();
        manager->setRealTimeClient(realTime.get());
        manager->setPersistence(persistence.get());
        manager->setRetryDelay(50);
        if (!pictures)
            pictures = std::make_unique<PictureDownloader>(cloudClientSettings(standIn()), &ImageCache::instance());
        manager->setPictureDownloader(pictures.get());
        workspaceModel = std::make_unique<HubWorkspaceModel>();
        workspaceModel->setUuid(workspace);
        workspaceModel->setTittle(QStringLiteral("Workspace"));
        workspaceModel->setWidth(3840);
        workspaceModel->setHeight(2160);
        HubBoardModel first;
        first.setUuid(board);
        first.setPosition(1);
        workspaceModel->addBoard(&first);
        workspaceModel->setActiveBoardNumber(1);
    }

    void finish()
    {
        if (manager)
            manager->setPersistence(nullptr);
        manager.reset();
        persistence.reset();
        realTime.reset();
        standIn().clearScript();
    }

    // Stores count rectangles at the service through the client; their service ids by shape id.
    QMap<QByteArray, QByteArray> store(int count, int first = 1)
    {
        QMap<QByteArray, QByteArray> ids;
        for (int n = first; n < first + count; ++n) {
            const QString content = CanvasItem::contentText(workspace, board, rectangleJson(n));
            answerOf(rest.api().addItem(workspace, board, content));
        }
        const auto all = stored();
        for (auto it = all.cbegin(); it != all.cend(); ++it)
            ids.insert(it.key(), it.value().first);
        standIn().clearRequests();
        return ids;
    }

    // What the service holds: shape id -> (service id, content).
    QMap<QByteArray, QPair<QByteArray, QJsonObject>> stored()
    {
        QMap<QByteArray, QPair<QByteArray, QJsonObject>> items;
        const Answer answer = answerOf(rest.api().getBoard(workspace, board));
        for (const Plovant::BoardItem& item : answer.argument(0).value<Plovant::HubBoardInfo>().items()) {
            const QJsonObject content = QJsonDocument::fromJson(item.content().toUtf8()).object();
            items.insert(content.value("uuid").toString().toUtf8(), { item.uuid().toUtf8(), content });
        }
        return items;
    }

    // Answers the board's load with count rectangles that the service does not hold.
    void scriptBoardOf(int count, const QJsonArray& extra = QJsonArray())
    {
        QJsonArray items = extra;
        for (int n = 1; n <= count; ++n)
            items.append(QJsonObject { { "uuid", QStringLiteral("item-%1").arg(n) },
                                       { "content", CanvasItem::contentText(workspace, board, rectangleJson(n, n % 3000)) },
                                       { "creationTs", 1000 + n },
                                       { "lastModificationTs", 1000 + n } });
        const QJsonObject body { { "uuid", board }, { "title", "Board" }, { "description", "" }, { "creationTs", 1 },
                                 { "lastModificationTs", 1 }, { "pageOrder", 0 }, { "thumbnailInfo", QJsonValue() },
                                 { "connectedHubs", QJsonArray() }, { "items", items },
                                 { "undoRedoStatus", QJsonObject { { "undoEnabled", true }, { "redoEnabled", false } } } };
        standIn().script(answerRule("GET", qPrintable(boardPath()), 200, body));
    }

    // A second board of the workspace at the service and in the workspace model (position 2).
    QString addBoard()
    {
        const Answer answer = answerOf(rest.api().createBoard(workspace, QStringLiteral("Second"), QString()));
        const QString id = answer.argument(0).value<Plovant::HubBoardInfo>().uuid();
        HubBoardModel second;
        second.setUuid(id);
        second.setPosition(2);
        workspaceModel->addBoard(&second);
        standIn().clearRequests();
        return id;
    }

    // Opens the board and waits until its load has ended.
    bool open(int timeoutMs = 20000)
    {
        QSignalSpy finished(manager.get(), &CanvasManager::progressBarFinished);
        manager->changeToActiveBoard(workspaceModel.get());
        if (!manager->whiteboard())
            return false;
        return finished.count() > 0 || finished.wait(timeoutMs);
    }

    WhiteboardCanvas* whiteboard() { return manager->whiteboard(); }

    // Draws a rectangle as the user does.
    QUuid draw(int n)
    {
        ShapeModel* model = ShapeFactory::getInstance().create(rectangleJson(n));
        const QUuid id = model->uuid();
        whiteboard()->addShapeFromModel(model, true, true);
        return id;
    }

    void move(const QUuid& id, double x)
    {
        ShapeModel* model = whiteboard()->getShapeModel(id);
        model->setPosition(QPointF(x, 6));
        whiteboard()->engine()->reportShapeTransformed(id, ShapeTransform(QPointF(x, 6), 0, 1), true);
    }

    void moveAll(const QList<QUuid>& ids, double x)
    {
        QList<ShapeTransform> transforms;
        for (const QUuid& id : ids) {
            whiteboard()->getShapeModel(id)->setPosition(QPointF(x, 6));
            transforms.append(ShapeTransform(QPointF(x, 6), 0, 1));
        }
        whiteboard()->engine()->reportShapesTransformed(ids, transforms, true);
    }

    // Stores rectangles first .. first + count - 1 at x on board, through the client.
    void storeOn(const QString& onBoard, int count, int first, double x = 5)
    {
        for (int n = first; n < first + count; ++n)
            answerOf(rest.api().addItem(workspace, onBoard, CanvasItem::contentText(workspace, onBoard, rectangleJson(n, x))));
        standIn().clearRequests();
    }

    // Every record of the board at the service, in the order stored (two of one shape are two).
    QList<ServiceRecord> recordsOf(const QString& ofBoard)
    {
        QList<ServiceRecord> records;
        const QJsonArray boards = standIn().control("GET", "/state").toObject().value("boards").toArray();
        for (const QJsonValue& value : boards) {
            if (value["uuid"].toString() != ofBoard)
                continue;
            for (const QJsonValue& item : value["items"].toArray())
                records.append({ item["uuid"].toString().toUtf8(), qint64(item["creationTs"].toDouble()),
                                 qint64(item["lastModificationTs"].toDouble()),
                                 QJsonDocument::fromJson(item["content"].toString().toUtf8()).object() });
        }
        return records;
    }

    QList<ServiceRecord> recordsOfShape(const QString& ofBoard, const QByteArray& shape)
    {
        QList<ServiceRecord> records;
        for (const ServiceRecord& record : recordsOf(ofBoard))
            if (record.shape() == shape)
                records.append(record);
        return records;
    }

    // The open board as shown and as its shared model holds it, against the service's record of
    // the board: the same shapes, at the same places, under the same ids, each stored once, with
    // nothing of another board. A failure returns from here; the caller checks
    // QTest::currentTestFailed().
    void checkShowsItsRecord(const QString& ofBoard)
    {
        QCOMPARE(manager->getActiveBoardId(), ofBoard);
        QVERIFY(!manager->isLoadingBoard());
        QVERIFY(!whiteboard()->isLoading());
        QMap<QByteArray, ServiceRecord> stored;
        for (const ServiceRecord& record : recordsOf(ofBoard)) {
            QVERIFY2(!stored.contains(record.shape()), qPrintable("stored twice: " + record.shape()));
            stored.insert(record.shape(), record);
        }
        QSet<QByteArray> shown;
        for (IShape* shape : whiteboard()->shapes()) {
            const QByteArray id = shape->model()->id();
            QVERIFY2(!shape->isRemoved(), qPrintable("marked removed but shown: " + id));
            shown.insert(id);
            QVERIFY2(stored.contains(id), qPrintable("shown but not on the board: " + id));
            QCOMPARE(shape->externalId(), stored.value(id).id);
            QCOMPARE(shape->model()->position().x(), stored.value(id).content.value("position")["x"].toDouble());
        }
        QCOMPARE(shown, QSet<QByteArray>(stored.keyBegin(), stored.keyEnd()));
        CanvasModel* model = manager->sharedModel()->model();
        QCOMPARE(model->itemCount(), stored.size());
        for (const QUuid& id : model->itemIds()) {
            QVERIFY(stored.contains(id.toString().toUtf8()));
            QCOMPARE(model->item(id)->boardId(), ofBoard);
        }
    }

    // Another hub with the fixture's first board open and loaded (in its room, through a client of
    // its own, when room settings are given); none when it could not open the board.
    std::unique_ptr<OtherHub> openOtherHub(const SocketIOClient::Settings* roomSettings = nullptr)
    {
        auto hub = std::make_unique<OtherHub>();
        if (roomSettings)
            hub->room = std::make_unique<SocketIOClient>(*roomSettings);
        hub->persistence = std::make_unique<PlovantPersintenceAPI>(&rest.api());
        hub->manager = std::make_unique<CanvasManager>();
        hub->manager->setRealTimeClient(hub->room.get());
        hub->manager->setPersistence(hub->persistence.get());
        hub->manager->setPictureDownloader(pictures.get());
        hub->workspace = std::make_unique<HubWorkspaceModel>();
        hub->workspace->setUuid(workspace);
        hub->workspace->setWidth(3840);
        hub->workspace->setHeight(2160);
        HubBoardModel first;
        first.setUuid(board);
        first.setPosition(1);
        hub->workspace->addBoard(&first);
        hub->workspace->setActiveBoardNumber(1);
        QSignalSpy finished(hub->manager.get(), &CanvasManager::progressBarFinished);
        hub->manager->changeToActiveBoard(hub->workspace.get());
        if (!hub->manager->whiteboard() || !(finished.count() > 0 || finished.wait(20000)))
            return nullptr;
        return hub;
    }

    // The board's undo and redo steps at the service.
    QPair<int, int> historyOf(const QString& board)
    {
        const QJsonArray boards = standIn().control("GET", "/state").toObject().value("boards").toArray();
        for (const QJsonValue& value : boards)
            if (value["uuid"].toString() == board)
                return { value["undo"].toInt(), value["redo"].toInt() };
        return { -1, -1 };
    }

    // As the hub server announces a change of the board: the records created, updated and
    // deleted since before, then the board's undo/redo status.
    void announceSince(const QList<ServiceRecord>& before)
    {
        const QList<ServiceRecord> now = recordsOf(board);
        QMap<QByteArray, ServiceRecord> was;
        for (const ServiceRecord& record : before)
            was.insert(record.id, record);
        QStringList deleted;
        QSet<QByteArray> still;
        for (const ServiceRecord& record : now)
            still.insert(record.id);
        for (const ServiceRecord& record : before)
            if (!still.contains(record.id))
                deleted.append(QString::fromUtf8(record.id));
        if (!deleted.isEmpty())
            manager->onPersistenceItemDeleted(workspace, deleted, "Service");
        for (const ServiceRecord& record : now) {
            const QString content = CanvasItem::contentText(workspace, board, record.content);
            if (!was.contains(record.id))
                manager->onPersistenceItemCreated(workspace, QString::fromUtf8(record.id), record.creationTs, content, "Service");
            else if (was.value(record.id).lastModificationTs != record.lastModificationTs)
                manager->onPersistenceItemUpdated(workspace, QString::fromUtf8(record.id), record.creationTs,
                                                  record.lastModificationTs, content, "Service");
        }
        const QPair<int, int> history = historyOf(board);
        manager->onUndoRedoStatus(workspace, history.first > 0, history.second > 0);
    }

    // Requests of the method whose path starts with the board's item path.
    int itemRequests(const QByteArray& method)
    {
        int count = 0;
        const QByteArray prefix = "/canvas/api" + boardPath().toUtf8() + "/items";
        for (const RecordedRequest& request : standIn().requests())
            if (request.method == method && request.path.startsWith(prefix))
                ++count;
        return count;
    }
};

} // namespace managertest
