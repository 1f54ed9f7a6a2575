#include "whiteboard/painters/ShapeNodes.h"

#include "whiteboard/painters/StrokeMaterial.h"
#include "whiteboard/painters/TranslucentStrokeNode.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr std::uint32_t shortIndexLimit = 65535;

std::uint32_t grown(std::uint32_t needed, std::uint32_t current)
{
    return std::max(needed, current + current / 2);
}

// memcpy with nothing to copy: an empty geometry or vector may hand a null pointer, which memcpy
// must not be given even for zero bytes.
void copyBytes(void* to, const void* from, std::size_t bytes)
{
    if (bytes > 0)
        std::memcpy(to, from, bytes);
}

// The layer's node at child's place under root: child itself when it is a Node, else a new Node
// put in its place (child deleted) or appended when there is no child.
template <typename Node>
Node* reusedOrNew(QSGNode* root, QSGNode* child)
{
    if (auto* node = dynamic_cast<Node*>(child))
        return node;
    auto* node = new Node;
    if (child) {
        root->insertChildNodeBefore(node, child);
        root->removeChildNode(child);
        delete child;
    } else {
        root->appendChildNode(node);
    }
    return node;
}

} // namespace

ShapeGeometryNode::ShapeGeometryNode()
    : m_material(StrokeMaterial::acquire())
{
    setMaterial(m_material);
    auto* geometry = new QSGGeometry(StrokeMaterial::attributes(), 0, 0, QSGGeometry::UnsignedShortType);
    geometry->setDrawingMode(QSGGeometry::DrawTriangles);
    setGeometry(geometry);
    setFlag(OwnsGeometry, true);
}

ShapeGeometryNode::~ShapeGeometryNode()
{
    StrokeMaterial::release(m_material);
}

void ShapeGeometryNode::setGeometryData(const GeometryData& data)
{
    adoptGeometry(ShapeNodes::geometryFor(data));
}

void ShapeGeometryNode::adoptGeometry(QSGGeometry* geometry)
{
    setGeometry(geometry);
    m_committedVertices = std::uint32_t(geometry->vertexCount());
    m_committedIndices = std::uint32_t(geometry->indexCount());
    m_tailVertices = 0;
    m_tailIndices = 0;
    m_tail.clear();
    markDirty(DirtyGeometry);
}

void ShapeGeometryNode::_reserve(std::uint32_t vertices, std::uint32_t indices)
{
    QSGGeometry* old = geometry();
    if (std::uint32_t(old->vertexCount()) >= vertices && std::uint32_t(old->indexCount()) >= indices
        && (vertices <= shortIndexLimit || old->indexType() == QSGGeometry::UnsignedIntType))
        return;
    const std::uint32_t vertexRoom = grown(vertices, std::uint32_t(old->vertexCount()));
    const std::uint32_t indexRoom = grown(indices, std::uint32_t(old->indexCount()));
    const bool shortIndices = vertexRoom <= shortIndexLimit;
    auto* geometry = new QSGGeometry(StrokeMaterial::attributes(), int(vertexRoom), int(indexRoom),
                                     shortIndices ? QSGGeometry::UnsignedShortType : QSGGeometry::UnsignedIntType);
    geometry->setDrawingMode(QSGGeometry::DrawTriangles);
    copyBytes(geometry->vertexData(), old->vertexData(), m_committedVertices * sizeof(StrokeVertex));
    if (shortIndices) {
        quint16* to = geometry->indexDataAsUShort();
        copyBytes(to, old->indexDataAsUShort(), m_committedIndices * sizeof(quint16));
        std::fill(to + m_committedIndices, to + indexRoom, quint16(0));
    } else {
        quint32* to = geometry->indexDataAsUInt();
        if (old->indexType() == QSGGeometry::UnsignedIntType) {
            copyBytes(to, old->indexDataAsUInt(), m_committedIndices * sizeof(quint32));
        } else {
            const quint16* from = old->indexDataAsUShort();
            for (std::uint32_t i = 0; i < m_committedIndices; ++i)
                to[i] = from[i];
        }
        std::fill(to + m_committedIndices, to + indexRoom, quint32(0));
    }
    setGeometry(geometry);
}

void ShapeGeometryNode::appendCommitted(const GeometryData& delta)
{
    if (delta.vertices.empty() && delta.indices.empty())
        return;
    const std::uint32_t vertices = m_committedVertices + delta.vertexCount();
    const std::uint32_t indices = m_committedIndices + std::uint32_t(delta.indices.size());
    _reserve(vertices + m_tail.vertexCount(), indices + std::uint32_t(m_tail.indices.size()));
    QSGGeometry* g = geometry();
    copyBytes(static_cast<StrokeVertex*>(g->vertexData()) + m_committedVertices, delta.vertices.data(),
              delta.vertices.size() * sizeof(StrokeVertex));
    if (g->indexType() == QSGGeometry::UnsignedShortType) {
        quint16* to = g->indexDataAsUShort() + m_committedIndices;
        for (std::uint32_t index : delta.indices)
            *to++ = quint16(index);
    } else {
        copyBytes(g->indexDataAsUInt() + m_committedIndices, delta.indices.data(), delta.indices.size() * sizeof(std::uint32_t));
    }
    m_committedVertices = vertices;
    m_committedIndices = indices;
    _writeTail();
}

