/*
 * Feeds hand-built mouse, pen and touch events to a window through Qt's normal dispatch and checks
 * which ones HubNativeEventFilter lets through, what it counts and what it asks of the board. The
 * filter sits on the application object, so it sees an event before the test object, which is
 * itself installed as a filter on the window. An event that never reaches the test object was
 * swallowed. Each test gets a new filter and a new fake board, while the window and the touch
 * device are shared by the whole run.
 */
#include "app/shell/HubNativeEventFilter.h"
#include "tests/common/TestEnvironment.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QTabletEvent>
#include <QTest>
#include <QTouchDevice>
#include <QTouchEvent>
#include <QWindow>

// Records what the filter asks of the board.
class FakeCanvasManager : public QObject
{
    Q_OBJECT

public:
    // Calls in order of arrival, as "name=0" or "name=1", because arg() formats a bool as a
    // number.
    QStringList calls;

    // Q_INVOKABLE makes these setters callable by name through the meta-object system.
    Q_INVOKABLE void setTouchActions(bool value) { calls << QStringLiteral("touchActions=%1").arg(value); }
    Q_INVOKABLE void setTouchMode(bool value) { calls << QStringLiteral("touchMode=%1").arg(value); }
    Q_INVOKABLE void setEraserMode(bool value) { calls << QStringLiteral("eraserMode=%1").arg(value); }
};

class TestNativeEventFilter : public QObject
{
    Q_OBJECT

private:
    QWindow* m_window = nullptr;
    QTouchDevice* m_touchScreen = nullptr;
    FakeCanvasManager* m_canvas = nullptr;
    HubNativeEventFilter* m_filter = nullptr;

    // True when the event got through to the window.
    bool deliver(QEvent* event, QObject* receiver = nullptr)
    {
        // Must be cleared first, as a swallowed event leaves the flag untouched and the previous
        // result would be returned.
        m_delivered = false;
        // sendEvent() dispatches synchronously, so the flag is final when it returns and the event
        // can live on the caller's stack.
        QCoreApplication::sendEvent(receiver ? receiver : m_window, event);
        return m_delivered;
    }
    bool m_delivered = false;

    bool mouse(QEvent::Type type, Qt::MouseEventSource source = Qt::MouseEventNotSynthesized)
    {
        QMouseEvent event(type, QPointF(10, 10), QPointF(10, 10), QPointF(10, 10), Qt::LeftButton,
                          type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier, source);
        return deliver(&event);
    }

    bool pen(QEvent::Type type, QTabletEvent::PointerType pointer = QTabletEvent::Pen, Qt::MouseButtons buttons = Qt::LeftButton)
    {
        QTabletEvent event(type, QPointF(5, 5), QPointF(5, 5), QTabletEvent::Stylus, pointer, 0.5, 0, 0, 0, 0, 0,
                           Qt::NoModifier, 1, type == QEvent::TabletPress ? Qt::LeftButton : Qt::NoButton, buttons);
        return deliver(&event);
    }

    // One touch point per entry of states, with ids 0, 1, ... by position, so a finger keeps its
    // id between events only if it keeps its place in the list.
    bool touch(QEvent::Type type, QList<Qt::TouchPointState> states)
    {
        QList<QTouchEvent::TouchPoint> points;
        Qt::TouchPointStates all;
        int id = 0;
        for (Qt::TouchPointState state : states) {
            QTouchEvent::TouchPoint point(id++);
            point.setState(state);
            point.setPos(QPointF(20, 20));
            points << point;
            // The event carries the union of its points' states, e.g. Stationary | Pressed when a
            // second finger lands.
            all |= state;
        }
        QTouchEvent event(type, m_touchScreen, Qt::NoModifier, all, points);
        return deliver(&event);
    }

public:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Timer events are left out so that they cannot pass for the event under test.
        if (watched == m_window && event->type() != QEvent::Timer)
            m_delivered = true;
        // Only observes: returning false lets the event go on to the window.
        return false;
    }

