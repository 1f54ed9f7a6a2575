#include "whiteboard/items/BoardLayers.h"

#include "whiteboard/items/BoardCache.h"
#include "whiteboard/items/IShape.h"
#include "whiteboard/shapes/MoxelTypes.h"

#include <QQuickWindow>

#include <cmath>
#include <utility>

BoardLayers::BoardLayers(QQuickItem& canvas)
    : m_canvas(canvas)
    , m_cache(new BoardCache(&canvas))
{
    m_cache->setObjectName(QStringLiteral("boardCache"));
    // Below the canvas's other children (live shapes, groups, surfaces, the eraser): made first,
    // at the lowest stacking order that is still above the canvas's own background.
    m_cache->setZ(0);
    // _followView tells it the view before every frame.
    m_cache->setViewEveryFrame(true);
    const auto size = [this] { m_cache->setSize(QSizeF(m_canvas.width(), m_canvas.height())); };
    connect(&m_canvas, &QQuickItem::widthChanged, this, size);
    connect(&m_canvas, &QQuickItem::heightChanged, this, size);
    size();
    connect(&m_canvas, &QQuickItem::windowChanged, this, &BoardLayers::_watch);
    _watch(m_canvas.window());
}

QQuickItem* BoardLayers::storedLayer() const
{
    return m_cache->storedLayer();
}

bool BoardLayers::isStored(const IShape* shape) const
{
    return shape && shape->parentItem() == m_cache->storedLayer();
}

bool BoardLayers::isOnBoard(const IShape* shape) const
{
    return shape && (shape->parentItem() == &m_canvas || shape->parentItem() == m_cache->storedLayer());
}

bool BoardLayers::restsIn(int state)
{
    switch (state) {
    case MoxelTypes::Drawing:
    case MoxelTypes::Selected:
    case MoxelTypes::Grouped:
    case MoxelTypes::Locked:
        return false;
    default:
        return true;
    }
}

bool BoardLayers::rests(const IShape* shape)
{
    return restsIn(shape->currentState()) && !shape->isEditing();
}

void BoardLayers::adopt(IShape* shape)
{
    if (!shape || m_adopted.contains(shape))
        return;
    m_adopted.insert(shape);
    connect(shape, &IShape::currentStateChanged, this, [this, shape] { _schedule(shape); });
    connect(shape, &IShape::editingChanged, this, [this, shape] {
        // Above the cache before the editor takes the focus; back into it once the editing has
        // ended and the shape is at rest, before the next frame like any other change.
        if (shape->isEditing())
            _place(shape);
        else
            _schedule(shape);
    });
    connect(shape, &QQuickItem::parentChanged, this, [this, shape] { _schedule(shape); });
    connect(shape, &QObject::destroyed, this, [this, shape] {
        m_adopted.remove(shape);
        m_pending.remove(shape);
    });
    _place(shape);
}

void BoardLayers::release(IShape* shape)
{
    if (!shape || !m_adopted.remove(shape))
        return;
    disconnect(shape, nullptr, this, nullptr);
    m_pending.remove(shape);
}

void BoardLayers::setCacheEnabled(bool enabled)
{
    m_cache->setCacheEnabled(enabled);
}

void BoardLayers::_schedule(IShape* shape)
{
    m_pending.insert(shape);
    // The move waits for the next frame: a change of state is often followed by a change of
    // parent in the same operation (a shape leaving a group), and only the last one counts.
    if (m_window)
        m_window->update();
}

void BoardLayers::placeNow()
{
    const QSet<IShape*> pending = std::exchange(m_pending, {});
    for (IShape* shape : pending)
        _place(shape);
}

void BoardLayers::_place(IShape* shape)
{
    QQuickItem* stored = m_cache->storedLayer();
    QQuickItem* parent = shape->parentItem();
    // Only between the canvas and its stored layer: a group or a saved page keeps its members.
    if (parent != stored && parent != &m_canvas)
        return;
    QQuickItem* wanted = rests(shape) ? stored : &m_canvas;
    // The two share their coordinates: the shape stays where it is on the board.
    if (parent != wanted)
        shape->setParentItem(wanted);
}

void BoardLayers::_watch(QQuickWindow* window)
{
    if (m_window == window)
        return;
    if (m_window)
        disconnect(m_window, nullptr, this, nullptr);
    m_window = window;
    if (!window)
        return;
    // On the GUI thread, before the frame's items are polished and synchronised.
    connect(window, &QQuickWindow::afterAnimating, this, &BoardLayers::_beforeFrame);
    window->update();
}

void BoardLayers::_beforeFrame()
{
    placeNow();
    _followView();
}

void BoardLayers::_followView()
{
    if (!m_window || !m_canvas.isVisible())
        return;
    // The window's rectangle in board coordinates, and the board's scale on screen.
    const QRectF visible = m_canvas.mapRectFromScene(QRectF(QPointF(0, 0), QSizeF(m_window->size())));
    const QRectF unit = m_canvas.mapRectToScene(QRectF(0, 0, 1, 1));
    const double zoom = std::sqrt(unit.width() * unit.height());
    m_cache->setView(visible, zoom);
}
