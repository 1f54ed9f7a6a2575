// Copies of boards and workspaces at the local service: each copied item is a record of its own
// whose content names the copy's board and workspace. Two hubs' canvas managers, each over the
// cloud persistence and hearing the service's events through the test XMPP server and the hub
// server stand-in, show the source and the copy: what the one does to the copy's items leaves the
// source's items on the other as they were.

#include "tests/canvas/CanvasManagerFixture.h"
#include "tests/common/StandInRequests.h"
#include "tests/common/TestEnvironment.h"
#include "tests/hub/HubPeers.h"
#include "tests/xmpp/XmppTestSupport.h"
#include "xmpp/XMPPMessenger.h"

#include <QNetworkAccessManager>

#include <memory>

using namespace managertest;
using namespace xmpptest;

namespace {

const QList<QPair<QByteArray, QByteArray>> jsonType { { "Content-Type", "application/json" } };

// One hub showing a board: its account, messenger, client of the service and canvas manager, and
// the ids of the items whose updates and deletions it heard.
struct BoardHub
{
    TestHubAccount account;
    QString token;
    std::unique_ptr<XMPPMessenger> messenger;
    std::unique_ptr<Plovant::PlovantAPI> api;
    std::unique_ptr<PlovantPersintenceAPI> persistence;
    std::unique_ptr<PictureDownloader> pictures;
    std::unique_ptr<CanvasManager> manager;
    std::unique_ptr<HubWorkspaceModel> workspace;
    QStringList updated;
    QStringList deleted;

    ~BoardHub()
    {
        if (manager)
            manager->setPersistence(nullptr);
    }
};

} // namespace

class TestLocalCopies : public QObject
{
    Q_OBJECT

private:
    HubPeers m_peers;
    QNetworkAccessManager m_network;
    BoardHub m_source;
    BoardHub m_copy;
    QString m_workspace;
    QString m_board;

    StandInReply rest(const BoardHub& hub, const QByteArray& verb, const QString& path, const QByteArray& body = QByteArray())
    {
        return standInRequest(m_network, verb, m_peers.cloud().baseUrl() + path, hub.token, body, jsonType, true, 20000);
    }

    bool signIn(BoardHub& hub, const QString& id, const QString& name)
    {
        hub.account = m_peers.addHub(id, name);
        hub.token = m_peers.cloud().issueToken(hub.account.serial);
        hub.messenger = std::make_unique<XMPPMessenger>();
        if (!m_peers.signInMessenger(*hub.messenger, hub.account, hub.account.id))
            return false;
        hub.messenger->setHubId(hub.account.id);
        hub.messenger->setHubName(hub.account.name);
        Plovant::ClientSettings settings = cloudClientSettings(m_peers.cloud());
        hub.api = std::make_unique<Plovant::PlovantAPI>(settings);
        hub.api->setApiToken(hub.token);
        hub.persistence = std::make_unique<PlovantPersintenceAPI>(hub.api.get());
        hub.pictures = std::make_unique<PictureDownloader>(settings, &ImageCache::instance());
        hub.manager = std::make_unique<CanvasManager>();
        hub.manager->setRealTimeClient(nullptr);
        hub.manager->setPersistence(hub.persistence.get());
        hub.manager->setPictureDownloader(hub.pictures.get());
        // As the program wires them through the hub controller.
        XMPPMessenger* messenger = hub.messenger.get();
        CanvasManager* manager = hub.manager.get();
        connect(messenger, &XMPPMessenger::itemCreated, manager, &CanvasManager::onPersistenceItemCreated);
        connect(messenger, &XMPPMessenger::itemUpdated, manager, &CanvasManager::onPersistenceItemUpdated);
        connect(messenger, &XMPPMessenger::itemDeleted, manager, &CanvasManager::onPersistenceItemDeleted);
        connect(messenger, &XMPPMessenger::undoRedoStatus, manager, &CanvasManager::onUndoRedoStatus);
        // Noted after the manager has taken the event.
        BoardHub* heard = &hub;
        connect(messenger, &XMPPMessenger::itemUpdated, manager, [heard](const QString&, const QString& item) { heard->updated << item; },
                Qt::QueuedConnection);
        connect(messenger, &XMPPMessenger::itemDeleted, manager, [heard](const QString&, const QStringList& items) { heard->deleted << items; },
                Qt::QueuedConnection);
        return true;
    }

