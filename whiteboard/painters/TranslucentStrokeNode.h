#pragma once

#include "whiteboard/painters/StrokeGeometry.h"

#include <QColor>
#include <QSGRenderNode>

#include <memory>

class QOpenGLBuffer;
struct TranslucentStrokeResources;

// A stroke in a translucent colour, drawn so that every pixel it covers gets the colour once, however
// often the stroke's own triangles overlap there (a highlighter crossing itself, the inside of a
// sharp turn, a cap over its segment). The stencil marks the pixels the stroke has covered: first
// its fully covered inside, then its soft edge where nothing of it is yet, so the edges keep their
// antialiasing. Where the scene graph clips with the stencil itself, the stroke's coverage is
// gathered with a maximum in a scratch texture instead and laid over the target once (slower:
// the target is left and taken up again). Lives on the render thread, like every node; its GL
// resources are shared by all such nodes of one context and go with the last of them.
class TranslucentStrokeNode : public QSGRenderNode
{
public:
    TranslucentStrokeNode();
    ~TranslucentStrokeNode() override;

    // The triangles (in item units) and the colour they are drawn in, alpha included; the vertex
    // colours are not used.
    void setGeometry(const GeometryData& geometry, const QColor& color);
    // A growing stroke: committed triangles are only ever added (their indices count from the
    // first committed vertex); the tail is replaced each time.
    void appendCommitted(const GeometryData& delta);
    void setTail(const GeometryData& tail);

    void render(const RenderState* state) override;
    void releaseResources() override;
    StateFlags changedStates() const override;
    RenderingFlags flags() const override;
    QRectF rect() const override;

private:
    void _upload();

    GeometryData m_committed;
    GeometryData m_tail;
    QColor m_color;
    QRectF m_committedBounds;
    QRectF m_bounds;
    bool m_dirty = true;
    std::unique_ptr<QOpenGLBuffer> m_vertexBuffer;
    std::unique_ptr<QOpenGLBuffer> m_indexBuffer;
    int m_indexCount = 0;
    TranslucentStrokeResources* m_resources = nullptr;
};
