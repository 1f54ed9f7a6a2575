#include "CanvasFixture.h"
#include "tests/common/TestEnvironment.h"
#include "whiteboard/api/MoxelAPIListener.h"
#include "whiteboard/surface/WhiteboardPage.h"
#include "whiteboard/items/GroupedShape.h"
#include "whiteboard/shapes/ImageModel.h"
#include "whiteboard/shapes/LineModel.h"
#include "whiteboard/shapes/RectangleModel.h"
#include "whiteboard/surface/ShapeDisposal.h"
#include "whiteboard/tools/WhiteboardTool.h"

#include <QGuiApplication>
#include <QPointer>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

// Records which listener slot each report reached, with its persistence flag.
class RecordingListener : public MoxelAPIListener
{
    Q_OBJECT

public:
    QStringList calls;

public slots:
    void onShapeCreated(AddShapeResult r, bool n) override { _note("created", n, r.model != nullptr); }
    void onShapeUpdated(UpdateShapeResult r, bool n) override { _note("updated", n, r.model != nullptr); }
    void onShapeRemoved(RemoveShapeResult, bool n) override { _note("removed", n); }
    void onMultipleShapesRemoved(RemoveShapesResult r, bool n) override { _note(QStringLiteral("removed%1").arg(r.ids.size()), n); }
    void onShapeTransformed(TransformShapeResult r, bool n) override { _note("transformed", n, r.model != nullptr); }
    void onMultipleShapesTransformed(TransformShapesResult r, bool n) override
    {
        _note(QStringLiteral("transformed%1/%2").arg(r.ids.size()).arg(r.models.size()), n);
    }
    void onShapeResized(ResizeShapeResult, bool n) override { _note("resized", n); }
    void onSelectionUpdated(UpdateSelectionResult r) override { calls << QStringLiteral("selection%1").arg(r.ids.size()); }
    void onCleared() override { calls << "cleared"; }
    void onBackgroundChanged(BackgroundChangedResult) override { calls << "background"; }
    void onTextShapeChanged(ShapeModel*, bool n) override { _note("text", n); }
    void onLockUndoRedo() override { calls << "lock"; }
    void onUnlockUndoRedo() override { calls << "unlock"; }

private:
    void _note(const QString& what, bool notify, bool withModel = true)
    {
        calls << what + (notify ? "+" : "-") + (withModel ? "" : "(no model)");
    }
};

} // namespace

class TestCanvas : public QObject
{
    Q_OBJECT

private slots:
    void newCanvasDefaults()
    {
        CanvasFixture f;
        WhiteboardCanvas* c = f.canvas;
        QCOMPARE(c->objectName(), QStringLiteral("whiteboard"));
        QCOMPARE(c->currentShape(), MoxelTypes::Pen);
        QCOMPARE(c->lineColor(), QColor(Qt::black));
        QCOMPARE(c->brushColor(), QColor(Qt::transparent));
        QCOMPARE(c->lineWidth(), 6);
        QCOMPARE(c->smoothFactor(), 0.9);
        QCOMPARE(c->smoothStretchSize(), 10);
        QCOMPARE(c->smoothBackwardMatch(), 2);
        QCOMPARE(int(c->fingers()), 10);
        QVERIFY(c->touchMode() && c->touchActions() && !c->eraserMode());
        QVERIFY(!c->undoEnabled() && !c->redoEnabled() && !c->actionInProgress());
        QCOMPARE(c->minThickness(), 2);
        QCOMPARE(c->maxThickness(), 18);
        QCOMPARE(c->pageScale(), double(0.1f));
        QCOMPARE(c->item(), nullptr);
    }