    // The hub shows the board of the workspace, loaded.
    bool show(BoardHub& hub, const QString& board)
    {
        hub.workspace = std::make_unique<HubWorkspaceModel>();
        hub.workspace->setUuid(m_workspace);
        hub.workspace->setWidth(3840);
        hub.workspace->setHeight(2160);
        HubBoardModel model;
        model.setUuid(board);
        model.setPosition(1);
        hub.workspace->addBoard(&model);
        hub.workspace->setActiveBoardNumber(1);
        QSignalSpy finished(hub.manager.get(), &CanvasManager::progressBarFinished);
        hub.manager->changeToActiveBoard(hub.workspace.get());
        return hub.manager->whiteboard() && (finished.count() > 0 || finished.wait(20000));
    }

    // The records of the service's board: service id -> content.
    QMap<QString, QJsonObject> recordsOf(const QString& board)
    {
        QMap<QString, QJsonObject> records;
        for (const QJsonValue& value : m_peers.cloud().control("GET", "/state")["boards"].toArray())
            if (value["uuid"].toString() == board)
                for (const QJsonValue& item : value["items"].toArray())
                    records.insert(item["uuid"].toString(), QJsonDocument::fromJson(item["content"].toString().toUtf8()).object());
        return records;
    }

private slots:
    void initTestCase()
    {
        registerTypes();
        QString error;
        QVERIFY2(m_peers.start(&error), qPrintable(error));
        QVERIFY(signIn(m_source, QStringLiteral("730001"), QStringLiteral("Source")));
        QVERIFY(signIn(m_copy, QStringLiteral("730002"), QStringLiteral("Copy")));
        const StandInReply created = rest(m_source, "POST", "/sec/hub/workspaces", R"({"title":"Copies","description":"","width":3840,"height":2160})");
        QCOMPARE(created.status, 201);
        m_workspace = created.json().value("uuid").toString();
        m_board = created.json().value("boards").toArray().first()["uuid"].toString();
        QCOMPARE(rest(m_source, "PUT", "/sec/hub/workspaces/" + m_workspace + "/grant-access",
                      QJsonDocument(QJsonObject { { "hubId", m_copy.account.id } }).toJson()).status,
                 204);
        QSignalSpy open(m_source.messenger.get(), &XMPPMessenger::workspaceOpen);
        QVERIFY(m_source.messenger->openWorkspace(m_workspace) && open.wait(10000));
        QSignalSpy joined(m_copy.messenger.get(), &XMPPMessenger::workspaceJoined);
        QVERIFY(m_copy.messenger->joinWorkspace(m_workspace) && joined.wait(10000));
    }

    void cleanupTestCase()
    {
        for (BoardHub* hub : { &m_source, &m_copy }) {
            if (hub->manager)
                hub->manager->setPersistence(nullptr);
            hub->manager.reset();
            hub->messenger.reset();
        }
    }

    // One hub draws on the source board, the board is copied, and the other hub shows the copy and
    // moves and erases the copy's item there: the hub that shows the source keeps its item where it
    // was, under its own record, and so does the service. Before, the copy's item had the source's
    // record id (and its content named the source's board): the source's hub took its item off its
    // board when the copy's was erased.
    void changesOnTheCopyLeaveTheSource()
    {
        QVERIFY(show(m_source, m_board));
        QSignalSpy stored(m_source.persistence.get(), &PersistenceAPI::itemCreated);
        ShapeModel* drawn = ShapeFactory::getInstance().create(rectangleJson(1));
        const QUuid shape = drawn->uuid();
        m_source.manager->whiteboard()->addShapeFromModel(drawn, true, true);
        QVERIFY(stored.wait(10000));
        const QByteArray sourceRecord = stored.first().at(1).toByteArray();

        const StandInReply copied = rest(m_source, "POST", "/sec/hub/workspaces/" + m_workspace + "/boards/copy",
                                         QJsonDocument(QJsonObject { { "sourceBoardUuid", m_board }, { "title", "Copy" }, { "description", "" } }).toJson());
        QCOMPARE(copied.status, 201);
        const QString copy = copied.json().value("uuid").toString();
        QVERIFY(show(m_copy, copy));
        WhiteboardCanvas* copyBoard = m_copy.manager->whiteboard();
        QTRY_VERIFY_WITH_TIMEOUT(copyBoard->getShape(shape), 10000);
        const QByteArray copyRecord = copyBoard->getShape(shape)->externalId();

        // Moved on the copy.
        QSignalSpy updated(m_copy.persistence.get(), &PersistenceAPI::itemUpdated);
        ShapeModel* model = copyBoard->getShapeModel(shape);
        model->setPosition(QPointF(640, 6));
        copyBoard->engine()->reportShapeTransformed(shape, ShapeTransform(QPointF(640, 6), 0, 1), true);
        QVERIFY(updated.wait(10000));
        QTRY_VERIFY_WITH_TIMEOUT(m_source.updated.contains(QString::fromUtf8(copyRecord)), 10000);
        WhiteboardCanvas* sourceBoard = m_source.manager->whiteboard();
        QVERIFY(sourceBoard->getShape(shape));
        QCOMPARE(sourceBoard->getShapeModel(shape)->position().x(), 5.0);

        // Erased on the copy.
        QSignalSpy deleted(m_copy.persistence.get(), &PersistenceAPI::itemDeleted);
        copyBoard->deleteItemByUuid(shape, true);
        QVERIFY(deleted.wait(10000));
        QTRY_VERIFY_WITH_TIMEOUT(m_source.deleted.contains(QString::fromUtf8(copyRecord)), 10000);
        QVERIFY2(sourceBoard->getShape(shape), "the source's hub took its item off the board");
        QCOMPARE(sourceBoard->getShape(shape)->externalId(), sourceRecord);
        QCOMPARE(sourceBoard->getShapeModel(shape)->position().x(), 5.0);
        QCOMPARE(recordsOf(m_board).keys(), QStringList { QString::fromUtf8(sourceRecord) });
        QVERIFY(recordsOf(copy).isEmpty());
    }

