// The canvas manager with another hub's shapes shown from its live commands before their records
// are known: commands of the board left or sent before the room's join is confirmed, text boxes
// written, moved or dropped by their hub, and the record each comes to show. The fixture is the
// cloud stand-in and the room server, with other hubs as clients of the room and as announcements
// of the hub server (VisitsFixture.h).

#include "tests/canvas/VisitsFixture.h"
#include "tests/common/TestEnvironment.h"
#include "whiteboard/tools/MoveTool.h"

#include <QSet>
#include <QThread>
#include <QTimer>

#include <algorithm>

using namespace managertest;
using namespace visitstest;

class TestCanvasManagerLive : public VisitsTest
{
    Q_OBJECT

private slots:
    void initTestCase() { start(); }
    void init() { reset(); }
    void cleanup() { f.finish(); }

    // Another hub's text box is shown from its live commands, still empty when it came (so the
    // board's model was not told of it), and its record is announced afterwards: restyled here,
    // the record takes the new fill.
    void textBoxShownLiveThenStoredTakesARestyleHere()
    {
        QVERIFY(f.open());
        const QString id = QUuid::createUuid().toString();
        const QJsonObject box { { "uuid", id }, { "type", int(MoxelTypes::Text) }, { "text", "" },
                                { "position", QJsonObject { { "x", 40 }, { "y", 50 } } },
                                { "size", QJsonObject { { "width", 200 }, { "height", 60 } } } };
        f.whiteboard()->addShapeFromModel(ShapeFactory::getInstance().create(box), false, true);
        IShape* shape = f.whiteboard()->getShape(QUuid(id));
        QVERIFY(shape);
        shape->setText(QStringLiteral("Written there"), false);

        QJsonObject stored;
        shape->model()->toJson(stored);
        const QString content = CanvasItem::contentText(f.workspace, f.board, stored);
        answerOf(f.rest.api().addItem(f.workspace, f.board, content));
        const QList<ServiceRecord> records = f.recordsOfShape(f.board, id.toUtf8());
        QCOMPARE(records.size(), 1);
        f.manager->onPersistenceItemCreated(f.workspace, QString::fromUtf8(records.first().id), records.first().creationTs, content, "Other");
        QCOMPARE(shape->externalId(), records.first().id);

        const QColor fill(0xd0, 0x20, 0x20);
        shape->setBrushColor(fill);
        f.whiteboard()->reportRestyled(shape);
        QTRY_COMPARE_WITH_TIMEOUT(f.recordsOfShape(f.board, id.toUtf8()).value(0).content.value("brushColor").toDouble(),
                                  double(qint32(fill.rgba())), 5000);
    }

    void liveCommandOfTheBoardLeft_data()
    {
        QTest::addColumn<bool>("board"); // the command names its board
        QTest::newRow("named by its board") << true;
        QTest::newRow("from a hub that does not name it") << false;
    }

    // Another hub starts a stroke on the first board; the room relays it while this hub is still
    // in that room, and this hub handles it once it has switched to the second board: the stroke
    // is not drawn there, and nothing of it is stored.
    void liveCommandOfTheBoardLeft()
    {
        QFETCH(bool, board);
        const QString second = f.addBoard();
        QVERIFY(f.open());
        QVERIFY(roomHas(f.board, 1));
        std::unique_ptr<SocketIOClient> other = otherHubInRoom(QStringLiteral("TSY-VISITS-0002"), f.board, 2);
        QVERIFY(other);
        MessageCapture log(QtInfoMsg);
        const QString stroke = QUuid::createUuid().toString();
        other->sendRealtimeCommand(liveCommand(RealTimeAction::ShapeStart, stroke, "hub-other", board ? f.board : QString()));
        // The command crosses the room server and waits on this hub's side of the connection
        // while the hub switches, without a turn of its event loop.
        QThread::msleep(700);
        QSignalSpy finished(f.manager.get(), &CanvasManager::progressBarFinished);
        select(2);
        QVERIFY(finished.wait(10000));
        // Dropped with a log line, or (wrongly) drawn: either way it has arrived.
        QTRY_VERIFY_WITH_TIMEOUT(log.contains(QStringLiteral("Live command")) || f.whiteboard()->isDrawingOpen(stroke), 10000);
        QVERIFY(!f.whiteboard()->isDrawingOpen(stroke));
        QVERIFY(!f.whiteboard()->getShape(QUuid(stroke)));
        other->sendRealtimeCommand(liveCommand(RealTimeAction::ShapeEnd, stroke, "hub-other", board ? f.board : QString()));
        f.manager->onHubLeft(f.workspace, "hub-other", "Other");
        QTest::qWait(300);
        QVERIFY(f.standIn().waitForMarker());
        QVERIFY(!f.whiteboard()->getShape(QUuid(stroke)));
        QCOMPARE(f.recordsOfShape(second, stroke.toUtf8()).size(), 0);
        QCOMPARE(f.recordsOfShape(f.board, stroke.toUtf8()).size(), 0);
    }

