#include "whiteboard/items/BoardCache.h"

#include "whiteboard/items/QuickComponents.h"

#include <QQuickWindow>

#include <algorithm>
#include <cmath>

BoardCache::BoardCache(QQuickItem* parent)
    : QQuickItem(parent)
    , m_stored(new QQuickItem(this))
    , m_effect(QuickComponents::createEffectSource(this))
    , m_live(new QQuickItem(this))
{
    m_stored->setObjectName(QStringLiteral("storedLayer"));
    m_live->setObjectName(QStringLiteral("liveLayer"));
    if (m_effect) {
        m_effect->setProperty("sourceItem", QVariant::fromValue(m_stored));
        m_effect->setZ(1);
    }
    m_live->setZ(2);
    _sizeLayers();
    m_settle.setSingleShot(true);
    m_settle.setInterval(150);
    connect(&m_settle, &QTimer::timeout, this, &BoardCache::_settleDue);
    connect(m_stored, &QQuickItem::childrenChanged, this, [this] { m_contentStale = true; });
}

QRectF BoardCache::_knownContent()
{
    if (m_contentStale) {
        m_content = _contentBounds();
        m_contentStale = false;
    }
    return m_content;
}

void BoardCache::geometryChanged(const QRectF& newGeometry, const QRectF& oldGeometry)
{
    QQuickItem::geometryChanged(newGeometry, oldGeometry);
    _sizeLayers();
}

void BoardCache::_sizeLayers()
{
    // The layers span the cache; a layer item of no size would make the effect draw nothing,
    // whatever the area it is asked to render.
    const QSizeF size(std::max(1.0, width()), std::max(1.0, height()));
    m_stored->setSize(size);
    m_live->setSize(size);
}

void BoardCache::setSettleDelay(int milliseconds)
{
    m_settleDelay = std::max(0, milliseconds);
    m_settle.setInterval(m_settleDelay);
}

void BoardCache::setCacheEnabled(bool enabled)
{
    if (enabled == m_enabled)
        return;
    m_enabled = enabled;
    if (m_effect) {
        m_effect->setVisible(enabled);
        m_effect->setProperty("hideSource", enabled);
        m_effect->setProperty("live", enabled);
    }
    if (enabled)
        _refresh();
}

void BoardCache::setView(const QRectF& visible, double zoom)
{
    if (!visible.isValid() || !(zoom > 0) || !std::isfinite(zoom))
        return;
    m_visible = visible;
    const bool zoomChanged = zoom != m_zoom;
    m_zoom = zoom;
    if (zoomChanged)
        m_sinceZoom.start();
    if (!m_enabled)
        return;
    // A frame that finds the zoom where it was for a settle delay renders at it, once.
    if (!zoomChanged && m_sinceZoom.isValid() && _settledLongEnough()) {
        _refresh();
        return;
    }
    _chooseFiltering();
    // Reaching a part of the board or of its shapes that is not cached cannot wait: it would be
    // blank. Empty space beyond the board shows nothing either way.
    // Half a unit of slack: the view measured from the window is off by rounding.
    const QRectF wanted = (visible & (QRectF(0, 0, width(), height()) | _knownContent())).adjusted(0.5, 0.5, -0.5, -0.5);
    const bool zooming = m_sinceZoom.isValid();
    if (wanted.isValid() && !m_cachedRect.contains(wanted)) {
        _refresh(zooming);
        if (zooming)
            m_settle.start();
        return;
    }
    if (zoomChanged)
        m_settle.start();
}

QRectF BoardCache::_contentBounds() const
{
    QRectF bounds;
    for (QQuickItem* shape : m_stored->childItems()) {
        if (shape->isVisible())
            bounds |= shape->mapRectToItem(m_stored, shape->boundingRect());
    }
    return bounds;
}