    // Every item of a copied board or workspace is a new record whose content names the copy's
    // board and workspace, noted as created by the copy in the item history.
    void copiesHaveRecordsOfTheirOwn_data()
    {
        QTest::addColumn<bool>("workspace"); // a copy of the workspace, else of its board
        QTest::newRow("a board copied") << false;
        QTest::newRow("a workspace copied") << true;
    }

    void copiesHaveRecordsOfTheirOwn()
    {
        QFETCH(bool, workspace);
        const QString items = "/sec/hub/workspaces/" + m_workspace + "/boards/" + m_board + "/items";
        QStringList sources;
        // Shapes of the row's own: the source's hub shows them as they come.
        const int first = workspace ? 20 : 10;
        for (int n = first; n < first + 3; ++n) {
            const QString content = CanvasItem::contentText(m_workspace, m_board, rectangleJson(n));
            const StandInReply created = rest(m_source, "POST", items, QJsonDocument(QJsonObject { { "content", content } }).toJson());
            QCOMPARE(created.status, 201);
            sources << created.json().value("uuid").toString();
        }
        QString copyWorkspace = m_workspace;
        QString copyBoard;
        if (workspace) {
            const StandInReply copied = rest(m_source, "POST", "/sec/hub/workspaces/copy",
                                             QJsonDocument(QJsonObject { { "sourceWorkspaceUuid", m_workspace }, { "title", "Copied" }, { "description", "" } }).toJson());
            QCOMPARE(copied.status, 201);
            copyWorkspace = copied.json().value("uuid").toString();
            copyBoard = copied.json().value("boards").toArray().first()["uuid"].toString();
        } else {
            const StandInReply copied = rest(m_source, "POST", "/sec/hub/workspaces/" + m_workspace + "/boards/copy",
                                             QJsonDocument(QJsonObject { { "sourceBoardUuid", m_board }, { "title", "Again" }, { "description", "" } }).toJson());
            QCOMPARE(copied.status, 201);
            copyBoard = copied.json().value("uuid").toString();
        }
        const QMap<QString, QJsonObject> source = recordsOf(m_board);
        const QMap<QString, QJsonObject> copies = recordsOf(copyBoard);
        QCOMPARE(copies.size(), source.size());
        const QJsonObject history = m_peers.cloud().control("GET", "/history").toObject();
        QSet<QString> shapes;
        for (auto it = copies.cbegin(); it != copies.cend(); ++it) {
            QVERIFY2(!source.contains(it.key()), qPrintable("the copy holds the source's record " + it.key()));
            QCOMPARE(it.value()["boardid"].toString(), copyBoard);
            QCOMPARE(it.value()["canvasid"].toString(), copyWorkspace);
            QCOMPARE(history[it.key()].toArray().first()["change"].toString(), QString("created"));
            shapes << it.value()["uuid"].toString();
        }
        for (const QString& id : sources)
            QVERIFY(shapes.contains(source.value(id)["uuid"].toString()));
    }
};

TESSARY_TEST_MAIN(TestLocalCopies, QGuiApplication)
#include "tst_localcopies.moc"
