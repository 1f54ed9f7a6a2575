// The open board in memory: the canvas model with its items and connected hubs, the item's
// JSON, the shared model's forwarding to the persistence (never with an empty external id) and
// the conversions from the cloud service's records.

#include "canvas/models/CanvasItem.h"
#include "canvas/models/CanvasModel.h"
#include "canvas/persistence/PersistenceAPI.h"
#include "canvas/persistence/PlovantHelper.h"
#include "canvas/persistence/SharedModel.h"
#include "network/rest/records/BoardItem.h"
#include "network/rest/records/HubBoardInfo.h"
#include "network/rest/records/HubDataObject.h"
#include "network/rest/records/HubWorkspaceInfo.h"
#include "tests/common/OutputCapture.h"
#include "tests/common/TestEnvironment.h"
#include "whiteboard/ShapeFactory.h"
#include "whiteboard/shapes/ShapeModel.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {

// The number is padded with zeros to twelve decimal digits, so 7 gives
// "{00000000-0000-4000-8000-000000000007}". The braces are kept because the tests compare this
// text with the ids written by the shapes.
QByteArray shapeId(int n)
{
    return QStringLiteral("{00000000-0000-4000-8000-%1}").arg(n, 12, 10, QLatin1Char('0')).toUtf8();
}

QUuid uuid(int n)
{
    return QUuid(shapeId(n));
}

// Only the uuid and x vary; y 20, width 30 and height 40 are fixed, and boardItemConversion()
// relies on the position (10, 20) that the default x gives.
QString rectangleJson(int n, int x = 10)
{
    return QStringLiteral(R"({"uuid":"%1","type":2,"position":{"x":%2,"y":20},"size":{"width":30,"height":40}})")
        .arg(QString::fromUtf8(shapeId(n)))
        .arg(x);
}

// A new item over a new rectangle model; the service's id when confirmed.
CanvasItem* rectangle(int n, const QByteArray& externalId = QByteArray())
{
    ShapeModel* model = ShapeFactory::getInstance().create(QJsonDocument::fromJson(rectangleJson(n).toUtf8()).object());
    model->setExternalId(externalId);
    return new CanvasItem(model);
}

// Writes down every call it receives.
class RecordingPersistence : public PersistenceAPI
{
public:
    // One line per item write, a verb followed by the ids it was given. The five item writes add a
    // line and return the new length as their request number, so it is above zero; the other
    // overrides do nothing and leave no trace here.
    QStringList calls;

    void setAuthenticationData(const QByteArray&) override {}
    void setResourceClientData(const QByteArray&) override {}
    void createCanvas(CanvasModel*) override {}
    void retrieveCanvas(const QByteArray&) override {}
    quint64 retrieveCanvas(const QByteArray&, const QByteArray&) override { return 0; }
    void closeCanvas(const QByteArray&) override {}
    void deleteCanvas(const QByteArray&) override {}
    quint64 createItem(CanvasItem* item) override
    {
        calls << "create " + item->id();
        return quint64(calls.size());
    }
    quint64 updateItem(CanvasItem* item) override
    {
        calls << "update " + item->externalId();
        return quint64(calls.size());
    }
    quint64 updateItems(const QList<CanvasItem*>& items) override
    {
        QStringList ids;
        for (const CanvasItem* item : items)
            ids << QString::fromUtf8(item->externalId());
        // The ids are joined as they are, so an item without an external id would be visible:
        // "ext-1" and an empty id give "updateItems ext-1,".
        calls << "updateItems " + ids.join(',');
        return quint64(calls.size());
    }
    quint64 deleteItem(const QByteArray& canvasId, const QByteArray& boardId, const QByteArray& externalId) override
    {
        calls << QString::fromUtf8("delete " + canvasId + '/' + boardId + '/' + externalId);
        return quint64(calls.size());
    }
    quint64 deleteItems(const QByteArray& canvasId, const QString& boardId, const QStringList& externalIds) override
    {
        calls << "deleteItems " + QString::fromUtf8(canvasId) + '/' + boardId + '/' + externalIds.join(',');
        return quint64(calls.size());
    }
    void saveCanvas(CanvasModel*, HubWorkspaceModel*) override {}
    void saveBoard(CanvasModel*, HubBoardModel*) override {}
    quint64 undo(const QByteArray&, const QByteArray&) override { return 0; }
    quint64 redo(const QByteArray&, const QByteArray&) override { return 0; }
    bool lock(const QByteArray&, const QByteArray&) override { return false; }
    bool unlock(const QByteArray&, const QByteArray&) override { return false; }
    bool cancelUpload(const QByteArray&) override { return false; }
};

