#pragma once

#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QQuickWindow>

#include <functional>

class QQuickItem;

// The pointer moves of a mouse stroke on the canvas, taken from its window straight to the canvas.
// Qt Quick would look for the item under the pointer again at every move (for the cursor shape),
// through every shape of the board, and hand the move on through the items that filter their
// children's events, to reach the canvas that holds the mouse anyway.
//
// It takes a move only when that delivery would come to the same: a left-button move while the
// canvas is the window's mouse grabber, and no item above the canvas that filters its children's
// mouse events could take the move from it (a filter whose "interactive" property is false lets
// everything pass, as a flickable that may not be moved does). Anything else (the release, another
// button, a grab taken away) ends it and goes its usual way. GUI thread.
class DirectMoves : public QObject
{
    Q_OBJECT

public:
    // move gets each move in the canvas's coordinates.
    DirectMoves(QQuickItem& canvas, std::function<void(const QPointF&)> move);
    ~DirectMoves() override;

    // From a press of the left button on the canvas until the stroke ends.
    void start();
    void stop();
    bool isActive() const { return m_window != nullptr; }

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool _canvasHoldsTheMouse() const;

    QQuickItem& m_canvas;
    std::function<void(const QPointF&)> m_move;
    QPointer<QQuickWindow> m_window;
};