    // The registry and what it reports: one created per added shape with its flag, a duplicate id
    // refused, a twin marked removed replaced with one removal and one creation.
    void addShapeReports()
    {
        CanvasFixture f;
        QSignalSpy created(f.canvas->engine(), &MoxelAPIImpl::shapeCreated);
        QSignalSpy removed(f.canvas->engine(), &MoxelAPIImpl::shapeRemoved);
        IShape* first = f.add(MixedBoard::twoPoint<LineModel>({ 100, 100 }, { 200, 150 }, Qt::red, 4), true);
        QVERIFY(first);
        QCOMPARE(created.size(), 1);
        QCOMPARE(qvariant_cast<AddShapeResult>(created.at(0).at(0)).id, idOf(first));
        QCOMPARE(qvariant_cast<AddShapeResult>(created.at(0).at(0)).model, first->model());
        QCOMPARE(created.at(0).at(1).toBool(), true);
        QCOMPARE(f.canvas->item(), first);

        // Another item under the same id is refused while the first is listed.
        IShape* twin = ShapeFactory::getInstance().createItem(MoxelTypes::Line, f.canvas);
        twin->setId(first->id());
        QPointer<IShape> twinGuard(twin);
        f.canvas->addShape(twin, false);
        CanvasFixture::flushDeletions();
        QVERIFY(!twinGuard);
        QCOMPARE(f.canvas->getShape(idOf(first)), first);
        QCOMPARE(created.size(), 1);

        // Once the first is marked removed, a twin replaces it.
        first->markRemoved();
        IShape* replacement = ShapeFactory::getInstance().createItem(MoxelTypes::Line, f.canvas);
        replacement->setId(first->id());
        f.canvas->addShape(replacement, false);
        QCOMPARE(f.canvas->getShape(idOf(replacement)), replacement);
        QCOMPARE(removed.size(), 1);
        QCOMPARE(removed.at(0).at(1).toBool(), false);
        QCOMPARE(created.size(), 2);
        QCOMPARE(created.at(1).at(1).toBool(), false);
    }

    void deleteItemByState_data()
    {
        QTest::addColumn<int>("state");
        QTest::addColumn<bool>("notify"); // the user's removal, to be stored
        QTest::addColumn<bool>("listedAfter");
        QTest::addColumn<bool>("visibleAfter");
        QTest::addColumn<bool>("removedAfter"); // marked removed: it goes when replaced or stored
        QTest::addColumn<int>("reports");
        QTest::newRow("drawn shape goes") << int(MoxelTypes::Drawed) << true << false << false << false << 1;
        // The user cannot take what another hub holds: it stays whole and follows that hub.
        QTest::newRow("locked by another hub, erased by the user, stays")
            << int(MoxelTypes::Locked) << true << true << true << false << 0;
        QTest::newRow("locked by another hub, removed for the service, stays until let go")
            << int(MoxelTypes::Locked) << false << true << true << true << 0;
        QTest::newRow("persisting, removed for the service, stays hidden")
            << int(MoxelTypes::Persisting) << false << true << false << true << 0;
        QTest::newRow("persisting, erased by the user, goes") << int(MoxelTypes::Persisting) << true << false << false << false << 1;
        QTest::newRow("selected outside the move tool stays")
            << int(MoxelTypes::Selected) << true << true << true << true << 0;
    }
    void deleteItemByState()
    {
        QFETCH(int, state);
        QFETCH(bool, notify);
        QFETCH(bool, listedAfter);
        QFETCH(bool, visibleAfter);
        QFETCH(bool, removedAfter);
        QFETCH(int, reports);
        CanvasFixture f;
        IShape* shape = f.twoPoint<RectangleModel>({ 100, 100 }, { 200, 200 });
        shape->setCurrentState(state);
        QPointer<IShape> guard(shape);
        const QUuid id = idOf(shape);
        QSignalSpy removed(f.canvas->engine(), &MoxelAPIImpl::shapeRemoved);
        f.canvas->deleteItem(shape, notify);
        CanvasFixture::flushDeletions();
        QCOMPARE(bool(f.canvas->getShape(id)), listedAfter);
        QCOMPARE(removed.size(), reports);
        if (listedAfter) {
            QVERIFY(guard);
            QCOMPARE(guard->isRemoved(), removedAfter);
            QCOMPARE(guard->isVisible(), visibleAfter);
        } else {
            QVERIFY(!guard);
            QCOMPARE(removed.at(0).at(1).toBool(), notify);
        }
        if (state == MoxelTypes::Locked) {
            // The holder lets it go: it is this hub's to change again, or it goes when it was
            // removed meanwhile.
            f.canvas->applyUnlockMultiple({ id.toString() });
            CanvasFixture::flushDeletions();
            QCOMPARE(bool(f.canvas->getShape(id)), !removedAfter);
            QCOMPARE(bool(guard), !removedAfter);
            if (guard)
                QCOMPARE(int(guard->currentState()), int(MoxelTypes::Drawed));
        }
    }

