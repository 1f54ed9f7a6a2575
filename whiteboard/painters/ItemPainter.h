#pragma once

#include "whiteboard/painters/ShapeDrawData.h"
#include "whiteboard/painters/ShapeNodes.h"

#include <mutex>

class QQuickWindow;
class QSGNode;

// The drawing of one shape item, as scene-graph geometry. synchronize takes an immutable copy of
// what the item draws and prepares everything (tessellation) on the thread that calls it: the GUI
// thread, or a worker while a board loads. updatePaintNode, on the render thread while the GUI
// thread waits, only hands the prepared result to the item's nodes. Nothing else of the item is
// read on the render thread.
class ItemPainter
{
public:
    virtual ~ItemPainter();

    virtual void synchronize(const ShapeDrawData& data) = 0;
    // Returns the item's root node, made when node is null.
    virtual QSGNode* updatePaintNode(QSGNode* node, QQuickWindow* window) = 0;
};

// A painter whose drawing is a pure function of the copied data.
class GeometryPainter : public ItemPainter
{
public:
    void synchronize(const ShapeDrawData& data) final;
    QSGNode* updatePaintNode(QSGNode* node, QQuickWindow* window) override;

    // The triangles of the data, in drawing order. Pure: safe on any thread.
    virtual PaintGeometry tessellate(const ShapeDrawData& data) const = 0;

    // Whether a synchronised geometry waits for the next updatePaintNode.
    bool hasPending() const;

private:
    mutable std::mutex m_mutex;
    PaintGeometry m_pending;
    bool m_hasPending = false;
};