    void moveOfATextBoxWrittenByAnotherHub_data()
    {
        QTest::addColumn<bool>("heardFirst"); // its creation is heard before the move
        QTest::addColumn<bool>("draggedThere"); // the other hub starts dragging it before its creation is heard
        QTest::newRow("moved before its creation is heard") << false << false;
        QTest::newRow("moved, then dragged there, before its creation is heard") << false << true;
        QTest::newRow("moved once its creation is heard") << true << false;
    }

    // Another hub writes a text box (shown here from its live commands, empty at first), and this
    // hub moves it to x = 50: the move is stored on the box's record, which the other hub made;
    // as made here, also when the other hub's drag of it, still under way, shows it elsewhere.
    void moveOfATextBoxWrittenByAnotherHub()
    {
        QFETCH(bool, heardFirst);
        QFETCH(bool, draggedThere);
        const QString box = QUuid::createUuid().toString();
        std::unique_ptr<SocketIOClient> other = otherHubWithABox(box);
        QVERIFY(other);
        other->sendRealtimeCommand(liveTextCommand(RealTimeAction::Text, box, "hub-other", f.board, "Note"));
        other->sendRealtimeCommand(liveTextCommand(RealTimeAction::Unlock, box, "hub-other", f.board));
        auto shown = [&] { return f.whiteboard()->getShape(QUuid(box)); };
        QTRY_VERIFY_WITH_TIMEOUT(shown() && shown()->model()->text() == "Note" && shown()->currentState() != MoxelTypes::Locked, 10000);

        // The other hub's record of the box, as it wrote it.
        QJsonObject written;
        shown()->model()->toJson(written);
        answerOf(f.rest.api().addItem(f.workspace, f.board, CanvasItem::contentText(f.workspace, f.board, written)));
        f.standIn().clearRequests();
        const ServiceRecord record = f.recordsOfShape(f.board, box.toUtf8()).value(0);
        QVERIFY(!record.id.isEmpty());
        auto announce = [&] {
            f.manager->onPersistenceItemCreated(f.workspace, QString::fromUtf8(record.id), record.creationTs,
                                                CanvasItem::contentText(f.workspace, f.board, record.content), "Other");
        };
        if (heardFirst) {
            announce();
            QCOMPARE(shown()->externalId(), record.id);
        }
        f.move(QUuid(box), 50);
        if (draggedThere) {
            other->sendRealtimeCommand(liveTextCommand(RealTimeAction::Lock, box, "hub-other", f.board));
            other->sendRealtimeCommand(liveTextCommand(RealTimeAction::Position, box, "hub-other", f.board, QString(), { 300, 120 }));
            QTRY_COMPARE_WITH_TIMEOUT(shown()->position().x(), 300.0, 10000);
        }
        if (!heardFirst)
            announce();
        QTRY_COMPARE_WITH_TIMEOUT(f.recordsOfShape(f.board, box.toUtf8()).value(0).content.value("position")["x"].toDouble(), 50.0, 10000);
        QVERIFY(f.standIn().waitForMarker());
        QCOMPARE(f.recordsOfShape(f.board, box.toUtf8()).size(), 1);
        QCOMPARE(f.recordsOfShape(f.board, box.toUtf8()).first().content.value("text").toString(), QStringLiteral("Note"));
        QCOMPARE(f.manager->pendingUpdateCount(), 0);
    }