    // A placed picture's first size: half the view at most, its proportions kept; before the
    // screen has given the board a view, its own size within the largest.
    void placedMediaSize_data()
    {
        QTest::addColumn<QSizeF>("view");
        QTest::addColumn<QSizeF>("picture");
        QTest::addColumn<QSizeF>("placed");
        QTest::newRow("wide picture, full HD view") << QSizeF(1920, 1080) << QSizeF(1600, 600) << QSizeF(960, 360);
        QTest::newRow("tall picture, full HD view") << QSizeF(1920, 1080) << QSizeF(600, 1200) << QSizeF(270, 540);
        QTest::newRow("no view yet") << QSizeF(-1, -1) << QSizeF(640, 480) << QSizeF(640, 480);
        QTest::newRow("no view yet, larger than the largest") << QSizeF(-1, -1) << QSizeF(5120, 1440) << QSizeF(2560, 720);
        QTest::newRow("no view yet, no size") << QSizeF(-1, -1) << QSizeF(0, 0) << QSizeF(800, 600);
    }
    void placedMediaSize()
    {
        QFETCH(QSizeF, view);
        QFETCH(QSizeF, picture);
        QFETCH(QSizeF, placed);
        CanvasFixture f;
        f.canvas->setVisibleAreaSize(view);
        QCOMPARE(f.canvas->defaultMediaSize(picture.width(), picture.height()), placed);
    }

    // clean reports every removable shape in one report and leaves those other hubs hold;
    // switching boards removes them all without storing anything.
    void cleanAndRemoveAll()
    {
        CanvasFixture f;
        IShape* a = f.twoPoint<LineModel>({ 10, 10 }, { 100, 100 });
        IShape* locked = f.twoPoint<LineModel>({ 200, 10 }, { 300, 100 });
        IShape* persisting = f.twoPoint<LineModel>({ 400, 10 }, { 500, 100 });
        IShape* b = f.stroke(10, 200, 400);
        locked->setCurrentState(MoxelTypes::Locked);
        persisting->setCurrentState(MoxelTypes::Persisting);
        QSignalSpy many(f.canvas->engine(), &MoxelAPIImpl::multipleShapesRemoved);
        QSignalSpy cleared(f.canvas->engine(), &MoxelAPIImpl::cleared);
        f.canvas->engine()->clean();
        QCOMPARE(many.size(), 1);
        QCOMPARE(removedIds(many.at(0)).size(), 2);
        QVERIFY(removedIds(many.at(0)).contains(idOf(a)) && removedIds(many.at(0)).contains(idOf(b)));
        QCOMPARE(many.at(0).at(1).toBool(), true);
        QCOMPARE(cleared.size(), 0);
        QCOMPARE(f.canvas->getShapesNumber(), 2);

        f.canvas->removeAllShapes();
        QCOMPARE(many.size(), 2);
        QCOMPARE(removedIds(many.at(1)).size(), 2);
        QCOMPARE(many.at(1).at(1).toBool(), false);
        QCOMPARE(f.canvas->getShapesNumber(), 0);
    }

