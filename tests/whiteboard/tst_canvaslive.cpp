// The canvas between hubs: the live commands of other hubs (what they may touch, external ids,
// locks, drawings), and what this hub sends and lets go (tst_canvasupdates has the service's item
// updates).
#include "CanvasFixture.h"
#include "tests/whiteboard/StoredShapes.h"
#include "whiteboard/ShapeFactory.h"
#include "whiteboard/items/GroupedShape.h"
#include "whiteboard/tools/MoveTool.h"
#include "whiteboard/items/ImageItem.h"
#include "whiteboard/realtime/MoxelAPIRealTimeListener.h"
#include "whiteboard/realtime/LiveCommandGate.h"
#include "whiteboard/realtime/RealTimeCodec.h"
#include "whiteboard/shapes/ImageModel.h"
#include "whiteboard/shapes/TextModel.h"

#include "tests/common/OutputCapture.h"
#include "tests/common/TestEnvironment.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>

namespace {

// The board's codec with its transport replaced by a record of the actions sent.
class RecordedTransport : public MoxelAPIRealTimeListener
{
    Q_OBJECT

public:
    QList<int> actions;
    void sendRealTimeCommand(QString command) override
    {
        actions << QJsonDocument::fromJson(command.toUtf8()).object().value(QStringLiteral("action")).toInt(-1);
        emit sent(command);
    }

signals:
    void sent(QString command);
};

// Another hub's live drawing commands, as its codec writes them.
// origin: the hub that draws, when its commands name it.
QString drawingStart(const QString& id, MoxelTypes::ShapeType type, const QPointF& at, const QString& origin = QString())
{
    RealTimeCommand command = RealTimeCommand::make(RealTimeAction::ShapeStart, id);
    command.type = type;
    command.position = at;
    command.lineColor = qint32(0xffff0000u);
    command.lineWidth = 4;
    command.origin = origin;
    return QString::fromUtf8(RealTimeCodec::encode(command));
}

QString drawingPoint(const QString& id, MoxelTypes::ShapeType type, const QPointF& at)
{
    RealTimeCommand command = RealTimeCommand::make(RealTimeAction::ShapeUpdate, id);
    command.type = type;
    command.position = at;
    return QString::fromUtf8(RealTimeCodec::encode(command));
}

// When the service's announcements of a live drawing's record, created and deleted, come here.
enum class Service { Silent, WhileFinishing, BeforeTheDrawing };

} // namespace