private slots:
    void initTestCase()
    {
        m_touchScreen = new QTouchDevice;
        m_touchScreen->setType(QTouchDevice::TouchScreen);
        m_window = new QWindow;
        m_window->installEventFilter(this);
    }

    void init()
    {
        m_canvas = new FakeCanvasManager;
        m_filter = new HubNativeEventFilter(m_canvas);
        qApp->installEventFilter(m_filter);
    }

    void cleanup()
    {
        // The filter goes before the board it was given. Its destruction also takes it off the
        // application, so the next test starts with one filter.
        delete m_filter;
        delete m_canvas;
    }

    void penBlocksTouchUntilLifted()
    {
        QVERIFY(pen(QEvent::TabletPress));
        QCOMPARE(m_canvas->calls, QStringList({ "touchActions=0", "touchMode=0" }));
        QVERIFY(!touch(QEvent::TouchBegin, { Qt::TouchPointPressed }));
        QVERIFY(!touch(QEvent::TouchEnd, { Qt::TouchPointReleased }));
        // A swallowed touch is not counted either, so no contact is left over once the pen lifts.
        QCOMPARE(m_filter->touchContacts(), 0);
        QVERIFY(pen(QEvent::TabletRelease, QTabletEvent::Pen, Qt::NoButton));
        QCOMPARE(m_filter->penContacts(), 0);
        QVERIFY(touch(QEvent::TouchBegin, { Qt::TouchPointPressed }));
        QCOMPARE(m_filter->touchContacts(), 1);
        QCOMPARE(m_canvas->calls.last(), QString("touchActions=1"));
    }

    void touchBlocksMouseUntilReleased()
    {
        QVERIFY(touch(QEvent::TouchBegin, { Qt::TouchPointPressed }));
        QVERIFY(!mouse(QEvent::MouseButtonPress));
        QCOMPARE(m_filter->mouseContacts(), 0);
        QVERIFY(touch(QEvent::TouchEnd, { Qt::TouchPointReleased }));
        QCOMPARE(m_filter->touchContacts(), 0);
        QVERIFY(mouse(QEvent::MouseButtonPress));
        QCOMPARE(m_filter->mouseContacts(), 1);
        // The mouse now holds the board: pen and touch presses are swallowed.
        QVERIFY(!pen(QEvent::TabletPress));
        QVERIFY(!touch(QEvent::TouchBegin, { Qt::TouchPointPressed }));
        QVERIFY(mouse(QEvent::MouseButtonRelease));
        QCOMPARE(m_filter->mouseContacts(), 0);
    }

    void secondFingerCounts()
    {
        QVERIFY(touch(QEvent::TouchBegin, { Qt::TouchPointPressed }));
        QVERIFY(touch(QEvent::TouchUpdate, { Qt::TouchPointStationary, Qt::TouchPointPressed }));
        QCOMPARE(m_filter->touchContacts(), 2);
        // One finger lifts while the other rests: the count drops from 2 to 1, and that one finger
        // still keeps the mouse out.
        QVERIFY(touch(QEvent::TouchUpdate, { Qt::TouchPointReleased, Qt::TouchPointStationary }));
        QCOMPARE(m_filter->touchContacts(), 1);
        QVERIFY(!mouse(QEvent::MouseButtonPress));
        QVERIFY(touch(QEvent::TouchEnd, { Qt::TouchPointReleased }));
        QCOMPARE(m_filter->touchContacts(), 0);
    }

    void eraserNeitherBlocksNorIsBlocked_data()
    {
        QTest::addColumn<int>("pointer");
        QTest::addColumn<int>("buttons");
        QTest::newRow("eraser end") << int(QTabletEvent::Eraser) << int(Qt::LeftButton);
        // A pen tip pressed together with the right button has to count as an eraser too.
        QTest::newRow("barrel button") << int(QTabletEvent::Pen) << int(Qt::LeftButton | Qt::RightButton);
    }
    void eraserNeitherBlocksNorIsBlocked()
    {
        QFETCH(int, pointer);
        QFETCH(int, buttons);
        QVERIFY(touch(QEvent::TouchBegin, { Qt::TouchPointPressed }));
        QVERIFY(pen(QEvent::TabletPress, QTabletEvent::PointerType(pointer), Qt::MouseButtons(buttons)));
        QCOMPARE(m_filter->eraserContacts(), 1);
        QVERIFY(m_canvas->calls.contains("eraserMode=1"));
        QVERIFY(touch(QEvent::TouchUpdate, { Qt::TouchPointStationary, Qt::TouchPointPressed }));
        QCOMPARE(m_filter->touchContacts(), 2);
        // Cleared so that the comparison below sees only what the release causes.
        m_canvas->calls.clear();
        // In the barrel button row this release reports a plain pen and no buttons, so the event
        // alone does not show that an eraser is being lifted.
        QVERIFY(pen(QEvent::TabletRelease, QTabletEvent::PointerType(pointer), Qt::NoButton));
        QCOMPARE(m_filter->eraserContacts(), 0);
        // Touch actions stay off after the eraser lifts, as two fingers are still down.
        QCOMPARE(m_canvas->calls, QStringList({ "touchActions=0", "eraserMode=0" }));
        QVERIFY(touch(QEvent::TouchEnd, { Qt::TouchPointReleased, Qt::TouchPointReleased }));
    }

    void releasesWithoutPressStayAtZero()
    {
        QVERIFY(mouse(QEvent::MouseButtonRelease));
        QVERIFY(pen(QEvent::TabletRelease, QTabletEvent::Pen, Qt::NoButton));
        QVERIFY(touch(QEvent::TouchEnd, { Qt::TouchPointReleased }));
        QCOMPARE(m_filter->mouseContacts(), 0);
        QCOMPARE(m_filter->penContacts(), 0);
        QCOMPARE(m_filter->touchContacts(), 0);
        // A stray release must not leave a contact behind that would block this press.
        QVERIFY(mouse(QEvent::MouseButtonPress));
    }

    void synthesizedMouseIsNotAContact()
    {
        QVERIFY(touch(QEvent::TouchBegin, { Qt::TouchPointPressed }));
        // Gets through although a finger holds the board, unlike the unsynthesized press in
        // touchBlocksMouseUntilReleased().
        QVERIFY(mouse(QEvent::MouseButtonPress, Qt::MouseEventSynthesizedByQt));
        QCOMPARE(m_filter->mouseContacts(), 0);
    }

    void onlyArrivalAtTheWindowCounts()
    {
        QObject item;
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        // The application's filter sees events for every receiver, so this press passes through it
        // as well, yet must not count.
        QCoreApplication::sendEvent(&item, &press);
        QCOMPARE(m_filter->mouseContacts(), 0);
        QVERIFY(mouse(QEvent::MouseButtonPress));
        // With one mouse contact already held, a repeat sent to another object must not raise the
        // count to 2.
        QCoreApplication::sendEvent(&item, &press);
        QCOMPARE(m_filter->mouseContacts(), 1);
    }

    void withoutBoardNothingIsSwallowed()
    {
        HubNativeEventFilter idle(nullptr);
        // The filter from init() has a board and would swallow the touch below, so it has to step
        // aside; cleanup() still deletes it.
        qApp->removeEventFilter(m_filter);
        qApp->installEventFilter(&idle);
        QVERIFY(pen(QEvent::TabletPress));
        QVERIFY(touch(QEvent::TouchBegin, { Qt::TouchPointPressed }));
        QCOMPARE(idle.penContacts(), 0);
        qApp->removeEventFilter(&idle);
    }
};

TESSARY_TEST_MAIN(TestNativeEventFilter, QGuiApplication)
#include "tst_nativeeventfilter.moc"
