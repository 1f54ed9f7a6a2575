#include "app/shell/HubNativeEventFilter.h"

#include "app/Logging.h"
#include "whiteboard/surface/WhiteboardPenEvent.h"

#include <QCoreApplication>

#include <QMetaObject>
#include <QMouseEvent>
#include <QTabletEvent>
#include <QTouchEvent>

HubNativeEventFilter::HubNativeEventFilter(QObject* canvasManager, QObject* parent)
    : QObject(parent)
    , m_canvasManager(canvasManager)
{
}

void HubNativeEventFilter::_decrement(int& counter)
{
    if (counter > 0)
        --counter;
}

void HubNativeEventFilter::_call(const char* setter, bool value)
{
    if (!m_canvasManager)
        return;
    if (!QMetaObject::invokeMethod(m_canvasManager, setter, Qt::DirectConnection, Q_ARG(bool, value)))
        LOG_WARN << "The board object has no" << setter;
}

bool HubNativeEventFilter::eventFilter(QObject* watched, QEvent* event)
{
    // Each input event passes the filter again for every item Qt Quick hands it to; only its
    // arrival at the window counts.
    if (!m_canvasManager || !watched || !watched->isWindowType())
        return false;

    switch (event->type()) {
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
        return _onTablet(static_cast<QTabletEvent*>(event));
    case QEvent::TabletMove:
        _postEraser(static_cast<QTabletEvent*>(event));
        return false;
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
        return _onTouch(static_cast<QTouchEvent*>(event));
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        // Mouse events Qt made from touch or pen input belong to those contacts.
        if (mouse->source() != Qt::MouseEventNotSynthesized)
            return false;
        if (event->type() == QEvent::MouseButtonRelease) {
            _decrement(m_mouse);
            return false;
        }
        if (m_touch > 0 || m_pen > 0)
            return true;
        ++m_mouse;
        _call("setTouchActions", false);
        return false;
    }
    default:
        return false;
    }
}

void HubNativeEventFilter::_postEraser(QTabletEvent* event)
{
    // Only the eraser end is handed over: a barrel button press keeps drawing through the mouse
    // events Qt makes from the pen.
    if (!m_canvasManager || event->pointerType() != QTabletEvent::Eraser)
        return;
    int phase = WhiteboardPenEvent::Move;
    if (event->type() == QEvent::TabletPress)
        phase = WhiteboardPenEvent::Press;
    else if (event->type() == QEvent::TabletRelease)
        phase = WhiteboardPenEvent::Release;
    else if (!m_eraserDown)
        return;
    m_eraserDown = phase != WhiteboardPenEvent::Release;
    QCoreApplication::postEvent(m_canvasManager,
                                new WhiteboardPenEvent(WhiteboardPenEvent::Eraser, event->globalPosF(), phase));
}

bool HubNativeEventFilter::_onTablet(QTabletEvent* event)
{
    _postEraser(event);
    _call("setTouchActions", false);
    if (event->type() == QEvent::TabletPress) {
        const bool eraser = event->pointerType() == QTabletEvent::Eraser || (event->buttons() & ~Qt::LeftButton);
        m_penPressIsEraser = eraser;
        if (eraser) {
            ++m_eraser;
            _call("setEraserMode", true);
            return false;
        }
        if (m_touch > 0 || m_mouse > 0)
            return true;
        ++m_pen;
        _call("setTouchMode", false);
        return false;
    }

    const bool eraser = event->pointerType() == QTabletEvent::Eraser || m_penPressIsEraser;
    m_penPressIsEraser = false;
    if (eraser) {
        _decrement(m_eraser);
        if (m_eraser == 0)
            _call("setEraserMode", false);
    } else {
        _decrement(m_pen);
    }
    return false;
}

bool HubNativeEventFilter::_onTouch(QTouchEvent* event)
{
    if (event->type() == QEvent::TouchBegin) {
        if (m_pen > 0 || m_mouse > 0) {
            // The whole touch sequence stays with the contact that holds the board.
            m_touchSequenceSwallowed = true;
            return true;
        }
        m_touchSequenceSwallowed = false;
    } else if (m_touchSequenceSwallowed) {
        if (event->type() == QEvent::TouchEnd || event->type() == QEvent::TouchCancel)
            m_touchSequenceSwallowed = false;
        return true;
    }

    int pressed = 0;
    int released = 0;
    for (const QTouchEvent::TouchPoint& point : event->touchPoints()) {
        if (point.state() == Qt::TouchPointPressed)
            ++pressed;
        else if (point.state() == Qt::TouchPointReleased)
            ++released;
    }
    if (event->type() == QEvent::TouchCancel)
        released = m_touch;
    if (pressed > 0) {
        m_touch += pressed;
        _call("setTouchActions", true);
    }
    for (int i = 0; i < released; ++i)
        _decrement(m_touch);
    if (event->type() == QEvent::TouchEnd)
        m_touch = 0;
    return false;
}