    // A board switch takes every shape off the board at once, hidden, but deletes them between
    // turns of the event loop; a canvas that goes first takes those still waiting with it.
    void switchFreesTheBoardBetweenTurns_data()
    {
        QTest::addColumn<bool>("canvasGoesFirst");
        QTest::newRow("deleted between turns") << false;
        QTest::newRow("canvas deleted meanwhile") << true;
    }
    void switchFreesTheBoardBetweenTurns()
    {
        QFETCH(bool, canvasGoesFirst);
        auto f = std::make_unique<CanvasFixture>();
        QList<QPointer<IShape>> shapes;
        for (int i = 0; i < 60; ++i)
            shapes << (i % 2 ? f->stroke(10, 300, 10 + i * 10) : f->twoPoint<LineModel>({ 10, 10.0 + i }, { 500, 400.0 + i }));
        QSignalSpy many(f->canvas->engine(), &MoxelAPIImpl::multipleShapesRemoved);

        f->canvas->removeAllShapes();
        QCOMPARE(many.size(), 1);
        QCOMPARE(removedIds(many.at(0)).size(), shapes.size());
        QCOMPARE(f->canvas->getShapesNumber(), 0);
        for (const QPointer<IShape>& shape : qAsConst(shapes)) {
            QVERIFY(shape);
            QVERIFY(!shape->isVisible());
        }

        if (canvasGoesFirst) {
            f.reset();
            for (const QPointer<IShape>& shape : qAsConst(shapes))
                QVERIFY(!shape);
            return;
        }
        QTRY_VERIFY(std::none_of(shapes.cbegin(), shapes.cend(), [](const QPointer<IShape>& shape) { return bool(shape); }));
        QCOMPARE(f->looseItems(), 0);
        // The board goes on as before.
        IShape* next = f->twoPoint<LineModel>({ 10, 10 }, { 100, 100 });
        QVERIFY(next && next->isVisible());
        QCOMPARE(f->canvas->getShapesNumber(), 1);
    }

    // Each turn of the event loop deletes shapes only for its share of a frame: items that take
    // 2 ms each to delete go two or three to a turn, never all at once.
    void disposalDeletesASliceAtATime()
    {
        struct SlowItem : QQuickItem
        {
            SlowItem(QList<int>& log, const int& turn) : m_log(log), m_turn(turn) {}
            ~SlowItem() override
            {
                QThread::msleep(2);
                m_log << m_turn;
            }
            QList<int>& m_log;
            const int& m_turn;
        };
        QList<int> deletedInTurn;
        int turn = 0;
        ShapeDisposal disposal;
        const int count = 12;
        for (int i = 0; i < count; ++i)
            disposal.dispose(new SlowItem(deletedInTurn, turn));
        QCOMPARE(disposal.pendingCount(), count);
        QVERIFY(deletedInTurn.isEmpty());
        // Counts the turns: a timer of no interval fires once in each.
        QTimer ticks;
        ticks.setInterval(0);
        QObject::connect(&ticks, &QTimer::timeout, [&turn] { ++turn; });
        ticks.start();
        QTRY_COMPARE(deletedInTurn.size(), count);
        QCOMPARE(disposal.pendingCount(), 0);
        QMap<int, int> perTurn;
        for (int t : qAsConst(deletedInTurn))
            ++perTurn[t];
        QVERIFY2(perTurn.size() >= count / 3, qPrintable(QStringLiteral("%1 turns").arg(perTurn.size())));
        for (int deleted : qAsConst(perTurn))
            QVERIFY(deleted <= 1 + ShapeDisposal::sliceBudgetMs / 2);
    }

    // A listener wired with setApiListener gets every report through its virtual slots, with the
    // persistence flag, and nothing once removed.
    void listenerGetsEveryReport()
    {
        CanvasFixture f;
        RecordingListener listener;
        f.canvas->setApiListener(&listener);
        IShape* shape = f.add(MixedBoard::twoPoint<RectangleModel>({ 100, 100 }, { 200, 200 }, Qt::red, 4), true);
        shape->dragFinished(QPointF(300, 300), true);
        f.canvas->engine()->reportShapeTransformed(QUuid::createUuid(), ShapeTransform(QPointF(), 0, 1), false);
        f.canvas->engine()->reportShapesTransformed({ idOf(shape), QUuid::createUuid() }, {}, true);
        f.canvas->engine()->reportShapeResized(idOf(shape), ShapeResize(QPointF(1, 1), QSizeF(5, 5)), false);
        f.canvas->engine()->reportTextShapeChanged(idOf(shape), true);
        f.canvas->onActionStarted();
        f.canvas->onActionEnded();
        f.canvas->engine()->removeShape(idOf(shape), true);
        IShape* other = f.stroke(10, 100, 500);
        f.canvas->engine()->selectShapes({ QString::fromLatin1(other->id()), QStringLiteral("not an id") });
        QCOMPARE(listener.calls,
                 QStringList({ "created+", "transformed+", "transformed-(no model)", "transformed2/2+", "resized-",
                               "text+", "lock", "unlock", "removed+", "created-", "selection1" }));
        f.canvas->removeApiListener(&listener);
        f.stroke(10, 100, 600);
        QCOMPARE(listener.calls.size(), 11);
    }

