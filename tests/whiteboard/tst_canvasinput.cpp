#include "CanvasFixture.h"
#include "app/shell/HubNativeEventFilter.h"
#include "tests/common/TestEnvironment.h"
#include "whiteboard/surface/HitTouchAreaFilter.h"
#include "whiteboard/surface/WhiteboardPenEvent.h"
#include "whiteboard/items/GroupedShape.h"
#include "whiteboard/realtime/MoxelAPIRealTimeListener.h"
#include "whiteboard/shapes/ImageModel.h"
#include "whiteboard/shapes/LineModel.h"
#include "whiteboard/shapes/PenModel.h"
#include "whiteboard/shapes/RectangleModel.h"
#include "whiteboard/tools/MoveTool.h"

#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTabletEvent>
#include <QCursor>
#include <QScreen>
#include <QTest>
#include <QTouchDevice>

#include <cmath>
#include <memory>

namespace {

// Counts the events of one type an object receives.
class EventCounter : public QObject
{
public:
    EventCounter(QObject* target, QEvent::Type type)
        : m_type(type)
    {
        target->installEventFilter(this);
    }
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == m_type)
            ++count;
        return false;
    }

private:
    QEvent::Type m_type;
};

QTouchEvent::TouchPoint touchPoint(int id, const QPointF& pos, Qt::TouchPointState state, int flags = 0)
{
    QTouchEvent::TouchPoint point(id);
    point.setPos(pos);
    point.setLastPos(pos);
    point.setScenePos(pos);
    point.setState(state);
    point.setFlags(QTouchEvent::TouchPoint::InfoFlags(flags));
    return point;
}

// The board's live-command codec with its transport replaced by a record of the actions sent.
class RecordedTransport : public MoxelAPIRealTimeListener
{
public:
    QList<int> actions;
    void sendRealTimeCommand(QString command) override
    {
        actions << QJsonDocument::fromJson(command.toUtf8()).object().value(QStringLiteral("action")).toInt(-1);
    }
};

} // namespace

class TestCanvasInput : public QObject
{
    Q_OBJECT

    QTouchDevice* m_touch = nullptr;

    void drag(QWindow* window, const QPoint& from, const QPoint& to)
    {
        QTest::mousePress(window, Qt::LeftButton, {}, from);
        QTest::mouseMove(window, (from + to) / 2);
        QTest::mouseMove(window, to);
        QTest::mouseRelease(window, Qt::LeftButton, {}, to);
    }

private slots:
    void initTestCase()
    {
        // As the program does: every touch move reaches the canvas, none is merged into the next.
        qputenv("QML_NO_TOUCH_COMPRESSION", "1");
        m_touch = QTest::createTouchDevice();
    }

    // A mouse stroke with the pen: locked while drawn, stored once finished, unlocked.
    void mouseStroke()
    {
        CanvasFixture f;
        QVERIFY(f.exposed());
        QSignalSpy created(f.canvas->engine(), &MoxelAPIImpl::shapeCreated);
        QSignalSpy locks(f.canvas->engine(), &MoxelAPIImpl::lockUndoRedo);
        QSignalSpy unlocks(f.canvas->engine(), &MoxelAPIImpl::unlockUndoRedo);
        drag(f.window.get(), QPoint(100, 100), QPoint(300, 200));
        QVERIFY(created.wait(5000) || created.size() == 1);
        QCOMPARE(created.size(), 1);
        QCOMPARE(created.at(0).at(1).toBool(), true);
        QCOMPARE(f.canvas->getShapesNumber(), 1);
        QCOMPARE(locks.size(), 1);
        QCOMPARE(unlocks.size(), 1);
        QVERIFY(!f.canvas->actionInProgress());
    }