void BoardCache::_chooseFiltering()
{
    // Shown at the zoom it was rendered at, a texel is a pixel: the nearest one is the same
    // picture as a filtered one, for a quarter of the reads. Scaled, it is filtered.
    if (m_effect)
        m_effect->setProperty("smooth", m_zoom != m_cachedZoom);
}

bool BoardCache::_settledLongEnough() const
{
    return m_sinceZoom.elapsed() >= m_settleDelay;
}

void BoardCache::_settleDue()
{
    if (!m_sinceZoom.isValid())
        return;
    // Timer ticks are late or early by whatever the event loop did meanwhile: the time since the
    // zoom changed decides.
    if (!_settledLongEnough()) {
        m_settle.start(int(std::max<qint64>(1, m_settleDelay - m_sinceZoom.elapsed())));
        return;
    }
    // A frame under way may already show another zoom: let the next frame tell.
    if (m_viewEveryFrame && window()) {
        window()->update();
        return;
    }
    _refresh();
}

void BoardCache::_refresh(bool zooming)
{
    if (!zooming) {
        m_settle.stop();
        m_sinceZoom.invalidate();
    }
    if (!m_effect || !m_enabled || !m_visible.isValid())
        return;
    const double share = zooming ? zoomingMargin : margin;
    const double dx = m_visible.width() * share;
    const double dy = m_visible.height() * share;
    // The margin covers only where there are shapes: empty board costs no texture. The view itself
    // is always cached, and leaving the cached area renders it again, so a shape added later in
    // the margin shows once the view reaches it.
    m_contentStale = true;
    QRectF area = m_visible.adjusted(-dx, -dy, dx, dy) & (_knownContent() | m_visible);
    const double ratio = window() ? window()->effectiveDevicePixelRatio() : 1.0;
    double scale = m_zoom * ratio;
    // A texture too large for the GPU is rendered at a lower resolution; so is the wider one of a
    // zoom in progress, which is shown scaled until the zoom settles anyway.
    const double largest = std::max(area.width(), area.height()) * scale;
    const int side = zooming ? zoomingTextureSide : maxTextureSide;
    if (largest > side)
        scale *= side / largest;
    const QSize needed(std::max(1, int(std::ceil(area.width() * scale))), std::max(1, int(std::ceil(area.height() * scale))));
    const QSize pixels = _textureFor(needed, side);
    m_texture = pixels;
    // The texture may be larger than the area: it then holds the area and more of the board to
    // its right and below, at the same scale, so that a texel stays exactly 1 / scale units.
    const QRectF rendered(area.topLeft(), QSizeF(pixels.width() / scale, pixels.height() / scale));
    m_effect->setProperty("sourceRect", rendered);
    m_effect->setProperty("textureSize", pixels);
    m_effect->setPosition(rendered.topLeft());
    m_effect->setSize(rendered.size());
    m_cachedRect = area;
    // A texture rendered below the zoom is shown scaled, and filtered.
    m_cachedZoom = scale == m_zoom * ratio ? m_zoom : scale / ratio;
    _chooseFiltering();
    ++m_refreshes;
    emit refreshed();
}

QSize BoardCache::_textureFor(const QSize& needed, int largestSide) const
{
    // A texture of another size is a new framebuffer with a new depth-stencil buffer, which the
    // driver allocates and clears: with llvmpipe a tenth of a second or more each time. The last
    // texture is kept while the area fits in it and it is not much larger than what is needed;
    // a new one is rounded up to a step, so that nearby sizes share it.
    const auto stepped = [largestSide](int side) {
        return side >= largestSide ? side : std::min(largestSide, (side + textureStep - 1) / textureStep * textureStep);
    };
    const QSize wanted(stepped(needed.width()), stepped(needed.height()));
    if (m_texture.width() >= needed.width() && m_texture.height() >= needed.height()
        && m_texture.width() <= std::min(largestSide, 2 * wanted.width())
        && m_texture.height() <= std::min(largestSide, 2 * wanted.height()))
        return m_texture;
    return wanted;
}