    // Queries by rectangle test the true, turned outline: a rectangle turned by 45 degrees is not
    // found in the corner of its unturned box, but is where only its turned outline reaches.
    void rotatedShapeFoundByItsOutline()
    {
        CanvasFixture f;
        // A 200 x 200 frame (the frame adds 36 on every side of the drawn corners).
        IShape* turned = f.twoPoint<RectangleModel>({ 436, 436 }, { 564, 564 }, 45);
        const QRectF box = QRectF(turned->position(), QSizeF(int(turned->width()), int(turned->height())));
        QCOMPARE(box, QRectF(400, 400, 200, 200));
        QVERIFY(f.canvas->engine()->getShapeModelsAtPoint(box.topLeft() + QPointF(5, 5)).isEmpty());
        QVERIFY(f.canvas->engine()->getShapeModelsInRect(QRectF(400, 400, 20, 20)).isEmpty());
        // The turned corner pokes out to the left of the unturned box, at its middle height.
        const double reach = 100 * std::sqrt(2.0);
        QCOMPARE(f.canvas->engine()->getShapeModelsInRect(QRectF(500 - reach + 1, 495, 10, 10)).size(), 1);
        QCOMPARE(f.canvas->shapesInRect(QRectF(500 - reach + 1, 495, 10, 10), false).value(0), turned);

        // Locked shapes are not found; pictures are, unless media are excluded.
        turned->setCurrentState(MoxelTypes::Locked);
        QVERIFY(f.canvas->engine()->getShapeModelsInRect(QRectF(450, 450, 100, 100)).isEmpty());
        auto* picture = new ImageModel;
        picture->setPosition(QPointF(700, 100));
        picture->setSize(QSizeF(100, 100));
        f.add(picture);
        QCOMPARE(f.canvas->shapesInRect(QRectF(750, 150, 10, 10), false).size(), 1);
        QCOMPARE(f.canvas->shapesInRect(QRectF(750, 150, 10, 10), true).size(), 0);
    }

    // The stacking order is the creation date: bring-to-front and send-to-back change it, report it
    // to be stored, and the shape beneath a point follows.
    void depthOrder()
    {
        CanvasFixture f;
        QList<IShape*> shapes;
        for (int i = 0; i < 3; ++i) {
            auto* model = MixedBoard::twoPoint<RectangleModel>({ 100.0 + 10 * i, 100 }, { 300.0 + 10 * i, 300 }, Qt::red, 4,
                                                               Qt::yellow);
            model->setCreationDate(1000.0 * (i + 1));
            shapes << f.add(model);
        }
        IShape* bottom = shapes[0];
        IShape* middle = shapes[1];
        IShape* top = shapes[2];
        QCOMPARE(f.canvas->nextShapeInDepth(top, QPointF(100, 100)), middle);
        QCOMPARE(f.canvas->nextShapeInDepth(bottom, QPointF(100, 100)), nullptr);

        QSignalSpy updated(f.canvas->engine(), &MoxelAPIImpl::shapeUpdated);
        f.canvas->bringToFront(bottom);
        QVERIFY(bottom->z() > top->z());
        QCOMPARE(updated.size(), 1);
        QCOMPARE(qvariant_cast<UpdateShapeResult>(updated.at(0).at(0)).id, idOf(bottom));
        QCOMPARE(updated.at(0).at(1).toBool(), true);
        QCOMPARE(f.canvas->nextShapeInDepth(bottom, bottom->mapFromItem(f.canvas, QPointF(150, 150))), top);
        // Already on top: nothing changes, nothing is reported.
        f.canvas->bringToFront(bottom);
        QCOMPARE(updated.size(), 1);

        f.canvas->sendToBack(top);
        QVERIFY(top->z() < middle->z() && middle->z() < bottom->z());
        QCOMPARE(updated.size(), 2);
        QCOMPARE(f.canvas->nextShapeInDepth(middle, middle->mapFromItem(f.canvas, QPointF(150, 150))), top);
    }