    void strokeUnderAFlickable_data()
    {
        QTest::addColumn<bool>("interactive");
        QTest::newRow("flickable that may not move") << false;
        QTest::newRow("flickable that may move") << true;
    }
    // The canvas in a flickable's scaled and moved content, as the board screen shows it. The
    // moves of a mouse stroke reach the pen from the window directly, at their place on the canvas,
    // unless the flickable could take the drag: then they go through it, and it does take it.
    void strokeUnderAFlickable()
    {
        QFETCH(bool, interactive);
        // The display's own pointer away from where the window will be: other tests' windows that
        // come and go under it on the shared display would send this one moves with no button
        // held, which end a stroke's direct moves as a real button let go does.
        QScreen* screen = QGuiApplication::primaryScreen();
        QCursor::setPos(screen, screen->geometry().bottomRight());
        CanvasFixture f;
        QVERIFY(f.exposed());
        QQmlEngine engine;
        QQmlComponent component(&engine);
        component.setData("import QtQuick 2.15\nFlickable { width: 1200; height: 800; contentWidth: 2400; contentHeight: 1600 }",
                          QUrl());
        std::unique_ptr<QQuickItem> flickable(qobject_cast<QQuickItem*>(component.create()));
        QVERIFY2(flickable, qPrintable(component.errorString()));
        flickable->setProperty("interactive", interactive);
        flickable->setParentItem(f.window->contentItem());
        QQuickItem* content = flickable->property("contentItem").value<QQuickItem*>();
        f.canvas->setParentItem(content);
        f.canvas->setTransformOrigin(QQuickItem::TopLeft);
        f.canvas->setScale(0.5);
        f.canvas->setPosition(QPointF(40, 20));
        EventCounter moves(f.canvas, QEvent::MouseMove);
        QSignalSpy created(f.canvas->engine(), &MoxelAPIImpl::shapeCreated);
        QSignalSpy reset(f.canvas->currentTool(), &WhiteboardTool::shapeReset);
        QVector<QPoint> path;
        for (int i = 0; i <= 40; ++i)
            path.append(QPoint(240 + 10 * i, 220 + 4 * i));
        QVERIFY2(!f.window->geometry().contains(QCursor::pos(f.window->screen())), "the display's pointer is over the window");
        QTest::mousePress(f.window.get(), Qt::LeftButton, {}, path.first());
        for (int i = 1; i < path.size(); ++i)
            QTest::mouseMove(f.window.get(), path.at(i));
        QTest::mouseRelease(f.window.get(), Qt::LeftButton, {}, path.last());
        if (interactive) {
            // The flickable saw the moves as they went to the canvas, and took the drag.
            QVERIFY(moves.count > 0);
            QVERIFY(flickable->property("contentX").toDouble() != 0);
            QCOMPARE(created.size(), 0);
            return;
        }
        QVERIFY(created.wait(5000) || created.size() == 1);
        QCOMPARE(moves.count, 0);
        QCOMPARE(reset.size(), 0);
        // Every move on the stroke, where it lies on the canvas: the press twice, then each move.
        const auto strokeOf = [&](int n) { return static_cast<PenModel*>(created.at(n).at(0).value<AddShapeResult>().model)->points(); };
        const QVector<QPointF> points = strokeOf(0);
        QCOMPARE(points.size(), path.size() + 1);
        for (int i = 1; i < path.size(); ++i)
            QCOMPARE(points.at(i + 1), (QPointF(path.at(i)) - QPointF(40, 20)) * 2);
        // The next stroke's moves take the same way.
        QTest::mousePress(f.window.get(), Qt::LeftButton, {}, QPoint(300, 300));
        QTest::mouseMove(f.window.get(), QPoint(340, 330));
        QTest::mouseMove(f.window.get(), QPoint(380, 360));
        QTest::mouseRelease(f.window.get(), Qt::LeftButton, {}, QPoint(380, 360));
        QTRY_COMPARE(created.size(), 2);
        QCOMPARE(moves.count, 0);
        const QVector<QPointF> second = strokeOf(1);
        QCOMPARE(second.last(), (QPointF(380, 360) - QPointF(40, 20)) * 2);
        f.canvas->setParentItem(f.window->contentItem());
    }

    void longPress_data()
    {
        QTest::addColumn<QPoint>("moveTo");
        QTest::addColumn<bool>("fires");
        QTest::newRow("held still") << QPoint(100, 60) << true;
        // The canvas is shown at twice its size: 6 on the window is 3 on the canvas.
        QTest::newRow("moved 3.0") << QPoint(106, 60) << true;
        QTest::newRow("moved 3.6") << QPoint(106, 64) << false;
    }
    // A long press: 800 ms within 3.0 of the press point; reported at the press point times the
    // canvas's scale, and the stroke begun is dropped.
    void longPress()
    {
        QFETCH(QPoint, moveTo);
        QFETCH(bool, fires);
        CanvasFixture f;
        QVERIFY(f.exposed());
        f.canvas->setTransformOrigin(QQuickItem::TopLeft);
        f.canvas->setScale(2);
        QSignalSpy started(f.canvas, &WhiteboardCanvas::longPressStarted);
        QSignalSpy reset(f.canvas->currentTool(), &WhiteboardTool::shapeReset);
        QTest::mousePress(f.window.get(), Qt::LeftButton, {}, QPoint(100, 60));
        QTest::mouseMove(f.window.get(), moveTo);
        QCOMPARE(f.canvas->longPressTimer()->isActive(), fires);
        if (fires) {
            QVERIFY(started.wait(3000));
            QCOMPARE(started.at(0).at(0).toPointF(), QPointF(100, 60));
            QCOMPARE(reset.size(), 1);
        }
        QTest::mouseRelease(f.window.get(), Qt::LeftButton, {}, moveTo);
        QVERIFY(!f.canvas->longPressTimer()->isActive());
        if (!fires)
            QCOMPARE(started.size(), 0);
        QTRY_VERIFY(!f.canvas->actionInProgress());
    }