Plovant::BoardItem boardItem(const QString& serviceId, const QString& content)
{
    Plovant::BoardItem item;
    item.setUuid(serviceId);
    item.setContent(content);
    item.setCreationTs(1111);
    item.setLastModificationTs(2222);
    return item;
}

} // namespace

class TestCanvasModel : public QObject
{
    Q_OBJECT

private:
    // Declared before m_shared, so it is destroyed after the shared model that was given its
    // address.
    RecordingPersistence m_persistence;
    std::unique_ptr<SharedModel> m_shared;

    // A shared model of workspace "ws", board "b", holding rectangles 1 (confirmed as "ext-1")
    // and 2 (not confirmed yet).
    SharedModel& shared()
    {
        auto* canvas = new CanvasModel;
        // The ids have to be in place before the items are added, since adding an item stamps it
        // with the canvas's ids of that moment.
        canvas->setWorkspaceId("ws");
        canvas->setBoardId("b");
        m_shared = std::make_unique<SharedModel>(&m_persistence, canvas);
        m_shared->addItem(rectangle(1, "ext-1"), false);
        m_shared->addItem(rectangle(2), false);
        // Each test starts with an empty record, so the calls it compares are its own and not
        // those of the set-up.
        m_persistence.calls.clear();
        return *m_shared;
    }

private slots:
    void cleanup()
    {
        // The shared model goes before the record is cleared, so a call made while it is destroyed
        // does not leak into the next test. The objects waiting for deferred deletion are then
        // released.
        m_shared.reset();
        m_persistence.calls.clear();
        flushDeletions();
    }

    void itemsAreStampedReplacedAndReleased()
    {
        CanvasModel model;
        model.setWorkspaceId("workspace");
        model.setBoardId("board");
        QSignalSpy added(&model, &CanvasModel::itemAdded);
        // A QPointer turns null when its object is destroyed, which is how the test sees that the
        // replaced item was released.
        QPointer<CanvasItem> first = rectangle(1);
        model.addItem(first);
        QCOMPARE(first->canvasId(), QStringLiteral("workspace"));
        QCOMPARE(first->boardId(), QStringLiteral("board"));

        // A second item over the same shape model has the same uuid, so it takes the first one's
        // place in the model. The first is deleted later through the event loop, hence the flush,
        // and the replacement is announced with itemAdded like a new item.
        QPointer<CanvasItem> second = new CanvasItem(first->model());
        model.addItem(second);
        flushDeletions();
        QVERIFY(!first);
        QCOMPARE(model.item(uuid(1)), second.data());
        QCOMPARE(added.count(), 2);

        MessageCapture critical(QtCriticalMsg);
        QSignalSpy removed(&model, &CanvasModel::itemRemoved);
        // Removing an id that the model does not hold is logged as critical and emits no
        // itemRemoved.
        model.removeItem(uuid(5));
        QVERIFY(critical.contains("CanvasModel::removeItem"));
        QVERIFY(critical.contains("Error removing item"));
        QCOMPARE(removed.count(), 0);

        // A shape model that goes takes its item's entry along.
        delete second->model();
        QVERIFY(!model.contains(uuid(1)));
    }