void ShapeGeometryNode::setTail(const GeometryData& tail)
{
    m_tail = tail;
    _reserve(m_committedVertices + m_tail.vertexCount(), m_committedIndices + std::uint32_t(m_tail.indices.size()));
    _writeTail();
}

void ShapeGeometryNode::_writeTail()
{
    QSGGeometry* g = geometry();
    copyBytes(static_cast<StrokeVertex*>(g->vertexData()) + m_committedVertices, m_tail.vertices.data(),
              m_tail.vertices.size() * sizeof(StrokeVertex));
    const std::uint32_t tailIndices = std::uint32_t(m_tail.indices.size());
    // Whatever the old tail left beyond the new one draws nothing.
    const std::uint32_t end = std::max(m_committedIndices + m_tailIndices, m_committedIndices + tailIndices);
    if (g->indexType() == QSGGeometry::UnsignedShortType) {
        quint16* to = g->indexDataAsUShort();
        for (std::uint32_t i = 0; i < tailIndices; ++i)
            to[m_committedIndices + i] = quint16(m_tail.indices[i] + m_committedVertices);
        std::fill(to + m_committedIndices + tailIndices, to + end, quint16(0));
    } else {
        quint32* to = g->indexDataAsUInt();
        for (std::uint32_t i = 0; i < tailIndices; ++i)
            to[m_committedIndices + i] = m_tail.indices[i] + m_committedVertices;
        std::fill(to + m_committedIndices + tailIndices, to + end, quint32(0));
    }
    m_tailVertices = m_tail.vertexCount();
    m_tailIndices = tailIndices;
    markDirty(DirtyGeometry);
}

void PaintGeometry::addStroke(GeometryData&& geometry, const QColor& color, bool overlapFree)
{
    if (geometry.isEmpty())
        return;
    if (color.alpha() == 255 || overlapFree) {
        addShared(std::move(geometry));
        return;
    }
    PaintLayer layer;
    layer.kind = PaintLayer::Translucent;
    layer.geometry = std::move(geometry);
    layer.color = color;
    layers.push_back(std::move(layer));
}

void PaintGeometry::addShared(GeometryData&& geometry)
{
    if (geometry.isEmpty())
        return;
    if (!layers.empty() && layers.back().kind == PaintLayer::Shared) {
        layers.back().geometry.append(geometry);
        return;
    }
    PaintLayer layer;
    layer.geometry = std::move(geometry);
    layers.push_back(std::move(layer));
}

bool PaintGeometry::isEmpty() const
{
    return layers.empty();
}

void PaintGeometry::prepare()
{
    for (PaintLayer& layer : layers) {
        if (layer.kind != PaintLayer::Shared || layer.prepared)
            continue;
        layer.prepared.reset(ShapeNodes::geometryFor(layer.geometry));
        layer.geometry = GeometryData();
    }
}

namespace ShapeNodes {

QSGGeometry* geometryFor(const GeometryData& data)
{
    const bool shortIndices = data.vertexCount() <= shortIndexLimit;
    auto* geometry = new QSGGeometry(StrokeMaterial::attributes(), int(data.vertices.size()), int(data.indices.size()),
                                     shortIndices ? QSGGeometry::UnsignedShortType : QSGGeometry::UnsignedIntType);
    geometry->setDrawingMode(QSGGeometry::DrawTriangles);
    if (!data.vertices.empty())
        std::memcpy(geometry->vertexData(), data.vertices.data(), data.vertices.size() * sizeof(StrokeVertex));
    if (shortIndices) {
        quint16* indices = geometry->indexDataAsUShort();
        for (std::size_t i = 0; i < data.indices.size(); ++i)
            indices[i] = quint16(data.indices[i]);
    } else if (!data.indices.empty()) {
        std::memcpy(geometry->indexDataAsUInt(), data.indices.data(), data.indices.size() * sizeof(std::uint32_t));
    }
    return geometry;
}

QSGNode* update(QSGNode* root, PaintGeometry& paint)
{
    if (!root)
        root = new QSGNode;
    QSGNode* child = root->firstChild();
    for (PaintLayer& layer : paint.layers) {
        QSGNode* next = child ? child->nextSibling() : nullptr;
        if (layer.kind == PaintLayer::Shared) {
            auto* node = reusedOrNew<ShapeGeometryNode>(root, child);
            if (layer.prepared)
                node->adoptGeometry(layer.prepared.release());
            else
                node->setGeometryData(layer.geometry);
        } else {
            auto* node = reusedOrNew<TranslucentStrokeNode>(root, child);
            node->setGeometry(layer.geometry, layer.color);
        }
        child = next;
    }
    while (child) {
        QSGNode* next = child->nextSibling();
        root->removeChildNode(child);
        delete child;
        child = next;
    }
    return root;
}

} // namespace ShapeNodes