    void aTextBoxItsHubDroppedUnwritten_data()
    {
        QTest::addColumn<bool>("erased"); // erased here, else moved here
        QTest::newRow("moved here") << false;
        QTest::newRow("erased here") << true;
    }

    // Another hub's empty text box, shown here from its live commands, is moved or erased here
    // before any record of it is known; then its hub drops it unwritten (its deletion comes live,
    // as when that hub leaves the board with the box still empty). No record ever comes: the
    // change or erasure made here goes with the box instead of waiting for ever.
    void aTextBoxItsHubDroppedUnwritten()
    {
        QFETCH(bool, erased);
        const QString box = QUuid::createUuid().toString();
        std::unique_ptr<SocketIOClient> other = otherHubWithABox(box);
        QVERIFY(other);
        other->sendRealtimeCommand(liveTextCommand(RealTimeAction::Unlock, box, "hub-other", f.board));
        auto shown = [&] { return f.whiteboard()->getShape(QUuid(box)); };
        QTRY_VERIFY_WITH_TIMEOUT(shown() && shown()->currentState() != MoxelTypes::Locked, 10000);
        if (erased) {
            f.whiteboard()->deleteItem(shown(), true);
            QVERIFY(!shown());
            QCOMPARE(f.manager->pendingDeletionCount(), 1);
        } else {
            f.move(QUuid(box), 50);
            QCOMPARE(f.manager->pendingUpdateCount(), 1);
        }
        other->sendRealtimeCommand(liveTextCommand(RealTimeAction::Delete, box, "hub-other", f.board));
        QTRY_VERIFY_WITH_TIMEOUT(f.manager->pendingUpdateCount() == 0 && f.manager->pendingDeletionCount() == 0, 10000);
        QVERIFY(!shown());
        QVERIFY(f.standIn().waitForMarker());
        QVERIFY(f.recordsOfShape(f.board, box.toUtf8()).isEmpty());
    }

    void textBoxShownLiveTakesItsRecord_data()
    {
        QTest::addColumn<bool>("letGo"); // the other hub lets the box go before its record is heard
        QTest::addColumn<bool>("idFirst"); // the other hub's live command with the record's id comes first
        QTest::newRow("let go before its record is heard") << true << false;
        QTest::newRow("its id heard live first") << true << true;
        QTest::newRow("still held by the other hub") << false << false;
    }

