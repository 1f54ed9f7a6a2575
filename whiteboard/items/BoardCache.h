#pragma once

#include <QPointer>
#include <QQuickItem>
#include <QElapsedTimer>
#include <QTimer>

// The shapes of a board drawn through a cache, so that panning and zooming do not redraw them:
// the stored shapes (children of storedLayer) are rendered into one texture covering the part of
// the board in view and a margin around it where there are shapes, at the zoom they are shown at;
// the texture follows the board's transform. Live content (strokes being drawn, selection frames, the eraser) goes into
// liveLayer, drawn above the cache and never in it.
//
// The cache renders again when a stored shape changes (its nodes change), when the view reaches
// a part of the board (the cache's own rectangle) or of its shapes that is not cached, and once a
// zoom has settled (until then the texture is scaled). While a zoom is in progress the cache that
// has to render again takes a wider area at no more than the zoom's resolution, so that a zoom
// out does not render at every step. The board's transform (pan and zoom) belongs to an ancestor
// of this item; it tells the cache what is in view with setView. GUI thread.
class BoardCache : public QQuickItem
{
    Q_OBJECT

public:
    // Share of the view added on each side of the cached area.
    static constexpr double margin = 0.25;
    // The same while a zoom is in progress.
    static constexpr double zoomingMargin = 1.0;
    // Largest side of the cache texture while a zoom is in progress, in pixels.
    static constexpr int zoomingTextureSide = 4096;
    // Largest side of the cache texture, in pixels.
    static constexpr int maxTextureSide = 8192;
    // Texture sides are multiples of this (within the largest side), so that a refresh can keep
    // the texture, and its framebuffer, of the last one.
    static constexpr int textureStep = 512;

    explicit BoardCache(QQuickItem* parent = nullptr);

    QQuickItem* storedLayer() const { return m_stored; }
    QQuickItem* liveLayer() const { return m_live; }

    // The part of the board in view (board coordinates) and the zoom it is shown at.
    void setView(const QRectF& visible, double zoom);
    void setCacheEnabled(bool enabled);
    // How long a zoom must stay unchanged before the cache renders at it.
    void setSettleDelay(int milliseconds);
    // Whether setView is called for every frame (as the canvas does). Then a zoom has settled only
    // once a frame finds it unchanged a settle delay after it last changed: the settle timer,
    // which a slow frame can outlast while the zoom is still moving, only asks for that frame.
    void setViewEveryFrame(bool everyFrame) { m_viewEveryFrame = everyFrame; }

    // The part of the board that is cached; the texture may hold more to its right and below.
    QRectF cachedRect() const { return m_cachedRect; }
    double cachedZoom() const { return m_cachedZoom; }
    // How often the cached area or resolution changed.
    int refreshCount() const { return m_refreshes; }

signals:
    void refreshed();

protected:
    void geometryChanged(const QRectF& newGeometry, const QRectF& oldGeometry) override;

private:
    void _refresh(bool zooming = false);
    void _sizeLayers();
    void _chooseFiltering();
    // The texture size for an area of needed pixels, no side above largestSide.
    QSize _textureFor(const QSize& needed, int largestSide) const;
    // Where the stored shapes are, rotation included.
    QRectF _contentBounds() const;
    // The known bounds of the stored shapes, measured again after the stored layer's children
    // changed.
    QRectF _knownContent();

    QQuickItem* m_stored;
    QQuickItem* m_effect;
    QQuickItem* m_live;
    void _settleDue();
    bool _settledLongEnough() const;

    QTimer m_settle;
    int m_settleDelay = 150;
    bool m_viewEveryFrame = false;
    // Since the zoom last changed; the zoom's render waits for it while this is valid.
    QElapsedTimer m_sinceZoom;
    bool m_enabled = true;
    QRectF m_visible;
    double m_zoom = 1;
    QRectF m_content;
    bool m_contentStale = true;
    QRectF m_cachedRect;
    double m_cachedZoom = 0;
    QSize m_texture;
    int m_refreshes = 0;
};