    void connectedHubsHaveOneEntryPerHub()
    {
        CanvasModel model;
        QSignalSpy changed(&model, &CanvasModel::connectedHubsChanged);
        model.addConnectedHub(DocumentModelPresences(QStringLiteral("hub-a"), QStringLiteral("A")));
        model.addConnectedHub(DocumentModelPresences(QStringLiteral("hub-a"), QStringLiteral("A2")));
        model.removeConnectedHub(DocumentModelPresences(QStringLiteral("nobody"), QString()));
        // Each of the three calls emits the signal, even the one that renames a known hub and the
        // one that removes a hub that is not listed.
        QCOMPARE(changed.count(), 3);
        // Naming a hub that is not in the list adds it, so two entries follow: "hub-a" under its
        // second name, and "hub-b".
        model.changeHubName(QStringLiteral("hub-b"), QStringLiteral("B"));
        QCOMPARE(model.ownerName(), QStringLiteral("B"));

        const QVariantList hubs = model.connectedHubs().toList();
        QCOMPARE(hubs.size(), 2);
        // The objects handed out in the variants are the caller's to delete, so every one taken
        // from the model here goes into a unique_ptr.
        std::unique_ptr<QObject> first(hubs.at(0).value<QObject*>());
        std::unique_ptr<QObject> second(hubs.at(1).value<QObject*>());
        QCOMPARE(first->property("hubName").toString(), QStringLiteral("A2"));
        QCOMPARE(second->property("hubId").toString(), QStringLiteral("hub-b"));
        std::unique_ptr<QObject> other(model.hubConnectedExcludeHubId(QStringLiteral("hub-a")).value<QObject*>());
        QCOMPARE(other->property("hubId").toString(), QStringLiteral("hub-b"));
    }

    void itemContentPutsTheIdsFirst()
    {
        CanvasModel model;
        model.setWorkspaceId("ws-\"1\"");
        model.setBoardId("board-1");
        CanvasItem* item = rectangle(7);
        model.addItem(item);
        const QString content = item->toContent();
        // The quotes in the workspace id must come out escaped. QJsonObject sorts its keys, which
        // would put "brushColor" before "canvasid", so the ids can stand first only if toContent()
        // writes them ahead of the shape's own fields.
        const QString head = QStringLiteral("{\"canvasid\":\"ws-\\\"1\\\"\",\"boardid\":\"board-1\",\"brushColor\":");
        QVERIFY2(content.startsWith(head), qPrintable(content));
        const QJsonObject object = QJsonDocument::fromJson(content.toUtf8()).object();
        QCOMPARE(object.value("uuid").toString(), QString::fromUtf8(shapeId(7)));
        QCOMPARE(object.value("type").toInt(), 2);
        // No string in this item holds a space, so a space could come only from indented JSON; the
        // content has to be compact.
        QVERIFY(!content.contains(' '));
    }

    void sharedModelSendsOnlyConfirmedItems()
    {
        SharedModel& model = shared();
        // An item that arrives with an external id is already known to the service, so nothing is
        // sent even though sending is asked for. Rectangle 3 has none and causes one "create".
        model.addItem(rectangle(1, "ext-1"), true);
        QVERIFY(m_persistence.calls.isEmpty());
        model.addItem(rectangle(3), true);
        QCOMPARE(m_persistence.calls, QStringList({ "create " + shapeId(3) }));
        m_persistence.calls.clear();

        // Rectangle 9 is not on the board. Its update still returns true but sends nothing, which
        // is why the record at the end holds the update of "ext-1" alone.
        QVERIFY(model.updateItem(rectangle(9), true));
        QVERIFY(model.updateItem(rectangle(1, "ext-1"), true));
        {
            MessageCapture warnings;
            CanvasItem* unconfirmed = rectangle(2);
            // An item without an external id cannot be updated at the service, so the call returns
            // false and warns. The change is kept locally all the same: the new item replaces the
            // old one and gets a fresh modification date.
            QVERIFY(!model.updateItem(unconfirmed, true));
            QVERIFY(warnings.contains("Update shape with no externalId"));
            QVERIFY(unconfirmed->model()->modificationDate() > 1700000000000);
            QCOMPARE(model.model()->item(uuid(2)), unconfirmed);
        }
        QCOMPARE(m_persistence.calls, QStringList({ "update ext-1" }));
    }

