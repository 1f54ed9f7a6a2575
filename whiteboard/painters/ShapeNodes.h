#pragma once

#include "whiteboard/painters/StrokeGeometry.h"

#include <QColor>
#include <QSGGeometryNode>

#include <memory>
#include <vector>

class StrokeMaterial;

// Triangles drawn with the shared stroke material: opaque strokes, fills, anything whose
// overlaps may blend twice. Shapes that use it merge into few draw calls. A growing stroke adds
// committed triangles and replaces a small tail; the geometry keeps spare room for them, its unused
// indices drawing nothing.
class ShapeGeometryNode : public QSGGeometryNode
{
public:
    ShapeGeometryNode();
    ~ShapeGeometryNode() override;

    void setGeometryData(const GeometryData& data);
    // Takes a geometry made from data beforehand (ShapeNodes::prepare), on any thread.
    void adoptGeometry(QSGGeometry* geometry);
    void appendCommitted(const GeometryData& delta);
    void setTail(const GeometryData& tail);

    std::uint32_t committedVertexCount() const { return m_committedVertices; }
    std::uint32_t drawnVertexCount() const { return m_committedVertices + m_tailVertices; }

private:
    void _reserve(std::uint32_t vertices, std::uint32_t indices);
    void _writeTail();

    StrokeMaterial* m_material;
    std::uint32_t m_committedVertices = 0;
    std::uint32_t m_committedIndices = 0;
    std::uint32_t m_tailVertices = 0;
    std::uint32_t m_tailIndices = 0;
    GeometryData m_tail;
};

// One part of what a shape draws, in drawing order: triangles for the shared material, or a stroke
// in a translucent colour that must cover each pixel once.
struct PaintLayer
{
    enum Kind { Shared, Translucent };

    Kind kind = Shared;
    GeometryData geometry;
    QColor color;  // of a Translucent layer
    // A Shared layer's triangles as the scene graph takes them, made by prepare() on the thread
    // that tessellated them, so that the render thread only adopts them.
    std::unique_ptr<QSGGeometry> prepared;
};

// Everything a shape draws, ready to be handed to the scene graph.
struct PaintGeometry
{
    std::vector<PaintLayer> layers;

    // A stroke goes to a Translucent layer when its colour is not opaque and its triangles may
    // overlap, else into the shared triangles (merged with the layer before it when that one is
    // shared too).
    void addStroke(GeometryData&& geometry, const QColor& color, bool overlapFree = false);
    void addShared(GeometryData&& geometry);
    bool isEmpty() const;
    // Turns the Shared layers into scene-graph geometry now, freeing their vertex lists. Any thread.
    void prepare();
};

namespace ShapeNodes {

// The scene-graph geometry of the data: 16-bit indices when they suffice. Any thread.
QSGGeometry* geometryFor(const GeometryData& data);

// Brings the children of root in line with the layers, reusing the nodes whose kind still fits;
// prepared geometry moves into the nodes. Returns root, made when it is null. Render thread.
QSGNode* update(QSGNode* root, PaintGeometry& paint);

} // namespace ShapeNodes
