/*
 * Filters the events of the canvas's window during a mouse stroke and hands the left-button moves
 * to a callback. start installs the filter and remembers the window, and stop undoes both. The
 * filter calls stop itself at the first event that may end the stroke, so each stroke needs a new
 * start.
 */
#include "whiteboard/surface/DirectMoves.h"

#include <QMouseEvent>
#include <QQuickItem>
#include <QQuickWindow>

DirectMoves::DirectMoves(QQuickItem& canvas, std::function<void(const QPointF&)> move)
    : m_canvas(canvas)
    , m_move(std::move(move))
{
}

DirectMoves::~DirectMoves()
{
    stop();
}

void DirectMoves::start()
{
    stop();
    m_window = m_canvas.window();
    if (m_window)
        m_window->installEventFilter(this);
}

void DirectMoves::stop()
{
    if (m_window)
        m_window->removeEventFilter(this);
    m_window = nullptr;
}

bool DirectMoves::_canvasHoldsTheMouse() const
{
    if (!m_window || m_window->mouseGrabberItem() != &m_canvas || !m_canvas.isEnabled() || !m_canvas.isVisible())
        return false;
    for (const QQuickItem* above = m_canvas.parentItem(); above; above = above->parentItem()) {
        if (!above->filtersChildMouseEvents())
            continue;
        const QVariant interactive = above->property("interactive");
        // An ancestor that filters but has no such property may take the move as well, so it
        // counts as a hindrance.
        if (!interactive.isValid() || interactive.toBool())
            return false;
    }
    return true;
}

bool DirectMoves::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_window)
        return false;
    switch (event->type()) {
    case QEvent::MouseMove: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        // Left must be the only button: with left and right both down, the move falls through to
        // stop.
        if (mouse->buttons() != Qt::LeftButton || !_canvasHoldsTheMouse())
            break;
        m_move(m_canvas.mapFromScene(mouse->windowPos()));
        mouse->accept();
        return true;
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::UngrabMouse:
    case QEvent::Leave:
    case QEvent::FocusOut:
        break;
    default:
        return false;
    }
    // The stroke's moves are over: this event and the next go through Qt Quick.
    stop();
    return false;
}