    // A right-button press reaches no tool but still ends with releaseEvent.
    void rightButtonReachesNoTool()
    {
        CanvasFixture f;
        QVERIFY(f.exposed());
        QSignalSpy released(f.canvas, &WhiteboardCanvas::releaseEvent);
        QSignalSpy flick(f.canvas, &WhiteboardCanvas::flickableChanged);
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(50, 50), Qt::RightButton, Qt::RightButton, {});
        QCoreApplication::sendEvent(f.canvas, &press);
        QVERIFY(!f.canvas->currentTool()->hasShapesInProgress());
        QCOMPARE(flick.size(), 1);
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(50, 50), Qt::RightButton, Qt::NoButton, {});
        QCoreApplication::sendEvent(f.canvas, &release);
        QCOMPARE(released.size(), 1);
        f.canvas->longPressTimer()->stop();
    }

    // A tap with the line tool draws nothing and leaves undo and redo unlocked.
    void tapWithLineTool()
    {
        CanvasFixture f;
        QVERIFY(f.exposed());
        f.canvas->setCurrentShape(MoxelTypes::Line);
        QSignalSpy created(f.canvas->engine(), &MoxelAPIImpl::shapeCreated);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("is not valid"));
        QTest::mouseClick(f.window.get(), Qt::LeftButton, {}, QPoint(200, 200));
        CanvasFixture::flushDeletions();
        QCOMPARE(created.size(), 0);
        QCOMPARE(f.canvas->getShapesNumber(), 0);
        QVERIFY(!f.canvas->actionInProgress());

        // A real line is drawn.
        drag(f.window.get(), QPoint(200, 200), QPoint(400, 260));
        QCOMPARE(created.size(), 1);
        QCOMPARE(f.canvas->item()->type(), MoxelTypes::Line);
    }

    // Changing the tool in the middle of a stroke drops it, tells other hubs, and unlocks.
    void toolChangeMidStroke()
    {
        CanvasFixture f;
        QVERIFY(f.exposed());
        QSignalSpy reset(f.canvas->currentTool(), &WhiteboardTool::shapeReset);
        QSignalSpy created(f.canvas->engine(), &MoxelAPIImpl::shapeCreated);
        QTest::mousePress(f.window.get(), Qt::LeftButton, {}, QPoint(100, 100));
        QTest::mouseMove(f.window.get(), QPoint(200, 150));
        QVERIFY(f.canvas->actionInProgress());
        f.canvas->setCurrentShape(MoxelTypes::Rectangle);
        QCOMPARE(reset.size(), 1);
        QVERIFY(!f.canvas->actionInProgress());
        QTest::mouseRelease(f.window.get(), Qt::LeftButton, {}, QPoint(200, 150));
        CanvasFixture::flushDeletions();
        QCOMPARE(created.size(), 0);
        QCOMPARE(f.canvas->getShapesNumber(), 0);
        QVERIFY(!f.canvas->actionInProgress());
    }

    void fingerStrokes_data()
    {
        QTest::addColumn<int>("fingers");
        QTest::addColumn<int>("limit");
        QTest::addColumn<int>("strokes");
        QTest::newRow("two fingers") << 2 << 10 << 2;
        QTest::newRow("three fingers") << 3 << 10 << 3;
        QTest::newRow("three fingers, two allowed") << 3 << 2 << 2;
    }
    // Each finger draws its own stroke, up to the canvas's number of fingers.
    void fingerStrokes()
    {
        QFETCH(int, fingers);
        QFETCH(int, limit);
        QFETCH(int, strokes);
        CanvasFixture f;
        QVERIFY(f.exposed());
        f.canvas->setFingers(quint16(limit));
        QSignalSpy created(f.canvas->engine(), &MoxelAPIImpl::shapeCreated);
        QSignalSpy started(f.canvas, &WhiteboardCanvas::longPressStarted);
        auto sequence = QTest::touchEvent(f.window.get(), m_touch);
        for (int i = 0; i < fingers; ++i)
            sequence.press(i, QPoint(100 + 200 * i, 100));
        sequence.commit();
        QVERIFY(!f.canvas->longPressTimer()->isActive());
        for (int step = 1; step <= 4; ++step) {
            for (int i = 0; i < fingers; ++i)
                sequence.move(i, QPoint(100 + 200 * i + 20 * step, 100 + 30 * step));
            sequence.commit();
        }
        for (int i = 0; i < fingers; ++i)
            sequence.release(i, QPoint(180 + 200 * i, 220));
        sequence.commit();
        QTRY_COMPARE(created.size(), strokes);
        QCOMPARE(f.canvas->getShapesNumber(), strokes);
        QVERIFY(!f.canvas->actionInProgress());
        QCOMPARE(started.size(), 0);
    }

    // The touch-rate measure: the first move reports 0, and a move in the same millisecond as the
    // touch's begin never divides by zero.
    void touchRateIsFinite()
    {
        CanvasFixture f;
        QVERIFY(f.exposed());
        f.canvas->setShowResourceMonitor(true);
        QSignalSpy measure(f.canvas, &WhiteboardCanvas::touchEventMeasure);
        auto sequence = QTest::touchEvent(f.window.get(), m_touch);
        sequence.press(0, QPoint(100, 100)).commit();
        for (int i = 1; i <= 5; ++i)
            sequence.move(0, QPoint(100 + 10 * i, 100)).commit();
        sequence.release(0, QPoint(150, 100)).commit();
        QVERIFY(measure.size() >= 2);
        QCOMPARE(measure.at(0).at(0).toDouble(), 0.0);
        for (const QList<QVariant>& report : qAsConst(measure))
            QVERIFY(std::isfinite(report.at(0).toDouble()));
    }

    // The eraser removes what it passes over, also between two far-apart moves; pictures and
    // shapes other hubs hold are left.
    void eraserSweep()
    {
        CanvasFixture f;
        QVERIFY(f.exposed());
        QList<QPointer<IShape>> erasable = { f.stroke(200, 240, 300), f.stroke(500, 540, 300), f.stroke(800, 840, 300) };
        IShape* locked = f.stroke(330, 360, 300);
        IShape* persisting = f.stroke(650, 680, 300);
        locked->setCurrentState(MoxelTypes::Locked);
        persisting->setCurrentState(MoxelTypes::Persisting);
        auto* picture = new ImageModel;
        picture->setPosition(QPointF(950, 250));
        picture->setSize(QSizeF(100, 100));
        IShape* image = f.add(picture);
        f.canvas->setCurrentShape(MoxelTypes::Eraser);
        QSignalSpy removed(f.canvas->engine(), &MoxelAPIImpl::shapeRemoved);
        QTest::mousePress(f.window.get(), Qt::LeftButton, {}, QPoint(50, 300));
        QTest::mouseMove(f.window.get(), QPoint(1150, 300));
        QTest::mouseRelease(f.window.get(), Qt::LeftButton, {}, QPoint(1150, 300));
        QCOMPARE(removed.size(), 3);
        for (const QList<QVariant>& report : qAsConst(removed))
            QCOMPARE(report.at(1).toBool(), true);
        CanvasFixture::flushDeletions();
        for (const QPointer<IShape>& shape : qAsConst(erasable))
            QVERIFY(!shape);
        QVERIFY(f.canvas->holds(locked) && f.canvas->holds(persisting) && f.canvas->holds(image));
        QVERIFY(!f.canvas->actionInProgress());
        // Nothing is erased by a mouse moving without a button.
        IShape* later = f.stroke(200, 240, 500);
        QTest::mouseMove(f.window.get(), QPoint(220, 500));
        QVERIFY(f.canvas->holds(later));
    }

    // The pen's eraser end, as a tablet event: the pointer layer posts the canvas's pen event and
    // the canvas erases with it whatever the current tool.
    void tabletEraser()
    {
        CanvasFixture f;
        QVERIFY(f.exposed());
        QPointer<IShape> stroke = f.stroke(300, 400, 300);
        IShape* kept = f.stroke(300, 400, 600);
        HubNativeEventFilter layer(f.canvas);
        qApp->installEventFilter(&layer);
        auto tablet = [&](QEvent::Type type, const QPoint& at) {
            QTabletEvent event(type, QPointF(at), QPointF(f.window->mapToGlobal(at)), QTabletEvent::Stylus,
                               QTabletEvent::Eraser, 0.5, 0, 0, 0, 0, 0, Qt::NoModifier, 7,
                               type == QEvent::TabletMove ? Qt::NoButton : Qt::LeftButton,
                               type == QEvent::TabletRelease ? Qt::NoButton : Qt::LeftButton);
            QCoreApplication::sendEvent(f.window.get(), &event);
        };
        tablet(QEvent::TabletPress, QPoint(250, 300));
        QVERIFY(f.canvas->eraserMode());
        tablet(QEvent::TabletMove, QPoint(450, 300));
        tablet(QEvent::TabletRelease, QPoint(450, 300));
        QTRY_VERIFY(!stroke);
        QVERIFY(f.canvas->holds(kept));
        QVERIFY(!f.canvas->eraserMode());
        qApp->removeEventFilter(&layer);

        // An event of the same number that is not the canvas's pen event is not read as one.
        QEvent impostor(WhiteboardPenEvent::eventType());
        QCoreApplication::sendEvent(f.canvas, &impostor);
        QVERIFY(f.canvas->holds(kept));
    }

    // A touch point from a pen's eraser end erases, and first drops the stroke of the current tool.
    void eraserTouchPoint()
    {
        CanvasFixture f;
        QVERIFY(f.exposed());
        QPointer<IShape> stroke = f.stroke(300, 400, 300);
        const int eraserFlags = QTouchEvent::TouchPoint::Pen | 0x1000;
        auto send = [&](QEvent::Type type, Qt::TouchPointState state, const QPointF& at) {
            QTouchEvent event(type, m_touch, Qt::NoModifier, state, { touchPoint(1, at, state, eraserFlags) });
            QCoreApplication::sendEvent(f.canvas, &event);
        };
        send(QEvent::TouchBegin, Qt::TouchPointPressed, QPointF(250, 300));
        send(QEvent::TouchUpdate, Qt::TouchPointMoved, QPointF(450, 300));
        send(QEvent::TouchEnd, Qt::TouchPointReleased, QPointF(450, 300));
        CanvasFixture::flushDeletions();
        QVERIFY(!stroke);
        QVERIFY(!f.canvas->currentTool()->hasShapesInProgress());
        QVERIFY(!f.canvas->actionInProgress());
        f.canvas->longPressTimer()->stop();
    }

    void bandSelection_data()
    {
        QTest::addColumn<QPoint>("from");
        QTest::addColumn<QPoint>("to");
        QTest::addColumn<int>("selected");
        QTest::newRow("none") << QPoint(100, 500) << QPoint(600, 600) << 0;
        QTest::newRow("one") << QPoint(90, 190) << QPoint(150, 210) << 1;
        QTest::newRow("three, locked and persisting left") << QPoint(90, 190) << QPoint(1000, 210) << 3;
    }
    // The move tool's band: one shape becomes the single selection, several a group; a band over
    // nothing ends the action, a selection keeps undo and redo locked until it goes.
    void bandSelection()
    {
        QFETCH(QPoint, from);
        QFETCH(QPoint, to);
        QFETCH(int, selected);
        CanvasFixture f;
        QVERIFY(f.exposed());
        QList<IShape*> shapes = { f.stroke(100, 140, 200), f.stroke(300, 340, 200), f.stroke(500, 540, 200) };
        IShape* locked = f.stroke(700, 740, 200);
        IShape* persisting = f.stroke(900, 940, 200);
        locked->setCurrentState(MoxelTypes::Locked);
        persisting->setCurrentState(MoxelTypes::Persisting);
        f.canvas->setCurrentShape(MoxelTypes::Move);
        auto* tool = qobject_cast<MoveTool*>(f.canvas->currentTool());
        QVERIFY(tool);
        QSignalSpy selection(f.canvas->engine(), &MoxelAPIImpl::selectionUpdated);
        if (selected < 2)
            QTest::ignoreMessage(QtInfoMsg, QRegularExpression("DELETING CURRENT SELECTION"));
        drag(f.window.get(), from, to);
        QCOMPARE(f.canvas->selecting(), false);
        QCOMPARE(locked->currentState(), MoxelTypes::Locked);
        QCOMPARE(persisting->currentState(), MoxelTypes::Persisting);
        QVERIFY(!selection.isEmpty());
        const QStringList ids = qvariant_cast<UpdateSelectionResult>(selection.last().at(0)).ids;
        switch (selected) {
        case 0:
            QVERIFY(!tool->group() && !tool->single());
            QVERIFY(!f.canvas->actionInProgress());
            break;
        case 1:
            QVERIFY(!tool->group());
            QCOMPARE(tool->single(), shapes.first());
            QVERIFY(f.canvas->actionInProgress());
            break;
        default:
            QVERIFY(tool->group());
            QCOMPARE(tool->group()->members().size(), selected);
            QCOMPARE(ids.size(), selected);
            for (IShape* shape : qAsConst(shapes))
                QVERIFY(ids.contains(QString::fromLatin1(shape->id())));
            QVERIFY(f.canvas->actionInProgress());
        }
        // Whatever was selected is deleted together and stored; the action ends.
        QSignalSpy many(f.canvas->engine(), &MoxelAPIImpl::multipleShapesRemoved);
        QSignalSpy one(f.canvas->engine(), &MoxelAPIImpl::shapeRemoved);
        f.canvas->cleanSelection();
        QCOMPARE(many.size() + one.size(), selected > 0 ? 1 : 0);
        if (selected > 1) {
            QCOMPARE(removedIds(many.at(0)).size(), selected);
            QCOMPARE(many.at(0).at(1).toBool(), true);
        }
        QCOMPARE(f.canvas->getShapesNumber(), 5 - selected);
        QVERIFY(!f.canvas->actionInProgress());
    }

    // A band that reaches only the turned outline of a 45-degree shape selects it; one in the
    // corner of its unturned box does not.
    void bandOverTurnedShape()
    {
        CanvasFixture f;
        QVERIFY(f.exposed());
        IShape* turned = f.twoPoint<RectangleModel>({ 236, 236 }, { 764, 764 }, 45);
        f.canvas->setCurrentShape(MoxelTypes::Move);
        auto* tool = qobject_cast<MoveTool*>(f.canvas->currentTool());
        QTest::ignoreMessage(QtInfoMsg, QRegularExpression("DELETING CURRENT SELECTION"));
        drag(f.window.get(), QPoint(236, 236), QPoint(237, 237));
        QVERIFY(!tool->single());
        QCOMPARE(turned->currentState(), MoxelTypes::Drawed);
        QTest::ignoreMessage(QtInfoMsg, QRegularExpression("DELETING CURRENT SELECTION"));
        drag(f.window.get(), QPoint(136, 480), QPoint(137, 481));
        QCOMPARE(tool->single(), turned);
    }

    // A group dragged together is one report with a model per id; recolouring the canvas
    // recolours every member; a band pressed while the group is being dragged does nothing.
    void groupDragAndRecolour()
    {
        CanvasFixture f;
        QVERIFY(f.exposed());
        QList<IShape*> shapes = { f.stroke(100, 140, 200), f.stroke(300, 340, 200), f.stroke(500, 540, 200) };
        f.canvas->setCurrentShape(MoxelTypes::Move);
        auto* tool = qobject_cast<MoveTool*>(f.canvas->currentTool());
        drag(f.window.get(), QPoint(90, 190), QPoint(600, 210));
        GroupedShape* group = tool->group();
        QVERIFY(group);
        QSignalSpy many(f.canvas->engine(), &MoxelAPIImpl::multipleShapesTransformed);
        QSignalSpy single(f.canvas->engine(), &MoxelAPIImpl::shapeTransformed);
        group->dragFinished(group->position() + QPointF(50, 80), true);
        QCOMPARE(many.size(), 1);
        QCOMPARE(single.size(), 0);
        const auto result = qvariant_cast<TransformShapesResult>(many.at(0).at(0));
        QCOMPARE(result.ids.size(), 3);
        QCOMPARE(result.models.size(), 3);
        QVERIFY(!result.models.contains(nullptr));
        QCOMPARE(many.at(0).at(1).toBool(), true);

        f.canvas->setLineColor(Qt::green);
        for (IShape* shape : qAsConst(shapes))
            QCOMPARE(shape->lineColor(), QColor(Qt::green));

        group->setCurrentState(MoxelTypes::Selected);
        QTest::mousePress(f.window.get(), Qt::LeftButton, {}, QPoint(900, 600));
        QCOMPARE(tool->group(), group);
        QTest::mouseRelease(f.window.get(), Qt::LeftButton, {}, QPoint(900, 600));
        group->setCurrentState(MoxelTypes::Drawed);
    }

    void restyledSelectionStored_data()
    {
        QTest::addColumn<int>("selected");
        QTest::addColumn<QByteArray>("property");
        QTest::addColumn<QVariant>("value");
        QTest::newRow("one shape recoloured") << 1 << QByteArray("lineColor") << QVariant(QColor(Qt::green));
        QTest::newRow("one shape thicker") << 1 << QByteArray("lineWidth") << QVariant(12);
        QTest::newRow("group recoloured") << 3 << QByteArray("lineColor") << QVariant(QColor(Qt::green));
        QTest::newRow("group thicker") << 3 << QByteArray("lineWidth") << QVariant(12);
        QTest::newRow("group filled") << 3 << QByteArray("brushColor") << QVariant(QColor(Qt::yellow));
    }

    // A new colour or width given to the selection is reported to be stored, once per shape that
    // changed, with the shape's model; a value the shapes have already reports nothing.
    void restyledSelectionStored()
    {
        QFETCH(int, selected);
        QFETCH(QByteArray, property);
        QFETCH(QVariant, value);
        CanvasFixture f;
        QVERIFY(f.exposed());
        QList<IShape*> shapes = { f.stroke(100, 140, 200), f.stroke(300, 340, 200), f.stroke(500, 540, 200) };
        IShape* outside = f.stroke(100, 140, 500);
        f.canvas->setCurrentShape(MoxelTypes::Move);
        if (selected == 1)
            QTest::ignoreMessage(QtInfoMsg, QRegularExpression("DELETING CURRENT SELECTION"));
        drag(f.window.get(), QPoint(90, 190), selected == 1 ? QPoint(150, 210) : QPoint(600, 210));
        shapes = shapes.mid(0, selected);
        QSignalSpy updated(f.canvas->engine(), &MoxelAPIImpl::shapeUpdated);
        QVERIFY(f.canvas->setProperty(property, value));
        QCOMPARE(updated.size(), selected);
        QSet<QUuid> reported;
        for (const QList<QVariant>& report : qAsConst(updated)) {
            const auto result = qvariant_cast<UpdateShapeResult>(report.at(0));
            QCOMPARE(report.at(1).toBool(), true);
            IShape* shape = f.canvas->getShape(result.id);
            QVERIFY(shapes.contains(shape));
            QCOMPARE(result.model, shape->model());
            QCOMPARE(shape->property(property), value);
            reported.insert(result.id);
        }
        QCOMPARE(reported.size(), selected);
        QVERIFY(outside->property(property) != value);

        // The selection's own style given again (as a click on one of its shapes does) reports
        // nothing.
        updated.clear();
        f.canvas->setLineColor(shapes.first()->lineColor());
        f.canvas->setLineWidth(shapes.first()->lineWidth());
        f.canvas->setBrushColor(shapes.first()->brushColor());
        emit f.canvas->lineColorChanged();
        emit f.canvas->lineWidthChanged();
        emit f.canvas->brushColorChanged();
        QCOMPARE(updated.size(), 0);
    }

    void restyleToTheCanvasStyle_data()
    {
        QTest::addColumn<int>("selected");
        QTest::addColumn<int>("type");
        QTest::addColumn<QByteArray>("property");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QVariant>("shown");
        // The canvas's style before the selection: the value chosen, unless said otherwise.
        QTest::addColumn<QVariant>("before");
        const QColor translucent = QColor::fromRgba(0x64ff48b3);
        QTest::newRow("colour the canvas has already") << 1 << int(MoxelTypes::Pen) << QByteArray("lineColor")
                                                       << QVariant(QColor(Qt::black)) << QVariant(QColor(Qt::black)) << QVariant();
        QTest::newRow("width the canvas has already") << 1 << int(MoxelTypes::Pen) << QByteArray("lineWidth")
                                                      << QVariant(6) << QVariant(6) << QVariant();
        QTest::newRow("fill the canvas has already") << 3 << int(MoxelTypes::Pen) << QByteArray("brushColor")
                                                     << QVariant(QColor(Qt::transparent)) << QVariant(QColor(Qt::transparent))
                                                     << QVariant();
        QTest::newRow("group, colour the canvas has already") << 3 << int(MoxelTypes::Pen) << QByteArray("lineColor")
                                                              << QVariant(QColor(Qt::black)) << QVariant(QColor(Qt::black)) << QVariant();
        QTest::newRow("highlighter recoloured stays translucent") << 1 << int(MoxelTypes::Highlight) << QByteArray("lineColor")
                                                                  << QVariant(QColor("#ff48b3")) << QVariant(translucent)
                                                                  << QVariant(QColor(Qt::black));
        QTest::newRow("highlighters in a group stay translucent") << 3 << int(MoxelTypes::Highlight) << QByteArray("lineColor")
                                                                  << QVariant(QColor("#ff48b3")) << QVariant(translucent)
                                                                  << QVariant(QColor(Qt::black));
    }

    // A colour, fill or width chosen while shapes are selected restyles them, also when the canvas
    // had that value already (a red shape of width 3 made black and 6 while the canvas was black
    // and 6); each changed shape is reported to be stored. A highlighter stroke keeps its alpha.
    void restyleToTheCanvasStyle()
    {
        QFETCH(int, selected);
        QFETCH(int, type);
        QFETCH(QByteArray, property);
        QFETCH(QVariant, value);
        QFETCH(QVariant, shown);
        QFETCH(QVariant, before);
        CanvasFixture f;
        QVERIFY(f.exposed());
        QList<IShape*> shapes;
        for (double x : { 100.0, 300.0, 500.0 }) {
            QVector<QPointF> points;
            for (double px = x; px <= x + 40; px += 4)
                points.append(QPointF(px, 200));
            const QColor own = type == MoxelTypes::Highlight ? QColor::fromRgba(0x64fffb5a) : QColor(Qt::red);
            auto* model = MixedBoard::stroke(points, own, 3, type);
            model->setBrushColor(Qt::yellow);
            shapes << f.add(model);
        }
        QVERIFY(f.canvas->setProperty(property, before.isValid() ? before : value));
        f.canvas->setCurrentShape(MoxelTypes::Move);
        if (selected == 1)
            QTest::ignoreMessage(QtInfoMsg, QRegularExpression("DELETING CURRENT SELECTION"));
        auto* tool = qobject_cast<MoveTool*>(f.canvas->currentTool());
        const QPointF end = selected == 1 ? QPointF(150, 210) : QPointF(600, 210);
        tool->pressEvent(QPointF(90, 190), 0);
        tool->moveEvent(end, 0);
        tool->releaseEvent(end, 0);
        shapes = shapes.mid(0, selected);
        QSignalSpy updated(f.canvas->engine(), &MoxelAPIImpl::shapeUpdated);
        QVERIFY(f.canvas->setProperty(property, value));
        QCOMPARE(updated.size(), selected);
        for (IShape* shape : qAsConst(shapes))
            QCOMPARE(shape->property(property), shown);
        // Chosen once more, nothing changes and nothing is reported.
        QVERIFY(f.canvas->setProperty(property, value));
        QCOMPARE(updated.size(), selected);
    }

    // Deleting a selection frees only what the registry stops listing: a member or a single
    // shape that another hub locked meanwhile stays on the board, alive.
    void deletedSelectionKeepsLockedShapes()
    {
        CanvasFixture f;
        QVERIFY(f.exposed());
        QList<IShape*> shapes = { f.stroke(100, 140, 200), f.stroke(300, 340, 200), f.stroke(500, 540, 200) };
        f.canvas->setCurrentShape(MoxelTypes::Move);
        drag(f.window.get(), QPoint(90, 190), QPoint(600, 210));
        QPointer<IShape> lockedMember(shapes[1]);
        shapes[1]->setCurrentState(MoxelTypes::Locked);
        QSignalSpy many(f.canvas->engine(), &MoxelAPIImpl::multipleShapesRemoved);
        f.canvas->cleanSelection();
        CanvasFixture::flushDeletions();
        QCOMPARE(removedIds(many.at(0)).size(), 2);
        QVERIFY(lockedMember);
        QVERIFY(f.canvas->holds(lockedMember));
        // Out of the group and on the board: on the canvas, or in its stored layer once a frame
        // has placed it there at rest.
        QTest::qWait(100);
        QVERIFY(f.canvas->layers()->isOnBoard(lockedMember));
        QVERIFY(lockedMember->isVisible());

        IShape* alone = f.stroke(100, 140, 500);
        QTest::ignoreMessage(QtInfoMsg, QRegularExpression("DELETING CURRENT SELECTION"));
        drag(f.window.get(), QPoint(90, 490), QPoint(150, 510));
        QPointer<IShape> single(alone);
        alone->setCurrentState(MoxelTypes::Locked);
        f.canvas->cleanSelection();
        CanvasFixture::flushDeletions();
        QVERIFY(single);
        QVERIFY(f.canvas->holds(single));
        QVERIFY(!f.canvas->actionInProgress());
    }

    // A single selected shape held down: no band starts while it is dragged, and its release ends
    // the action; the rubbish bin answers only when there is one and the point is over it.
    void singleShapeHeldAndRubbishBin()
    {
        CanvasFixture f;
        QVERIFY(f.exposed());
        IShape* shape = f.stroke(100, 140, 200);
        f.canvas->setCurrentShape(MoxelTypes::Move);
        auto* tool = qobject_cast<MoveTool*>(f.canvas->currentTool());
        QTest::ignoreMessage(QtInfoMsg, QRegularExpression("DELETING CURRENT SELECTION"));
        drag(f.window.get(), QPoint(90, 190), QPoint(150, 210));
        QCOMPARE(tool->single(), shape);
        QSignalSpy count(f.canvas, &WhiteboardCanvas::selectionChanged);
        QSignalSpy opened(f.canvas, &WhiteboardCanvas::openRubbishBin);
        QSignalSpy closed(f.canvas, &WhiteboardCanvas::closeRubbishBin);
        f.canvas->shapeClicked(shape);
        QCOMPARE(count.last().at(0).toInt(), 1);
        QVERIFY(!f.canvas->flickable());
        QTest::mousePress(f.window.get(), Qt::LeftButton, {}, QPoint(700, 600));
        QVERIFY(!tool->group());
        QTest::mouseRelease(f.window.get(), Qt::LeftButton, {}, QPoint(700, 600));

        QVERIFY(!f.canvas->shapeOverRubbishBin(shape, QPointF(5, 5)));
        QCOMPARE(opened.size() + closed.size(), 0);
        QQuickItem bin(f.canvas);
        bin.setPosition(QPointF(1000, 600));
        bin.setSize(QSizeF(100, 100));
        f.canvas->setRubbishBin(&bin);
        QVERIFY(f.canvas->shapeOverRubbishBin(shape, shape->mapFromItem(f.canvas, QPointF(1050, 650))));
        QCOMPARE(opened.size(), 1);
        QVERIFY(!f.canvas->shapeOverRubbishBin(shape, shape->mapFromItem(f.canvas, QPointF(900, 650))));
        QCOMPARE(closed.size(), 1);
        f.canvas->setRubbishBin(nullptr);

        QVERIFY(f.canvas->actionInProgress());
        f.canvas->shapeReleased(shape);
        QCOMPARE(count.last().at(0).toInt(), 0);
        QCOMPARE(closed.size(), 2);
        QVERIFY(!f.canvas->actionInProgress());
    }

    // The live commands of the local user: a drawn line goes out as its start, its points and its
    // end; a deletion to be stored unlocks the shape before deleting it; one from the service sends
    // nothing.
    void liveCommandsToOtherHubs()
    {
        CanvasFixture f;
        QVERIFY(f.exposed());
        RecordedTransport transport;
        f.canvas->setRealTimeListener(&transport);
        f.canvas->setCurrentShape(MoxelTypes::Line);
        drag(f.window.get(), QPoint(100, 100), QPoint(300, 200));
        QCOMPARE(transport.actions.first(), 0);
        QVERIFY(transport.actions.contains(1));
        QCOMPARE(transport.actions.last(), 2);
        IShape* line = f.canvas->item();
        QVERIFY(line);
        transport.actions.clear();
        f.canvas->deleteItem(line, true);
        QCOMPARE(transport.actions, QList<int>({ 13, 15 }));
        transport.actions.clear();
        f.canvas->deleteItem(f.stroke(100, 200, 500), false);
        QVERIFY(transport.actions.isEmpty());
        f.canvas->setRealTimeListener(nullptr);
        drag(f.window.get(), QPoint(100, 300), QPoint(300, 400));
        QVERIFY(transport.actions.isEmpty());
    }

    // The erase-selection tool deletes, on release, the shapes under its rectangle: not pictures,
    // not shapes another hub holds.
    void eraseSelection()
    {
        CanvasFixture f;
        QVERIFY(f.exposed());
        QPointer<IShape> stroke = f.stroke(100, 200, 300);
        IShape* locked = f.stroke(300, 400, 300);
        locked->setCurrentState(MoxelTypes::Locked);
        auto* picture = new ImageModel;
        picture->setPosition(QPointF(500, 250));
        picture->setSize(QSizeF(100, 100));
        IShape* image = f.add(picture);
        f.canvas->setCurrentShape(MoxelTypes::EraseSelection);
        QSignalSpy many(f.canvas->engine(), &MoxelAPIImpl::multipleShapesRemoved);
        QSignalSpy one(f.canvas->engine(), &MoxelAPIImpl::shapeRemoved);
        QTest::mousePress(f.window.get(), Qt::LeftButton, {}, QPoint(80, 280));
        QTest::mouseMove(f.window.get(), QPoint(700, 320));
        QCOMPARE(stroke->currentState(), MoxelTypes::Selected);
        QCOMPARE(image->currentState(), MoxelTypes::Drawed);
        QTest::mouseRelease(f.window.get(), Qt::LeftButton, {}, QPoint(700, 320));
        QCOMPARE(many.size() + one.size(), 1);
        CanvasFixture::flushDeletions();
        QVERIFY(!stroke);
        QVERIFY(f.canvas->holds(locked) && f.canvas->holds(image));
        QVERIFY(!f.canvas->actionInProgress());
        QVERIFY(!f.canvas->hasSelected());

        // A rectangle over nothing deletes nothing.
        QTest::mousePress(f.window.get(), Qt::LeftButton, {}, QPoint(80, 700));
        QTest::mouseRelease(f.window.get(), Qt::LeftButton, {}, QPoint(300, 750));
        QCOMPARE(many.size() + one.size(), 1);
        QVERIFY(!f.canvas->actionInProgress());
    }

    // The touch-area filter: a press on the drawn part of a line stays with its touch area; one on
    // the empty corner of its frame goes to the shape beneath, or to the canvas.
    void touchAreaFilter()
    {
        CanvasFixture f;
        QVERIFY(f.exposed());
        auto* beneathModel = MixedBoard::twoPoint<RectangleModel>({ 300, 60 }, { 500, 160 }, Qt::red, 4, Qt::yellow);
        beneathModel->setCreationDate(1000);
        IShape* beneath = f.add(beneathModel);
        auto* lineModel = MixedBoard::twoPoint<LineModel>({ 136, 136 }, { 364, 364 }, Qt::blue, 6);
        lineModel->setCreationDate(2000);
        IShape* line = f.add(lineModel);
        QCOMPARE(line->position(), QPointF(100, 100));
        auto* area = new QQuickItem(line);
        area->setSize(line->size());
        HitTouchAreaFilter filter;
        filter.setTargetTouchArea(area);
        filter.setTargetShape(line);
        filter.setWhiteboardCanvas(f.canvas);
        EventCounter beneathPresses(beneath, QEvent::MouseButtonPress);
        QSignalSpy canvasPresses(f.canvas, &WhiteboardCanvas::flickableChanged);

        auto mouse = [&](QEvent::Type type, const QPointF& at) {
            QMouseEvent event(type, at, at + line->position(), at + line->position(), Qt::LeftButton,
                              type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, {});
            return filter.eventFilter(area, &event);
        };
        // On the line.
        QVERIFY(!mouse(QEvent::MouseButtonPress, QPointF(150, 150)));
        QVERIFY(!mouse(QEvent::MouseMove, QPointF(160, 160)));
        QVERIFY(!mouse(QEvent::MouseButtonRelease, QPointF(160, 160)));
        QCOMPARE(canvasPresses.size(), 0);
        // On the empty corner over the rectangle beneath.
        QVERIFY(mouse(QEvent::MouseButtonPress, QPointF(250, 30)));
        QCOMPARE(beneathPresses.count, 1);
        QVERIFY(mouse(QEvent::MouseButtonRelease, QPointF(250, 30)));
        // On the empty corner with nothing beneath: the canvas.
        QVERIFY(mouse(QEvent::MouseButtonPress, QPointF(30, 250)));
        QCOMPARE(canvasPresses.size(), 1);
        QVERIFY(mouse(QEvent::MouseButtonRelease, QPointF(30, 250)));
        QTRY_VERIFY(!f.canvas->actionInProgress());
        f.canvas->longPressTimer()->stop();

        // While the canvas draws a band, a touch that begins on the frame is swallowed with its
        // end; its updates go to the canvas.
        f.canvas->setCurrentShape(MoxelTypes::Move);
        QTest::mousePress(f.window.get(), Qt::LeftButton, {}, QPoint(900, 600));
        QVERIFY(f.canvas->currentSelectionInProgress());
        auto touch = [&](QEvent::Type type, Qt::TouchPointState state, const QPointF& at) {
            QTouchEvent event(type, m_touch, Qt::NoModifier, state, { touchPoint(5, at, state) });
            return filter.eventFilter(area, &event);
        };
        QSignalSpy flick(f.canvas, &WhiteboardCanvas::flickableChanged);
        QVERIFY(touch(QEvent::TouchBegin, Qt::TouchPointPressed, QPointF(150, 150)));
        QVERIFY(touch(QEvent::TouchUpdate, Qt::TouchPointMoved, QPointF(160, 160)));
        QVERIFY(touch(QEvent::TouchEnd, Qt::TouchPointReleased, QPointF(160, 160)));
        QCOMPARE(flick.size(), 0);
        QTest::mouseRelease(f.window.get(), Qt::LeftButton, {}, QPoint(900, 600));
        // Without a target shape nothing is filtered.
        filter.setTargetShape(nullptr);
        QVERIFY(!touch(QEvent::TouchBegin, Qt::TouchPointPressed, QPointF(30, 250)));
    }
};

TESSARY_TEST_MAIN(TestCanvasInput, QGuiApplication)
#include "tst_canvasinput.moc"