    void bulkChangesHoldBackUnconfirmedItems()
    {
        SharedModel& model = shared();
        // Of the three, "ext-1" is sent, rectangle 2 is handed back because it has no external id,
        // and rectangle 9 is neither sent nor handed back because the board does not hold it. The
        // next call has nothing left to send and makes no request, so the record has a single
        // line.
        QCOMPARE(model.updateItems({ rectangle(1, "ext-1"), rectangle(2), rectangle(9, "ext-9") }, true), QList<QUuid>({ uuid(2) }));
        QCOMPARE(model.updateItems({ rectangle(2) }, true), QList<QUuid>({ uuid(2) }));
        QCOMPARE(m_persistence.calls, QStringList({ "updateItems ext-1" }));
        m_persistence.calls.clear();

        // Rectangle 2 leaves the board although its deletion cannot be sent; its id is returned to
        // tell the caller so. The unknown id 8 is passed over without being returned.
        QCOMPARE(model.removeItems({ uuid(2), uuid(8) }, true), QList<QUuid>({ uuid(2) }));
        QVERIFY(m_persistence.calls.isEmpty());
        QVERIFY(!model.contains(uuid(2)));
        QCOMPARE(model.removeItems({ uuid(1) }, true), QList<QUuid>());
        QCOMPARE(m_persistence.calls, QStringList({ "deleteItems ws/b/ext-1" }));
    }

    void removalsAndClear()
    {
        SharedModel& model = shared();
        QSignalSpy deleted(&model, &SharedModel::itemDeleted);
        {
            MessageCapture warnings;
            // The false result and the warning come from the missing external id, not from the
            // second argument: the item is removed and announced. An id that is not on the board,
            // as 4 below, gives true and no signal.
            QVERIFY(!model.removeItem(uuid(2), false));
            QVERIFY(warnings.contains("Erasing shape with no externalId"));
        }
        QVERIFY(model.removeItem(uuid(4), true));
        QVERIFY(m_persistence.calls.isEmpty());
        QCOMPARE(deleted.count(), 1);

        model.addItem(rectangle(2), false);
        model.addItem(rectangle(3, "ext-3"), false);
        model.clear();
        // clear() sends a deletion for each confirmed item without being asked to. Rectangle 2 was
        // put back without an external id, so it goes silently.
        QCOMPARE(m_persistence.calls, QStringList({ "delete ws/b/ext-1", "delete ws/b/ext-3" }));
        QCOMPARE(model.model()->itemCount(), 0);
    }

    void boardItemConversion_data()
    {
        QTest::addColumn<QString>("content");
        QTest::addColumn<QString>("warning"); // empty: converted
        QTest::newRow("rectangle") << rectangleJson(1) << QString();
        // An array is valid JSON but not an object, so it is refused with the same message as
        // plain text.
        QTest::newRow("json array") << QStringLiteral("[1,2]") << QStringLiteral("Content received is not a Json");
        QTest::newRow("plain text") << QStringLiteral("hello") << QStringLiteral("Content received is not a Json");
        QTest::newRow("unknown type") << QStringLiteral(R"({"uuid":"{00000000-0000-4000-8000-000000000001}","type":99})")
                                      << QStringLiteral("Impossible to retrieve a CanvasModel");
        // 9 << 20 is 9437184 characters, so this content is well-formed JSON that is refused for
        // its size.
        QTest::newRow("oversized") << QStringLiteral(R"({"pad":"%1"})").arg(QString(9 << 20, QLatin1Char('x')))
                                   << QStringLiteral("too large");
    }