    // Pages: the shapes of each page go aside and come back as they were; nothing is reported;
    // a saved shape whose id is on the board again leaves no second item behind.
    void pagesWithShapesOnBoth()
    {
        CanvasFixture f;
        QSignalSpy created(f.canvas->engine(), &MoxelAPIImpl::shapeCreated);
        QSignalSpy removed(f.canvas->engine(), &MoxelAPIImpl::shapeRemoved);
        QSignalSpy many(f.canvas->engine(), &MoxelAPIImpl::multipleShapesRemoved);
        IShape* a = f.twoPoint<LineModel>({ 10, 10 }, { 100, 100 });
        IShape* b = f.stroke(10, 200, 300);
        f.canvas->newPage();
        QCOMPARE(f.canvas->getShapesNumber(), 0);
        QCOMPARE(f.canvas->pageCount(), 1);
        WhiteboardPage* page = f.canvas->lastPage();
        QVERIFY(page->objectName().startsWith(QStringLiteral("WhiteboardPage")));
        QCOMPARE(page->shapes().size(), 2);
        QCOMPARE(a->parentItem(), page);
        QCOMPARE(page->scale(), double(0.1f));

        IShape* c = f.twoPoint<RectangleModel>({ 500, 500 }, { 600, 600 });
        // The line comes back from the service while its page is put aside.
        auto* again = MixedBoard::twoPoint<LineModel>({ 10, 10 }, { 100, 100 }, Qt::red, 4);
        again->setId(a->id());
        IShape* aAgain = f.add(again);
        QPointer<IShape> savedTwin(a);
        created.clear();

        f.canvas->reloadPage();
        CanvasFixture::flushDeletions();
        QCOMPARE(f.canvas->pageCount(), 0);
        QCOMPARE(f.canvas->getShapesNumber(), 3);
        QCOMPARE(f.canvas->getShape(idOf(b)), b);
        QVERIFY(f.canvas->layers()->isOnBoard(b));
        QCOMPARE(f.canvas->getShape(idOf(c)), c);
        QCOMPARE(f.canvas->getShape(idOf(aAgain)), aAgain);
        QVERIFY(!savedTwin);
        QCOMPARE(created.size(), 0);
        QCOMPARE(removed.size(), 0);
        QCOMPARE(many.size(), 0);

        // No page: only a warning.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("There are no saved pages"));
        f.canvas->reloadPage();
        QCOMPARE(f.canvas->getShapesNumber(), 3);
    }

    // The action counter: undo and redo locked while any action runs; the change signal goes out
    // with the lock released, so a receiver may call back into the counter.
    void actionCounter()
    {
        CanvasFixture f;
        QSignalSpy changed(f.canvas, &WhiteboardCanvas::actionInProgressChanged);
        QSignalSpy locks(f.canvas->engine(), &MoxelAPIImpl::lockUndoRedo);
        QSignalSpy unlocks(f.canvas->engine(), &MoxelAPIImpl::unlockUndoRedo);
        f.canvas->onActionStarted();
        f.canvas->onActionStarted();
        f.canvas->onActionEnded();
        QVERIFY(f.canvas->actionInProgress());
        f.canvas->onActionEnded();
        QVERIFY(!f.canvas->actionInProgress());
        f.canvas->onActionEnded();
        QCOMPARE(changed.size(), 2);
        QCOMPARE(locks.size(), 2);
        QCOMPARE(unlocks.size(), 3);
        f.canvas->setActionInProgress(false);
        QCOMPARE(changed.size(), 2);

        int seen = 0;
        QObject::connect(f.canvas, &WhiteboardCanvas::actionInProgressChanged, f.canvas, [&] {
            ++seen;
            if (f.canvas->actionInProgress())
                f.canvas->setActionInProgress(false); // would dead-lock under the counter's lock
        });
        f.canvas->onActionStarted();
        QCOMPARE(seen, 2);
        QVERIFY(!f.canvas->actionInProgress());
    }