    // Another hub writes a text box, shown here from its live commands at the tool's first size;
    // its record, announced afterwards, holds the width that hub fitted to the text, which no
    // live command carries: the box shows its record, and one the other hub still holds keeps
    // following it.
    void textBoxShownLiveTakesItsRecord()
    {
        QFETCH(bool, letGo);
        QFETCH(bool, idFirst);
        const QString box = QUuid::createUuid().toString();
        std::unique_ptr<SocketIOClient> other = otherHubWithABox(box);
        QVERIFY(other);
        other->sendRealtimeCommand(liveTextCommand(RealTimeAction::Text, box, "hub-other", f.board, "Note"));
        if (letGo)
            other->sendRealtimeCommand(liveTextCommand(RealTimeAction::Unlock, box, "hub-other", f.board));
        auto shown = [&] { return f.whiteboard()->getShape(QUuid(box)); };
        const MoxelTypes::ShapeState held = letGo ? MoxelTypes::Drawed : MoxelTypes::Locked;
        QTRY_VERIFY_WITH_TIMEOUT(shown() && shown()->model()->text() == "Note" && shown()->currentState() == held, 10000);
        QCOMPARE(shown()->width(), 450.0);

        QJsonObject written;
        shown()->model()->toJson(written);
        written.insert("size", QJsonObject { { "width", 278 }, { "height", 60 } });
        answerOf(f.rest.api().addItem(f.workspace, f.board, CanvasItem::contentText(f.workspace, f.board, written)));
        f.standIn().clearRequests();
        const ServiceRecord record = f.recordsOfShape(f.board, box.toUtf8()).value(0);
        QVERIFY(!record.id.isEmpty());
        if (idFirst) {
            RealTimeCommand named = RealTimeCommand::make(RealTimeAction::ExternalId, box);
            named.externalId = QString::fromUtf8(record.id);
            named.origin = "hub-other";
            named.board = f.board;
            other->sendRealtimeCommand(QString::fromUtf8(RealTimeCodec::encode(named)));
            QTRY_COMPARE_WITH_TIMEOUT(shown()->externalId(), record.id, 10000);
        }
        f.manager->onPersistenceItemCreated(f.workspace, QString::fromUtf8(record.id), record.creationTs,
                                            CanvasItem::contentText(f.workspace, f.board, record.content), "Other");
        QVERIFY(shown());
        QCOMPARE(shown()->externalId(), record.id);
        QCOMPARE(shown()->width(), 278.0);
        QCOMPARE(shown()->model()->size(), QSizeF(278, 60));
        QCOMPARE(shown()->model()->text(), QStringLiteral("Note"));
        QCOMPARE(qint64(shown()->model()->modificationDate()), record.creationTs);
        QCOMPARE(shown()->currentState(), held);
        f.checkShowsItsRecord(f.board);
        if (QTest::currentTestFailed())
            return;
        if (!letGo) {
            other->sendRealtimeCommand(liveTextCommand(RealTimeAction::Position, box, "hub-other", f.board, QString(), { 300, 120 }));
            QTRY_COMPARE_WITH_TIMEOUT(shown()->position().x(), 300.0, 10000);
        }
    }

    void commandsBeforeTheJoinIsConfirmed_data()
    {
        QTest::addColumn<bool>("named"); // the command names the board of the room
        QTest::newRow("naming the board of the room") << true;
        QTest::newRow("naming no board") << false;
    }

    // The room server confirms no join. Another hub's live command that names the board of the
    // room counts at once, before any confirmation: the stroke it starts is shown. One that names
    // no board could be another room's, sent before the server handled the join: it waits for the
    // join to be confirmed, and one that comes before is dropped (a named one sent after it, shown,
    // tells that it came).
    void commandsBeforeTheJoinIsConfirmed()
    {
        QFETCH(bool, named);
        m_room.control("POST", "/config", QJsonObject { { "confirmJoins", false } });
        QVERIFY(f.open());
        QVERIFY(roomHas(f.board, 1));
        std::unique_ptr<SocketIOClient> other = otherHubInRoom(QStringLiteral("TSY-VISITS-0002"), f.board, 2);
        m_room.control("POST", "/config", QJsonObject { { "confirmJoins", true } });
        QVERIFY(other);
        QVERIFY(!f.realTime->hasJoinedRoom());
        const QString stroke = QUuid::createUuid().toString();
        const QString after = QUuid::createUuid().toString();
        other->sendRealtimeCommand(liveCommand(RealTimeAction::ShapeStart, stroke, "hub-other", named ? f.board : QString()));
        other->sendRealtimeCommand(liveCommand(RealTimeAction::ShapeStart, after, "hub-other", f.board, { 400, 400 }));
        QTRY_VERIFY_WITH_TIMEOUT(f.whiteboard()->isDrawingOpen(after), 10000);
        QCOMPARE(f.whiteboard()->isDrawingOpen(stroke), named);
        QVERIFY(!f.realTime->hasJoinedRoom());
    }