    void boardItemConversion()
    {
        QFETCH(QString, content);
        QFETCH(QString, warning);
        MessageCapture warnings;
        std::unique_ptr<CanvasItem> item(Plovant::Helper::canvasItemFromBoardItem(boardItem(QStringLiteral("svc-1"), content)));
        if (!warning.isEmpty()) {
            QVERIFY(!item);
            QVERIFY(warnings.contains(warning));
            return;
        }
        QVERIFY(item);
        // The item is let go and its model is owned instead: these tests free an item by deleting
        // the model under it.
        std::unique_ptr<ShapeModel> model(item.release()->model());
        QCOMPARE(model->externalId(), QByteArray("svc-1"));
        QCOMPARE(model->creationDate(), 1111.0);
        QCOMPARE(model->modificationDate(), qint64(2222));
        QCOMPARE(model->position(), QPointF(10, 20));
    }

    void boardItemsByShapeUuid()
    {
        Plovant::HubBoardInfo board;
        // Shape 2 is listed twice and "svc-b" holds no shape. The unreadable one is left out and
        // the later entry wins, so shape 2 ends up as "svc-d" with x 5, and the keys come in the
        // order of the uuids, not of the list.
        board.setItems({ boardItem("svc-a", rectangleJson(2, 1)), boardItem("svc-b", "[]"), boardItem("svc-c", rectangleJson(1)),
                         boardItem("svc-d", rectangleJson(2, 5)) });
        MessageCapture warnings;
        const CanvasItemsMap items = Plovant::Helper::canvasItemsFromBoardInfo(board);
        QCOMPARE(items.keys(), QList<QUuid>({ uuid(1), uuid(2) }));
        QCOMPARE(items.value(uuid(2))->externalId(), QByteArray("svc-d"));
        QCOMPARE(items.value(uuid(2))->model()->position().x(), 5.0);
        for (CanvasItem* item : items)
            delete item->model();

        Plovant::HubBoardInfo unusable;
        unusable.setItems({ boardItem("svc-x", "nope") });
        // A board with nothing readable gives an empty map, not a failure.
        QVERIFY(Plovant::Helper::canvasItemsFromBoardInfo(unusable).isEmpty());
    }

    void workspaceConversion()
    {
        Plovant::HubWorkspaceInfo info;
        info.setUuid(QStringLiteral("ws-9"));
        info.setTitle(QStringLiteral("Plans"));
        info.setWidth(3840);
        info.setHeight(2160);
        info.setOwnerHubId(QStringLiteral("hub-owner"));
        Plovant::HubDataObject first(QStringLiteral("hub-a"), QStringLiteral("A"));
        Plovant::HubDataObject again(QStringLiteral("hub-a"), QStringLiteral("A again"));
        info.setConnectedHubs({ &first, &again });
        std::unique_ptr<CanvasModel> model(Plovant::Helper::canvasModelFromWorkspaceInfo(info));
        // info is declared before the two hub objects and so outlives them; the list of their
        // addresses is emptied before they go. The checks below run after this, so the model must
        // hold the hubs' data itself.
        info.setConnectedHubs({});
        QCOMPARE(model->workspaceId(), QByteArray("ws-9"));
        QCOMPARE(model->name(), QStringLiteral("Plans"));
        QCOMPARE(model->width(), 3840);
        QCOMPARE(model->ownerId(), QStringLiteral("hub-owner"));
        QVERIFY(model->boardId().isEmpty());
        // Two records with the same hub id give one entry, and the later name, "A again", is kept.
        QCOMPARE(model->connectedHubCount(), 1);
        std::unique_ptr<QObject> hub(model->connectedHubs().toList().value(0).value<QObject*>());
        QCOMPARE(hub->property("hubName").toString(), QStringLiteral("A again"));
    }
};

TESSARY_TEST_MAIN(TestCanvasModel, QGuiApplication)
#include "tst_canvasmodel.moc"
