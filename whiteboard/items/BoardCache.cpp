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
    connect(&m_settle, &QTimer::timeout, this, &BoardCache::_refresh);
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
    m_settle.setInterval(milliseconds);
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
    if (!m_enabled)
        return;
    _chooseFiltering();
    // Leaving the cached area cannot wait: the new part would be blank.
    if (!m_cachedRect.contains(visible)) {
        _refresh();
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

void BoardCache::_refresh()
{
    m_settle.stop();
    if (!m_effect || !m_enabled || !m_visible.isValid())
        return;
    const double dx = m_visible.width() * margin;
    const double dy = m_visible.height() * margin;
    // The margin covers only where there are shapes: empty board costs no texture. The view itself
    // is always cached, and leaving the cached area renders it again, so a shape added later in
    // the margin shows once the view reaches it.
    QRectF area = m_visible.adjusted(-dx, -dy, dx, dy) & (_contentBounds() | m_visible);
    const double ratio = window() ? window()->effectiveDevicePixelRatio() : 1.0;
    double scale = m_zoom * ratio;
    // A texture too large for the GPU is rendered at a lower resolution.
    const double largest = std::max(area.width(), area.height()) * scale;
    if (largest > maxTextureSide)
        scale *= maxTextureSide / largest;
    const QSize pixels(std::max(1, int(std::ceil(area.width() * scale))), std::max(1, int(std::ceil(area.height() * scale))));
    m_effect->setProperty("sourceRect", area);
    m_effect->setProperty("textureSize", pixels);
    m_effect->setPosition(area.topLeft());
    m_effect->setSize(area.size());
    m_cachedRect = area;
    m_cachedZoom = m_zoom;
    _chooseFiltering();
    ++m_refreshes;
    emit refreshed();
}