    // Shapes other hubs draw live: replayed, added without being stored again, the remote tool
    // gone afterwards; at most a bounded number open per hub.
    void remoteDrawings()
    {
        CanvasFixture f;
        QSignalSpy created(f.canvas->engine(), &MoxelAPIImpl::shapeCreated);
        const QString id = QUuid::createUuid().toString();
        QVERIFY(f.canvas->startDrawing(id, MoxelTypes::Line, { 100, 100 }, Qt::red, 4, Qt::transparent, "hub-a"));
        QVERIFY(!f.canvas->startDrawing(id, MoxelTypes::Line, { 100, 100 }, Qt::red, 4, Qt::transparent, "hub-a"));
        f.canvas->updateDrawing(id, MoxelTypes::Line, { 300, 200 });
        f.canvas->endDrawing(id, MoxelTypes::Line, { 300, 200 }, false);
        QCOMPARE(f.canvas->remoteDrawingCount(), 0);
        QCOMPARE(created.size(), 1);
        QCOMPARE(created.at(0).at(1).toBool(), false);
        QVERIFY(f.canvas->getShape(QUuid(id)));
        CanvasFixture::flushDeletions();

        // A pen stroke finishes on its worker; the board then has it.
        const QString pen = QUuid::createUuid().toString();
        QVERIFY(f.canvas->startDrawing(pen, MoxelTypes::Pen, { 100, 400 }, Qt::red, 4, Qt::transparent, "hub-a"));
        for (int x = 110; x < 300; x += 10)
            f.canvas->updateDrawing(pen, MoxelTypes::Pen, { double(x), 400 });
        f.canvas->endDrawing(pen, MoxelTypes::Pen, { 300, 400 }, false);
        QTRY_VERIFY(f.canvas->getShape(QUuid(pen)));
        QCOMPARE(created.size(), 2);

        // A drawing still open when its hub leaves is kept and stored from here; another hub's, and
        // one of a hub that does not name itself, go on and are not stored here.
        const QString open = QUuid::createUuid().toString();
        const QString other = QUuid::createUuid().toString();
        const QString unnamed = QUuid::createUuid().toString();
        QVERIFY(f.canvas->startDrawing(open, MoxelTypes::Rectangle, { 500, 500 }, Qt::red, 4, Qt::transparent, "hub-a"));
        QVERIFY(f.canvas->startDrawing(other, MoxelTypes::Rectangle, { 700, 500 }, Qt::red, 4, Qt::transparent, "hub-b"));
        QVERIFY(f.canvas->startDrawing(unnamed, MoxelTypes::Rectangle, { 900, 500 }, Qt::red, 4, Qt::transparent));
        f.canvas->updateDrawing(open, MoxelTypes::Rectangle, { 600, 600 });
        f.canvas->updateDrawing(other, MoxelTypes::Rectangle, { 800, 600 });
        f.canvas->updateDrawing(unnamed, MoxelTypes::Rectangle, { 1000, 600 });
        const int before = created.size();
        f.canvas->endRemoteDrawingsOf("hub-a");
        f.canvas->endRemoteDrawingsOf(QString());
        QVERIFY(f.canvas->getShape(QUuid(open)));
        QCOMPARE(created.size(), before + 1);
        QCOMPARE(created.last().at(1).toBool(), true);
        QVERIFY(f.canvas->isDrawingOpen(other) && f.canvas->isDrawingOpen(unnamed));
        f.canvas->resetDrawing(other, MoxelTypes::Rectangle);
        f.canvas->resetDrawing(unnamed, MoxelTypes::Rectangle);
        CanvasFixture::flushDeletions();

        // A tap: not valid, nothing added.
        const QString tap = QUuid::createUuid().toString();
        QVERIFY(f.canvas->startDrawing(tap, MoxelTypes::Arrow, { 50, 50 }, Qt::red, 4, Qt::transparent, "hub-a"));
        f.canvas->endDrawing(tap, MoxelTypes::Arrow, { 50, 50 }, false);
        CanvasFixture::flushDeletions();
        QVERIFY(!f.canvas->getShape(QUuid(tap)));

        for (int i = 0; i < WhiteboardCanvas::maxRemoteDrawingsPerPeer; ++i)
            QVERIFY(f.canvas->startDrawing(QUuid::createUuid().toString(), MoxelTypes::Pen, { 10, 10 }, Qt::red, 4,
                                           Qt::transparent, "hub-a"));
        QVERIFY(!f.canvas->startDrawing(QUuid::createUuid().toString(), MoxelTypes::Pen, { 10, 10 }, Qt::red, 4,
                                        Qt::transparent, "hub-a"));
        QVERIFY(f.canvas->startDrawing(QUuid::createUuid().toString(), MoxelTypes::Pen, { 10, 10 }, Qt::red, 4,
                                       Qt::transparent, "hub-b"));
        QVERIFY(!f.canvas->startDrawing(QStringLiteral("not an id"), MoxelTypes::Pen, { 10, 10 }, Qt::red, 4,
                                        Qt::transparent, "hub-b"));
        // Switching boards drops every open remote drawing without reporting them.
        created.clear();
        f.canvas->removeAllShapes();
        CanvasFixture::flushDeletions();
        QCOMPARE(f.canvas->remoteDrawingCount(), 0);
        QCOMPARE(created.size(), 0);
    }