    // A third hub draws a stroke live, shown on this hub and a second one from its commands (with
    // each hub's own clock as its creation time). The service stores it twice (its creation sent
    // again after its deadline): R1, then R2. The drawer's live command names R2 before the hub
    // server's announcement of R1 reaches this hub (room server and hub server are separate
    // channels). This hub hears R1, then R2; the second hub R2, then R1. Each settles by the times
    // the service gave alone: both keep R1, and the service ends holding the stroke once, under R1,
    // which both show.
    void liveRecordNamedBeforeTheEarlierAnnouncement()
    {
        QVERIFY(f.open());
        QVERIFY(roomHas(f.board, 1));
        const SocketIOClient::Settings secondRoom = roomSettings(QStringLiteral("TSY-VISITS-0003"));
        std::unique_ptr<OtherHub> second = f.openOtherHub(&secondRoom);
        QVERIFY(second && roomHas(f.board, 2));
        std::unique_ptr<SocketIOClient> drawer = otherHubInRoom(QStringLiteral("TSY-VISITS-0002"), f.board, 3);
        QVERIFY(drawer);
        const QString stroke = QUuid::createUuid().toString();
        drawer->sendRealtimeCommand(liveCommand(RealTimeAction::ShapeStart, stroke, "hub-drawer", f.board));
        drawer->sendRealtimeCommand(liveCommand(RealTimeAction::ShapeUpdate, stroke, "hub-drawer", f.board, { 300, 200 }));
        drawer->sendRealtimeCommand(liveCommand(RealTimeAction::ShapeEnd, stroke, "hub-drawer", f.board, { 300, 200 }));
        const QUuid id(stroke);
        const auto shownOn = [&id](CanvasManager& manager) { return manager.whiteboard()->getShape(id); };
        QTRY_VERIFY_WITH_TIMEOUT(shownOn(*f.manager) && !f.whiteboard()->isDrawingOpen(stroke), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(shownOn(*second->manager) && !second->manager->whiteboard()->isDrawingOpen(stroke), 10000);

        QJsonObject drawn;
        shownOn(*f.manager)->model()->toJson(drawn);
        const QString content = CanvasItem::contentText(f.workspace, f.board, drawn);
        answerOf(f.rest.api().addItem(f.workspace, f.board, content));
        QTest::qWait(5);
        answerOf(f.rest.api().addItem(f.workspace, f.board, content));
        f.standIn().clearRequests();
        QList<ServiceRecord> records = f.recordsOfShape(f.board, stroke.toUtf8());
        QCOMPARE(records.size(), 2);
        const ServiceRecord r1 = records.first(), r2 = records.last();
        QVERIFY(r1.creationTs < r2.creationTs);

        RealTimeCommand named = RealTimeCommand::make(RealTimeAction::ExternalId, stroke);
        named.externalId = QString::fromUtf8(r2.id);
        named.origin = "hub-drawer";
        named.board = f.board;
        drawer->sendRealtimeCommand(QString::fromUtf8(RealTimeCodec::encode(named)));
        QTRY_COMPARE_WITH_TIMEOUT(shownOn(*f.manager)->externalId(), r2.id, 10000);
        QTRY_COMPARE_WITH_TIMEOUT(shownOn(*second->manager)->externalId(), r2.id, 10000);

        const auto announce = [&](CanvasManager& manager, const ServiceRecord& record) {
            manager.onPersistenceItemCreated(f.workspace, QString::fromUtf8(record.id), record.creationTs,
                                             CanvasItem::contentText(f.workspace, f.board, record.content), "Drawer");
        };
        announce(*f.manager, r1);
        QVERIFY(f.standIn().waitForMarker());
        QVERIFY2(f.recordsOfShape(f.board, stroke.toUtf8()).size() == 2, "a record was deleted before its time was known");
        announce(*second->manager, r2);
        announce(*second->manager, r1);
        announce(*f.manager, r2);
        QTRY_COMPARE_WITH_TIMEOUT(f.recordsOfShape(f.board, stroke.toUtf8()).size(), 1, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(f.manager->retryCount() == 0 && second->manager->retryCount() == 0, 10000);
        QVERIFY(f.standIn().waitForMarker());
        records = f.recordsOfShape(f.board, stroke.toUtf8());
        QCOMPARE(records.size(), 1);
        QCOMPARE(records.first().id, r1.id);
        QCOMPARE(shownOn(*f.manager)->externalId(), r1.id);
        QCOMPARE(shownOn(*second->manager)->externalId(), r1.id);
    }
};

TESSARY_TEST_MAIN(TestCanvasManagerLive, QGuiApplication)
#include "tst_canvasmanagerlive.moc"
