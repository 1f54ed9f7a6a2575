#pragma once

#include <QObject>
#include <QPointer>
#include <QSet>

class BoardCache;
class IShape;
class QQuickItem;
class QQuickWindow;

// Where a board's shapes are drawn: a shape at rest lives in the stored layer of the board cache
// (BoardCache), which draws it into a texture that panning and zooming only move, so that it
// costs nothing per frame; a shape that is being drawn, is selected, is held by another hub or is
// being edited lives on the canvas itself, above the cache, until it is at rest again (a grouped
// shape is its group's, which lives on the canvas too). A change of a stored shape renders the
// cache again.
//
// Before each frame the layers take the part of the board in view and the zoom from the canvas's
// place in the window, and move the shapes whose state or parent changed. A shape whose editing
// begins moves at once instead: its editor takes the focus right after, and a move between the
// layers (a new parent item) would take the focus from everything inside the shape. GUI thread.
class BoardLayers : public QObject
{
    Q_OBJECT

public:
    // The cache becomes a child item of the canvas, below everything else on it; the layers
    // belong to the canvas's owner and go before the canvas does.
    explicit BoardLayers(QQuickItem& canvas);

    BoardCache* cache() const { return m_cache; }
    QQuickItem* storedLayer() const;
    // Whether the shape is at rest in the stored layer.
    bool isStored(const IShape* shape) const;
    // Whether the shape lies on the board itself, in either layer (not in a group or a page).
    bool isOnBoard(const IShape* shape) const;

    // A shape of the canvas's board: placed where its state says now, and again before the next
    // frame whenever its state or parent changes.
    void adopt(IShape* shape);
    // The shape leaves the board: it is no longer followed (it stays where it is).
    void release(IShape* shape);
    // Places every shape that waits for it now, without waiting for a frame.
    void placeNow();
    // Without the cache every shape is drawn directly each frame (for comparison).
    void setCacheEnabled(bool enabled);

    // Whether a shape in this state is at rest.
    static bool restsIn(int state);
    // Whether the shape is at rest: its state is, and no editor works on it.
    static bool rests(const IShape* shape);

private:
    void _watch(QQuickWindow* window);
    void _beforeFrame();
    void _followView();
    void _place(IShape* shape);
    void _schedule(IShape* shape);

    QQuickItem& m_canvas;
    BoardCache* m_cache;
    QPointer<QQuickWindow> m_window;
    // Adopted shapes waiting to be placed; a shape leaves both sets when it is destroyed.
    QSet<IShape*> m_pending;
    QSet<const IShape*> m_adopted;
};