    void surfacesPool()
    {
        CanvasFixture f;
        QSignalSpy ready(f.canvas, &WhiteboardCanvas::surfaceReady);
        f.canvas->createCanvasSurface();
        QCOMPARE(ready.size(), 1);
        QCOMPARE(f.canvas->pooledSurfaces(), 0);
        f.canvas->createCanvasSurface(3);
        QCOMPARE(f.canvas->pooledSurfaces(), 3);
        IShape* first = f.canvas->takeCanvasSurface();
        QVERIFY(first && first->isVisible());
        QVERIFY(f.canvas->takeCanvasSurface() && f.canvas->takeCanvasSurface());
        QCOMPARE(f.canvas->takeCanvasSurface(), nullptr);
        f.canvas->returnCanvasSurface(first);
        QVERIFY(!first->isVisible());
        QCOMPARE(f.canvas->takeCanvasSurface(), first);
    }

    // Click-through keeps one state: a second switch-on saves nothing new, and switching off gives
    // the window the flags it had.
    void clickThroughRestoresTheWindow()
    {
        CanvasFixture f;
        const Qt::WindowFlags original = f.window->flags();
        f.canvas->clickThrough(false);
        QCOMPARE(f.window->flags(), original);
        f.canvas->clickThrough(true);
        QVERIFY(f.window->flags() & Qt::WindowTransparentForInput);
        f.canvas->clickThrough(true);
        QVERIFY(f.canvas->isClickThrough());
        f.canvas->clickThrough(false);
        QCOMPARE(f.window->flags(), original);
        QVERIFY(!f.canvas->isClickThrough());
    }

    void settingsSetters()
    {
        CanvasFixture f;
        QSignalSpy touchMode(f.canvas, &WhiteboardCanvas::touchModeChanged);
        QSignalSpy color(f.canvas, &WhiteboardCanvas::lineColorChanged);
        f.canvas->setTouchMode(false);
        touchMode.clear();
        f.canvas->setLineColor(Qt::black);
        QCOMPARE(touchMode.size(), 1);
        QCOMPARE(color.size(), 0);
        QVERIFY(f.canvas->touchMode());
        f.canvas->setTransparent(true);
        QCOMPARE(f.canvas->backgroundColor(), QColor(Qt::transparent));
        f.canvas->setTransparent(false);
        QCOMPARE(f.canvas->backgroundColor(), QColor(Qt::white));
    }
};

TESSARY_TEST_MAIN(TestCanvas, QGuiApplication)
#include "tst_canvas.moc"