class TestCanvasLive : public QObject
{
    Q_OBJECT

private slots:
    void remoteStartTypes_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("drawn");
        QTest::newRow("pen") << int(MoxelTypes::Pen) << true;
        QTest::newRow("highlight") << int(MoxelTypes::Highlight) << true;
        QTest::newRow("rectangle") << int(MoxelTypes::Rectangle) << true;
        QTest::newRow("arrow") << int(MoxelTypes::Arrow) << true;
        QTest::newRow("text box") << int(MoxelTypes::Text) << true;
        QTest::newRow("post-it note") << int(MoxelTypes::PostIt) << true;
        QTest::newRow("image") << int(MoxelTypes::Image) << false;
        QTest::newRow("office document") << int(MoxelTypes::OfficeDocument) << false;
        QTest::newRow("selection group") << int(MoxelTypes::GroupedShape) << false;
        QTest::newRow("selection") << int(MoxelTypes::Selection) << false;
        QTest::newRow("eraser") << int(MoxelTypes::Eraser) << false;
    }

    // Another hub may draw live only what the drawing, text and note tools replay.
    void remoteStartTypes()
    {
        QFETCH(int, type);
        QFETCH(bool, drawn);
        CanvasFixture f;
        if (!drawn)
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression("refused: shapes of type"));
        const QString id = QUuid::createUuid().toString();
        QCOMPARE(f.canvas->startDrawing(id, MoxelTypes::ShapeType(type), { 50, 50 }, Qt::red, 4, Qt::transparent),
                 drawn);
        QCOMPARE(f.canvas->remoteDrawingCount(), drawn ? 1 : 0);
        f.canvas->resetDrawing(id, MoxelTypes::ShapeType(type));
        QCOMPARE(f.canvas->remoteDrawingCount(), 0);
    }

    // Moves and turns follow another hub only while it holds the shape; sizes always; ids of no
    // shape and the local selection group are left alone.
    void remoteEditsNeedTheLock()
    {
        CanvasFixture f;
        IShape* shape = f.add(storedRectangle("item-1", 1000));
        const QString id = QString::fromLatin1(shape->id());
        f.canvas->applyPosition(id, MoxelTypes::Rectangle, { 400, 300 });
        f.canvas->applyTransformation(id, MoxelTypes::Rectangle, 45, 2);
        QCOMPARE(shape->position(), QPointF(64, 64));
        QCOMPARE(shape->rotation(), 0.0);
        f.canvas->applySize(id, MoxelTypes::Rectangle, { 50, 60 });
        QCOMPARE(shape->size(), QSizeF(50, 60));

        f.canvas->applyLock(id);
        QCOMPARE(shape->currentState(), MoxelTypes::Locked);
        f.canvas->applyPositionMultiple({ id, QUuid::createUuid().toString(), "junk" }, MoxelTypes::Rectangle, { 6, 6 });
        QCOMPARE(shape->position(), QPointF(70, 70));
        f.canvas->applyEndPosition(id, MoxelTypes::Rectangle, { 400, 300 });
        QCOMPARE(shape->model()->position(), QPointF(400, 300));
        // Versions come from the service only: the drag's record brings its own.
        QCOMPARE(shape->model()->modificationDate(), qint64(1000));
        f.canvas->applyUnlock(id);
        QCOMPARE(shape->currentState(), MoxelTypes::Drawed);

        f.canvas->applyDelete(QUuid::createUuid(), false);
        QCOMPARE(f.canvas->getShapesNumber(), 1);
        f.canvas->applyDelete(idOf(shape), false);
        QCOMPARE(f.canvas->getShapesNumber(), 0);
    }

    void liveDragEndTakesTheRecord_data()
    {
        QTest::addColumn<bool>("group");
        QTest::addColumn<bool>("unlockedFirst"); // the hub's unlock comes before the record's announcement
        QTest::newRow("one shape, announced while held") << false << false;
        QTest::newRow("one shape, announced once let go") << false << true;
        QTest::newRow("a selection group, announced while held") << true << false;
        QTest::newRow("a selection group, announced once let go") << true << true;
    }

    // Another hub lets go of a drag, and the service stores the drag's record at that same
    // millisecond, a pixel off what the live steps added up to here: the record's announcement
    // puts the stored position on show.
    void liveDragEndTakesTheRecord()
    {
        QFETCH(bool, group);
        QFETCH(bool, unlockedFirst);
        CanvasFixture f;
        IShape* shape = f.add(storedRectangle("item-1", 1000));
        IShape* other = f.add(storedRectangle("item-2", 1000, QPointF(500, 100)));
        const QString id = QString::fromLatin1(shape->id());
        const QStringList ids { id, QString::fromLatin1(other->id()) };
        if (group)
            f.canvas->applyLockMultiple(ids);
        else
            f.canvas->applyLock(id);
        QCOMPARE(shape->currentState(), MoxelTypes::Locked);
        f.canvas->applyPositionMultiple(ids, MoxelTypes::Rectangle, { 6, 6 });
        QCOMPARE(shape->position(), QPointF(70, 70));
        // The end command again until it falls within one millisecond, the one the record gets.
        qint64 before = 0, after = 0;
        for (int attempt = 0; attempt < 50 && (attempt == 0 || before != after); ++attempt) {
            before = QDateTime::currentMSecsSinceEpoch();
            if (group)
                f.canvas->applyEndPositionMultiple(ids, MoxelTypes::GroupedShape);
            else
                f.canvas->applyEndPosition(id, MoxelTypes::Rectangle, { 70, 70 });
            after = QDateTime::currentMSecsSinceEpoch();
        }
        QCOMPARE(before, after);
        QCOMPARE(shape->model()->position(), QPointF(70, 70));

        const QJsonDocument record = newerVersion(shape->model(), after, QPointF(1, 0));
        auto unlock = [&] {
            if (group)
                f.canvas->applyUnlockMultiple(ids);
            else
                f.canvas->applyUnlock(id);
        };
        if (unlockedFirst)
            unlock();
        f.canvas->updateItemWithInfo("item-1", record, after);
        f.flushDeletions();
        if (!unlockedFirst)
            unlock();
        IShape* now = f.canvas->getShape(QUuid(id));
        QVERIFY(now);
        QCOMPARE(now->currentState(), MoxelTypes::Drawed);
        QCOMPARE(now->model()->position(), QPointF(71, 70));
        QCOMPARE(now->model()->modificationDate(), after);
    }

    // An external id is set once, on a shape another hub drew, and never onto a second shape.
    void holdElsewhereEndsWhereItsLastGestureLeftTheShape_data()
    {
        QTest::addColumn<bool>("finished"); // the other hub's drag ends (EndPosition) before it goes on
        QTest::addColumn<bool>("putBack"); // the other hub leaves mid-drag: its last positions put it back
        QTest::addColumn<QPointF>("expected");
        QTest::newRow("a drag finished") << true << false << QPointF(120, 120);
        QTest::newRow("left mid-drag") << false << true << QPointF(300, 300);
        QTest::newRow("left in a second drag") << true << true << QPointF(120, 120);
    }

    // Another hub takes a shape this hub has just moved, before that hub has heard of the move, and
    // drags it. A drag it finishes is shown where it ended (its record follows). One it leaves
    // unfinished (it left the board) is put back by its last commands where that hub had the shape,
    // which is not where it stands here: the hold's end puts it back where it stood here when the
    // hold began, or where the other hub's last finished drag left it.
    void holdElsewhereEndsWhereItsLastGestureLeftTheShape()
    {
        QFETCH(bool, finished);
        QFETCH(bool, putBack);
        QFETCH(QPointF, expected);
        CanvasFixture f;
        IShape* shape = f.add(storedRectangle("item-1", 1000));
        const QString id = QString::fromLatin1(shape->id());
        const QPointF theirs = shape->model()->position();
        shape->model()->setPosition(QPointF(300, 300));
        f.canvas->applyLock(id);
        QCOMPARE(shape->currentState(), MoxelTypes::Locked);
        f.canvas->applyPosition(id, MoxelTypes::Rectangle, { 100, 100 });
        if (finished)
            f.canvas->applyEndPosition(id, MoxelTypes::Rectangle, { 120, 120 });
        if (putBack) {
            f.canvas->applyPosition(id, MoxelTypes::Rectangle, { 150, 150 });
            f.canvas->applyPosition(id, MoxelTypes::Rectangle, theirs);
        }
        f.canvas->applyUnlock(id);
        QCOMPARE(shape->currentState(), MoxelTypes::Drawed);
        QCOMPARE(shape->model()->position(), expected);
        QCOMPARE(shape->model()->modificationDate(), qint64(1000));
    }

    void externalIdOnceAndOnlyOnOthersShapes()
    {
        CanvasFixture f;
        auto* ownModel = MixedBoard::twoPoint<RectangleModel>({ 10, 10 }, { 50, 50 }, Qt::red, 2);
        IShape* own = f.add(ownModel, true);
        QVERIFY(own->createByUser());
        IShape* other = f.add(MixedBoard::twoPoint<RectangleModel>({ 100, 10 }, { 150, 50 }, Qt::red, 2));
        IShape* third = f.add(MixedBoard::twoPoint<RectangleModel>({ 200, 10 }, { 250, 50 }, Qt::red, 2));
        QVERIFY(!other->createByUser());

        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("ignored: the shape has its own"));
        f.canvas->applyExternalId(QString::fromLatin1(own->id()), "stolen");
        QVERIFY(own->externalId().isEmpty());
        f.canvas->applyExternalId(QString::fromLatin1(other->id()), "item-7");
        QCOMPARE(other->externalId(), QByteArray("item-7"));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("ignored: the shape has its own"));
        f.canvas->applyExternalId(QString::fromLatin1(other->id()), "item-8");
        QCOMPARE(other->externalId(), QByteArray("item-7"));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("ignored: another shape has it"));
        f.canvas->applyExternalId(QString::fromLatin1(third->id()), "item-7");
        QVERIFY(third->externalId().isEmpty());
        f.canvas->applyExternalId(QUuid::createUuid().toString(), "item-9");
        QVERIFY(!f.canvas->findShapeByExternalId("item-9"));
    }

    // A lock counts one user action until its unlock, only with a codec; an unlock without its
    // lock, a second unlock, or another hub's lock of a shape the local user holds ends no other
    // gesture's action.
    void lockCounter()
    {
        CanvasFixture f;
        IShape* a = f.add(storedRectangle("item-1", 1000));
        IShape* b = f.add(storedRectangle("item-2", 1000, QPointF(500, 100)));
        f.canvas->lock(a);
        QVERIFY(!f.canvas->actionInProgress());

        RecordedTransport transport;
        f.canvas->setRealTimeListener(&transport);
        QSignalSpy locks(f.canvas->engine(), &MoxelAPIImpl::lockUndoRedo);
        f.canvas->lock(a);
        f.canvas->lock(a);
        QCOMPARE(locks.size(), 1);
        QCOMPARE(f.canvas->heldLockCount(), 1);
        f.canvas->setActionInProgress(true); // another gesture
        f.canvas->unlock(b);
        f.canvas->unlock(a);
        f.canvas->unlock(a);
        f.canvas->unlock(nullptr);
        QVERIFY(f.canvas->actionInProgress());
        QCOMPARE(transport.actions, (QList<int> { 11, 13, 13, 13 }));

        // Another hub takes a shape the local user holds: that lock ends, nothing else.
        a->setCurrentState(MoxelTypes::Selected);
        f.canvas->lock(a);
        f.canvas->applyLock(QString::fromLatin1(a->id()));
        QCOMPARE(a->currentState(), MoxelTypes::Drawed);
        QCOMPARE(f.canvas->heldLockCount(), 0);
        QVERIFY(f.canvas->actionInProgress());
        b->setCurrentState(MoxelTypes::Selected);
        f.canvas->applyUnlock(QString::fromLatin1(b->id()));
        QVERIFY(f.canvas->actionInProgress());
        f.canvas->setActionInProgress(false);
        QVERIFY(!f.canvas->actionInProgress());

        // A board cleared while this hub holds a shape: the lock's action ends with it.
        a->setCurrentState(MoxelTypes::Drawed);
        f.canvas->lock(a);
        QVERIFY(f.canvas->actionInProgress());
        f.canvas->removeAllShapes();
        QCOMPARE(f.canvas->heldLockCount(), 0);
        QVERIFY(!f.canvas->actionInProgress());
        f.canvas->setRealTimeListener(nullptr);
    }

    // What the local user's manipulation sends: a single shape's own position whatever QML
    // passes, its size, text and turn.
    void sendingSide()
    {
        CanvasFixture f;
        IShape* shape = f.add(storedRectangle("item-1", 1000));
        f.canvas->updatePosition(shape, 5, 5);
        RecordedTransport transport;
        f.canvas->setRealTimeListener(&transport);
        f.canvas->updatePosition(shape, 5, 5);
        f.canvas->endUpdatePosition(shape);
        f.canvas->updateSize(shape);
        f.canvas->updateTransformation(shape);
        f.canvas->endTransformation(shape);
        f.canvas->updateText(shape, "x");
        f.canvas->updatePosition(nullptr, 1, 1);
        QCOMPARE(transport.actions, (QList<int> { 3, 5, 7, 8, 9, 10 }));
        f.canvas->setRealTimeListener(nullptr);
    }

    // The items laid over a shape (its text editor, its drag area) call the canvas with it as
    // it goes. Taken off the board, it is refused without being looked at: nothing is sent or
    // reported of it again, also from inside its destruction. A lock this hub held on it ends
    // its action as the shape goes (its unlock can no longer come), and so does its editing; the
    // other hubs are told it is let go once (a hub that removed it for the service while this hub
    // held it keeps it, locked, until then).
    void callsAboutAShapeThatLeft()
    {
        CanvasFixture f;
        IShape* kept = f.add(storedRectangle("item-1", 1000));
        IShape* deleted = f.add(storedRectangle("item-2", 1000, QPointF(500, 100)));
        IShape* removedElsewhere = f.add(storedRectangle("item-3", 1000, QPointF(900, 100)));
        RecordedTransport transport;
        f.canvas->setRealTimeListener(&transport);
        QSignalSpy removals(f.canvas->engine(), &MoxelAPIImpl::shapeRemoved);
        f.canvas->lock(removedElsewhere);
        f.canvas->lock(deleted);
        QCOMPARE(f.canvas->heldLockCount(), 2);
        removedElsewhere->setEditing(true);

        // One deleted here (as the editor deletes an empty box) and one by another hub or the
        // service while this hub held it.
        f.canvas->deleteItem(deleted, true);
        f.canvas->deleteItem(removedElsewhere, false);
        QCOMPARE(removals.size(), 2);
        QCOMPARE(f.canvas->heldLockCount(), 0);
        QVERIFY(!f.canvas->actionInProgress());
        QVERIFY(!removedElsewhere->isEditing());
        // Two locks; the erasure's unlock and deletion; the unlock of the one removed elsewhere.
        QCOMPARE(transport.actions, (QList<int> { 11, 11, 13, 15, 13 }));
        transport.actions.clear();

        // What the items laid over a shape may still call with it, before and while it goes.
        const auto callAbout = [&f](IShape* shape) {
            f.canvas->updateText(shape, QStringLiteral("late"));
            f.canvas->updatePosition(shape, 3, 3);
            f.canvas->endUpdatePosition(shape);
            f.canvas->updateSize(shape);
            f.canvas->updateTransformation(shape);
            f.canvas->endTransformation(shape);
            f.canvas->lock(shape);
            f.canvas->unlock(shape);
            f.canvas->shapeClicked(shape);
            f.canvas->shapeReleased(shape);
            f.canvas->shapeOverRubbishBin(shape, QPointF(1, 1));
            f.canvas->bringToFront(shape);
            f.canvas->nextShapeInDepth(shape, QPointF(1, 1));
            f.canvas->deleteItem(shape, true);
        };
        int destroyedCalls = 0;
        for (IShape* gone : { deleted, removedElsewhere }) {
            callAbout(gone);
            // A child item, as the editor is, whose parent goes from under it in the shape's
            // destruction.
            auto* child = new QQuickItem(gone);
            QObject::connect(child, &QQuickItem::parentChanged, child, [&, gone] {
                ++destroyedCalls;
                callAbout(gone);
            });
        }
        f.flushDeletions();
        QCOMPARE(destroyedCalls, 2);
        QCOMPARE(transport.actions, QList<int>());
        QCOMPARE(removals.size(), 2);
        QCOMPARE(f.canvas->heldLockCount(), 0);
        QVERIFY(!f.canvas->actionInProgress());
        QCOMPARE(f.canvas->getShapesNumber(), 1);

        // The shape still on the board is worked on as before.
        callAbout(kept);
        QCOMPARE(transport.actions, (QList<int> { 10, 3, 5, 7, 8, 9, 11, 13, 13, 15 }));
        QCOMPARE(removals.size(), 3);
        f.canvas->setRealTimeListener(nullptr);
    }

    void commandsOfTheirBoardOnly_data()
    {
        QTest::addColumn<QString>("named"); // the board the command names
        QTest::addColumn<bool>("drawn");
        QTest::newRow("the board shown") << "board-shown" << true;
        QTest::newRow("another board") << "board-left" << false;
        QTest::newRow("none (a hub that does not say)") << QString() << true;
    }

    // A received command that the board's owner refuses (one naming another board than the one on
    // show: a command of a board left) changes nothing. Commands sent name this hub and the board
    // on show.
    void commandsOfTheirBoardOnly()
    {
        QFETCH(QString, named);
        QFETCH(bool, drawn);
        CanvasFixture f;
        RecordedTransport transport;
        // As the board's owner decides: the board on show, and no other.
        struct : LiveCommandGate {
            QString boardOnShow() const override { return "board-shown"; }
            bool admits(const QString& board) const override { return board.isEmpty() || board == boardOnShow(); }
        } gate;
        transport.setWhiteboardCanvas(f.canvas);
        transport.setGate(&gate);
        transport.setOrigin("hub-here");
        const QString id = QUuid::createUuid().toString();
        QJsonObject start = QJsonDocument::fromJson(drawingStart(id, MoxelTypes::Pen, { 50, 50 }, "hub-there").toUtf8()).object();
        if (!named.isEmpty())
            start.insert("board", named);
        transport.onRealTimeCommandReceive(QString::fromUtf8(QJsonDocument(start).toJson(QJsonDocument::Compact)));
        QCOMPARE(f.canvas->isDrawingOpen(id), drawn);
        f.canvas->resetDrawing(id, MoxelTypes::Pen);

        QStringList sent;
        QObject::connect(&transport, &RecordedTransport::sent, [&sent](const QString& text) { sent << text; });
        transport.sendLock("{2b7c1f04-5d6e-4f70-8a91-b2c3d4e5f607}");
        QCOMPARE(sent.size(), 1);
        RealTimeCommand lock;
        QCOMPARE(RealTimeCodec::decode(sent.first(), &lock), RealTimeCodec::Result::Decoded);
        QCOMPARE(lock.origin, QStringLiteral("hub-here"));
        QCOMPARE(lock.board, QStringLiteral("board-shown"));
    }

    // Leaving the board, the hub lets go of every lock it holds there: a single shape's and a
    // selection group's unlocks go out while the room still hears it, and their actions end.
    void letGoReleasesLocks()
    {
        CanvasFixture f;
        IShape* single = f.add(storedRectangle("item-1", 1000, { 100, 800 }));
        f.stroke(100, 140, 200);
        f.stroke(300, 340, 200);
        f.canvas->setCurrentShape(MoxelTypes::Move);
        auto* tool = qobject_cast<MoveTool*>(f.canvas->currentTool());
        QVERIFY(tool);
        tool->pressEvent(QPointF(90, 190), 0);
        tool->moveEvent(QPointF(400, 210), 0);
        tool->releaseEvent(QPointF(400, 210), 0);
        QPointer<GroupedShape> group = tool->group();
        QVERIFY(group);
        RecordedTransport transport;
        f.canvas->setRealTimeListener(&transport);
        f.canvas->lock(single);
        f.canvas->lock(group);
        QCOMPARE(transport.actions, (QList<int> { 11, 12 }));
        QCOMPARE(f.canvas->heldLockCount(), 2);
        QVERIFY(f.canvas->actionInProgress());
        f.canvas->letGo();
        QCOMPARE(std::count(transport.actions.cbegin(), transport.actions.cend(), 13), 1);
        QCOMPARE(std::count(transport.actions.cbegin(), transport.actions.cend(), 14), 1);
        QCOMPARE(f.canvas->heldLockCount(), 0);
        QVERIFY(!f.canvas->actionInProgress());
        f.canvas->setRealTimeListener(nullptr);
    }

    void gestureUnderWayWhenLeaving_data()
    {
        QTest::addColumn<QString>("gesture"); // drag, pinch, or the drag of a selection of both shapes
        QTest::addColumn<bool>("ended"); // the gesture ended before the board is left
        QTest::newRow("drag under way") << "drag" << false;
        QTest::newRow("drag ended first") << "drag" << true;
        QTest::newRow("pinch under way") << "pinch" << false;
        QTest::newRow("selection dragged") << "selection" << false;
    }

    // Another hub follows this hub's drag, pinch or selection live. Left before it ends, the
    // gesture is never written: that hub is sent the shapes back where they were taken, before
    // their unlock, and shows them as stored. A gesture that ended stays where it ended.
    void gestureUnderWayWhenLeaving()
    {
        QFETCH(QString, gesture);
        QFETCH(bool, ended);
        CanvasFixture here;
        CanvasFixture there;
        const QList<IShape*> mine { here.add(storedRectangle("item-1", 1000, { 100, 100 })),
                                    here.add(storedRectangle("item-2", 1000, { 400, 100 })) };
        QList<QPointer<IShape>> theirs;
        QList<QPointF> stored;
        for (IShape* shape : mine) {
            ShapeModel* copy = ShapeFactory::getInstance().create(jsonOf(shape->model()).object());
            QVERIFY(copy);
            copy->setExternalId(shape->externalId());
            theirs.append(there.add(copy));
            QVERIFY(theirs.last());
            stored.append(theirs.last()->position());
        }
        RecordedTransport sender;
        RecordedTransport receiver;
        receiver.setWhiteboardCanvas(there.canvas);
        QObject::connect(&sender, &RecordedTransport::sent, &receiver, &MoxelAPIRealTimeListener::onRealTimeCommandReceive);

        IShape* held = mine.first();
        if (gesture == "selection") {
            here.canvas->setCurrentShape(MoxelTypes::Move);
            auto* tool = qobject_cast<MoveTool*>(here.canvas->currentTool());
            QVERIFY(tool);
            tool->pressEvent(QPointF(20, 20), 0);
            tool->moveEvent(QPointF(900, 400), 0);
            tool->releaseEvent(QPointF(900, 400), 0);
            QVERIFY(tool->group());
            QCOMPARE(tool->group()->memberIds().size(), 2);
            held = tool->group();
        }
        here.canvas->setRealTimeListener(&sender);
        held->setCurrentState(MoxelTypes::Selected);
        here.canvas->lock(held);
        const QPointF offset(150, 300);
        if (gesture == "pinch") {
            held->QQuickItem::setRotation(30);
            here.canvas->updateTransformation(held);
            QCOMPARE(theirs.first()->rotation(), 30.0);
        } else {
            held->QQuickItem::setPosition(held->position() + offset);
            if (gesture == "drag")
                held->setPosition(held->QQuickItem::position());
            here.canvas->updatePosition(held, int(offset.x()), int(offset.y()));
            const int followed = gesture == "selection" ? 2 : 1;
            for (int n = 0; n < followed; ++n)
                QCOMPARE(theirs.at(n)->position(), stored.at(n) + offset);
        }
        if (ended) {
            held->setCurrentState(MoxelTypes::Drawed);
            here.canvas->endUpdatePosition(held);
            held->dragFinished(held->position());
            here.canvas->unlock(held);
        }
        here.canvas->letGo();
        here.canvas->setRealTimeListener(nullptr);

        QVERIFY(theirs.first() && theirs.last());
        QCOMPARE(theirs.first()->position(), ended ? stored.first() + offset : stored.first());
        QCOMPARE(theirs.first()->rotation(), 0.0);
        QCOMPARE(theirs.last()->position(), stored.last());
        for (const QPointer<IShape>& shape : qAsConst(theirs))
            QCOMPARE(shape->currentState(), MoxelTypes::Drawed);
    }

    void textUnderWayWhenLeaving_data()
    {
        QTest::addColumn<bool>("written"); // the text was written before the board is left
        QTest::newRow("typed, not written") << false;
        QTest::newRow("written first") << true;
    }

    // Another hub follows this hub's typing into a stored text box live. Left before the text is
    // written, the text is never stored: that hub is sent back the text the box holds, before its
    // unlock, and shows the box as stored. Text written first stays.
    void textUnderWayWhenLeaving()
    {
        QFETCH(bool, written);
        CanvasFixture here;
        CanvasFixture there;
        auto* model = new TextModel();
        model->setPosition(QPointF(200, 120));
        model->setSize(QSizeF(300, 80));
        model->setText(QStringLiteral("Stored"));
        model->setExternalId("item-text");
        model->setModificationDate(1000);
        IShape* box = here.add(model);
        QVERIFY(box);
        ShapeModel* copy = ShapeFactory::getInstance().create(jsonOf(box->model()).object());
        QVERIFY(copy);
        copy->setExternalId(box->externalId());
        QPointer<IShape> shown = there.add(copy);
        QVERIFY(shown);
        QCOMPARE(shown->model()->text(), QStringLiteral("Stored"));
        RecordedTransport sender;
        RecordedTransport receiver;
        receiver.setWhiteboardCanvas(there.canvas);
        QObject::connect(&sender, &RecordedTransport::sent, &receiver, &MoxelAPIRealTimeListener::onRealTimeCommandReceive);
        here.canvas->setRealTimeListener(&sender);

        here.canvas->lock(box);
        here.canvas->updateText(box, QStringLiteral("Edit "));
        QCOMPARE(shown->currentState(), MoxelTypes::Locked);
        QCOMPARE(shown->model()->text(), QStringLiteral("Edit "));
        if (written) {
            here.canvas->updateText(box, QStringLiteral("Edit done"));
            box->setText(QStringLiteral("Edit done"), true);
            here.canvas->unlock(box);
        }
        here.canvas->letGo();
        here.canvas->setRealTimeListener(nullptr);

        QVERIFY(shown);
        QCOMPARE(shown->model()->text(), written ? QStringLiteral("Edit done") : QStringLiteral("Stored"));
        QCOMPARE(shown->currentState(), MoxelTypes::Drawed);
    }

    void textBoxMadeWhileTheBoardLoads_data()
    {
        QTest::addColumn<bool>("written"); // its hub writes it, else leaves the board with it empty
        QTest::newRow("left empty") << false;
        QTest::newRow("written") << true;
    }

    // While this board loads, another hub taps a text box on it: the box is shown from its live
    // commands, held by that hub. The load brings no record of it, so its unlock and its deletion,
    // which only come live, still apply: a box its hub drops unwritten goes, and a written one is
    // let go (its record comes with the service's announcement).
    void textBoxMadeWhileTheBoardLoads()
    {
        QFETCH(bool, written);
        CanvasFixture here;
        CanvasFixture there;
        RecordedTransport sender;
        RecordedTransport receiver;
        receiver.setWhiteboardCanvas(there.canvas);
        QObject::connect(&sender, &RecordedTransport::sent, &receiver, &MoxelAPIRealTimeListener::onRealTimeCommandReceive);
        here.canvas->setRealTimeListener(&sender);
        there.canvas->setLoading(true);

        here.canvas->setCurrentShape(MoxelTypes::Text);
        WhiteboardTool* tool = here.canvas->currentTool();
        QVERIFY(tool);
        QPointer<IShape> box;
        QObject::connect(tool, &WhiteboardTool::shapeStart, [&box](IShape* shape, QPointF) { box = shape; });
        tool->pressEvent(QPointF(300, 200), 0);
        tool->releaseEvent(QPointF(300, 200), 0);
        QVERIFY(box && here.canvas->holds(box));
        const QUuid id = idOf(box);
        here.canvas->setCurrentShape(MoxelTypes::Move);
        here.canvas->lock(box);
        here.canvas->updateText(box, QStringLiteral("No"));
        QPointer<IShape> shown = there.canvas->getShape(id);
        QVERIFY(shown);
        QCOMPARE(shown->currentState(), MoxelTypes::Locked);

        if (written) {
            here.canvas->updateText(box, QStringLiteral("Note"));
            here.canvas->unlock(box);
            box->setText(QStringLiteral("Note"), true);
        }
        here.canvas->letGo();
        here.canvas->setRealTimeListener(nullptr);
        there.flushDeletions();
        if (written) {
            QVERIFY(shown && there.canvas->getShape(id) == shown);
            QCOMPARE(shown->currentState(), MoxelTypes::Drawed);
        } else {
            QVERIFY(!there.canvas->getShape(id));
            QVERIFY(!there.canvas->getShapeModel(id));
        }
        there.canvas->setLoading(false);
    }

    // Another hub ends a stroke and erases it at once: its deletion comes while the stroke is
    // still finishing here (not yet a shape of the board). The stroke is dropped, never added: the
    // service stores and deletes its record before this hub knows it, so nothing else would take
    // it away. The service's announcements of the record's creation and deletion can come while
    // the stroke still finishes, or even before its drawing starts here (the room's server and the
    // hub server are channels apart), and the live deletion after them: the service's deletion
    // takes the stroke whether the live deletion (dropped as late) comes before the stroke would
    // have finished or after. A stroke not erased is added as ever.
    void drawingErasedBeforeItFinishes_data()
    {
        QTest::addColumn<bool>("erased");
        QTest::addColumn<int>("service"); // when the record's creation and deletion come
        QTest::addColumn<int>("liveDeletionAfterMs");
        const int silent = int(Service::Silent), finishing = int(Service::WhileFinishing), before = int(Service::BeforeTheDrawing);
        QTest::newRow("erased at once") << true << silent << 0;
        QTest::newRow("erased at once, the service's deletion while it finishes") << true << finishing << 0;
        QTest::newRow("erased at once, the service's deletion while it finishes, the live one late") << true << finishing << 500;
        QTest::newRow("erased at once, the service's deletion before the drawing, the live one late") << true << before << 500;
        QTest::newRow("kept") << false << silent << 0;
    }
    void drawingErasedBeforeItFinishes()
    {
        QFETCH(bool, erased);
        QFETCH(int, service);
        QFETCH(int, liveDeletionAfterMs);
        CanvasFixture f;
        RecordedTransport transport;
        transport.setWhiteboardCanvas(f.canvas);
        f.canvas->setRealTimeListener(&transport);
        const QString id = QUuid::createUuid().toString();
        const auto storedAndDeleted = [&f, &id] {
            ShapeModel* record = storedRectangle("item-1", 1000);
            record->setId(id.toUtf8());
            f.canvas->addShapeFromModel(record, false, true);
            f.canvas->deleteItemById("item-1");
        };
        if (service == int(Service::BeforeTheDrawing))
            storedAndDeleted();
        transport.onRealTimeCommandReceive(drawingStart(id, MoxelTypes::Pen, { 100, 100 }));
        for (int step = 1; step <= 20; ++step)
            transport.onRealTimeCommandReceive(drawingPoint(id, MoxelTypes::Pen, { 100.0 + 8 * step, 100.0 + 5 * step }));
        RealTimeCommand end = RealTimeCommand::make(RealTimeAction::ShapeEnd, id);
        end.type = MoxelTypes::Pen;
        end.position = QPointF(260, 200);
        transport.onRealTimeCommandReceive(QString::fromUtf8(RealTimeCodec::encode(end)));
        if (service == int(Service::WhileFinishing))
            storedAndDeleted();
        QTest::qWait(liveDeletionAfterMs);
        if (erased)
            transport.onRealTimeCommandReceive(QString::fromUtf8(RealTimeCodec::encode(RealTimeCommand::make(RealTimeAction::Delete, id))));
        QTest::qWait(500);
        CanvasFixture::flushDeletions();
        QCOMPARE(f.canvas->getShape(QUuid(id)) != nullptr, !erased);
        QCOMPARE(f.canvas->getShapesNumber(), erased ? 0 : 1);
        QCOMPARE(f.canvas->remoteDrawingCount(), 0);
        f.canvas->setRealTimeListener(nullptr);
    }

    void liveDeletionAfterTheServicesUndo_data()
    {
        QTest::addColumn<bool>("serviceFirst"); // the service's deletion and creation again come before the live deletion
        QTest::newRow("the live deletion last") << true;
        QTest::newRow("the live deletion first") << false;
    }

    // Another hub erases a stored shape and undoes that at once: the service deletes the record and
    // creates it again, and the erasing hub's live deletion comes on the room's channel, in no set
    // order with the service's announcements. Coming last, it is dropped: the shape stands, as its
    // record does. Coming first, it takes the shape, which the record's creation brings back.
    void liveDeletionAfterTheServicesUndo()
    {
        QFETCH(bool, serviceFirst);
        CanvasFixture f;
        RecordedTransport transport;
        transport.setWhiteboardCanvas(f.canvas);
        f.canvas->setRealTimeListener(&transport);
        IShape* stored = f.add(storedRectangle("item-1", 1000));
        const QUuid id = idOf(stored);
        const QJsonObject record = jsonOf(stored->model()).object();
        const auto liveDeletion = [&transport, &id] {
            transport.onRealTimeCommandReceive(
                QString::fromUtf8(RealTimeCodec::encode(RealTimeCommand::make(RealTimeAction::Delete, id.toString()))));
        };
        if (!serviceFirst)
            liveDeletion();
        f.canvas->deleteItemById("item-1");
        ShapeModel* again = ShapeFactory::getInstance().create(record);
        QVERIFY(again);
        again->setExternalId("item-1");
        f.canvas->addShapeFromModel(again, false, true);
        if (serviceFirst)
            liveDeletion();
        QTest::qWait(100);
        CanvasFixture::flushDeletions();
        IShape* shown = f.canvas->getShape(id);
        QVERIFY(shown);
        QVERIFY(!shown->isRemoved());
        QCOMPARE(shown->externalId(), QByteArray("item-1"));
        QCOMPARE(f.canvas->getShapesNumber(), 1);
        f.canvas->setRealTimeListener(nullptr);
    }

    void closedWhileOthersDraw_data()
    {
        QTest::addColumn<QList<int>>("types");
        QTest::newRow("one stroke") << QList<int> { MoxelTypes::Pen };
        QTest::newRow("five shapes of five kinds")
            << QList<int> { MoxelTypes::Pen, MoxelTypes::Line, MoxelTypes::Rectangle, MoxelTypes::Text, MoxelTypes::PostIt };
    }

    // A board closed or left for another while other hubs are drawing on it goes cleanly; their
    // further commands then find no board.
    void closedWhileOthersDraw()
    {
        QFETCH(QList<int>, types);
        auto f = std::make_unique<CanvasFixture>();
        RecordedTransport transport;
        transport.setWhiteboardCanvas(f->canvas);
        f->canvas->setRealTimeListener(&transport);
        QStringList ids;
        for (int type : qAsConst(types)) {
            ids << QUuid::createUuid().toString();
            const auto shapeType = MoxelTypes::ShapeType(type);
            transport.onRealTimeCommandReceive(drawingStart(ids.last(), shapeType, { 100, 100 }));
            transport.onRealTimeCommandReceive(drawingPoint(ids.last(), shapeType, { 180, 140 }));
        }
        QCOMPARE(f->canvas->remoteDrawingCount(), types.size());
        QPointer<WhiteboardCanvas> canvas(f->canvas);
        f.reset();
        QVERIFY(canvas.isNull());
        MessageCapture log(QtWarningMsg, MessageCapture::PassOn::No);
        transport.onRealTimeCommandReceive(drawingPoint(ids.first(), MoxelTypes::Pen, { 200, 150 }));
        QVERIFY(log.contains("No target defined"));
        QVERIFY(transport.actions.isEmpty());
    }

    void refusedOrEndedDrawingsFreeTheirSlot_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("pictures, which are never drawn live") << "picture";
        QTest::newRow("ended as their hubs left") << "left";
        QTest::newRow("dropped by board switches") << "switch";
    }

    // Only drawings that are open take a place: after hundreds of live starts that the canvas
    // refused, or that it ended itself, another hub's stroke is still drawn.
    void refusedOrEndedDrawingsFreeTheirSlot()
    {
        QFETCH(QString, how);
        CanvasFixture f;
        RecordedTransport transport;
        transport.setWhiteboardCanvas(f.canvas);
        {
            MessageCapture log(QtWarningMsg, MessageCapture::PassOn::No);
            for (int round = 0; round < 10; ++round) {
                for (int i = 0; i < 30; ++i) {
                    const auto type = how == "picture" ? MoxelTypes::Image : MoxelTypes::Line;
                    transport.onRealTimeCommandReceive(
                        drawingStart(QUuid::createUuid().toString(), type, { 50, 50 }, QStringLiteral("hub-%1").arg(i % 8)));
                }
                if (how == "left") {
                    for (int hub = 0; hub < 8; ++hub)
                        f.canvas->endRemoteDrawingsOf(QStringLiteral("hub-%1").arg(hub));
                }
                else if (how == "switch")
                    f.canvas->removeAllShapes();
            }
            CanvasFixture::flushDeletions();
            QCOMPARE(f.canvas->remoteDrawingCount(), 0);
        }
        const QString stroke = QUuid::createUuid().toString();
        transport.onRealTimeCommandReceive(drawingStart(stroke, MoxelTypes::Line, { 100, 100 }));
        QCOMPARE(f.canvas->remoteDrawingCount(), 1);
        transport.onRealTimeCommandReceive(drawingPoint(stroke, MoxelTypes::Line, { 300, 200 }));
        f.canvas->endDrawing(stroke, MoxelTypes::Line, { 300, 200 }, false);
        QVERIFY(f.canvas->getShape(QUuid(stroke)));
    }

    // Open drawings are bounded per hub and over all hubs together; an ended one makes room.
    void openDrawingsBoundedPerHubAndInTotal()
    {
        CanvasFixture f;
        MessageCapture log(QtWarningMsg, MessageCapture::PassOn::No);
        const int hubs = WhiteboardCanvas::maxRemoteDrawings / WhiteboardCanvas::maxRemoteDrawingsPerPeer;
        QString last;
        for (int hub = 0; hub < hubs; ++hub) {
            for (int i = 0; i < WhiteboardCanvas::maxRemoteDrawingsPerPeer; ++i) {
                last = QUuid::createUuid().toString();
                QVERIFY(f.canvas->startDrawing(last, MoxelTypes::Pen, { 10, 10 }, Qt::red, 4, Qt::transparent,
                                               QStringLiteral("hub-%1").arg(hub)));
            }
        }
        QCOMPARE(f.canvas->remoteDrawingCount(), WhiteboardCanvas::maxRemoteDrawings);
        const QString late = QUuid::createUuid().toString();
        QVERIFY(!f.canvas->startDrawing(late, MoxelTypes::Pen, { 10, 10 }, Qt::red, 4, Qt::transparent, "hub-late"));
        QVERIFY(log.contains("refused"));
        f.canvas->resetDrawing(last, MoxelTypes::Pen);
        QVERIFY(f.canvas->startDrawing(late, MoxelTypes::Pen, { 10, 10 }, Qt::red, 4, Qt::transparent, "hub-late"));
        QCOMPARE(f.canvas->remoteDrawingCount(), WhiteboardCanvas::maxRemoteDrawings);
        f.canvas->removeAllShapes();
        CanvasFixture::flushDeletions();
    }
};

TESSARY_TEST_MAIN(TestCanvasLive, QGuiApplication)
#include "tst_canvaslive.moc"
