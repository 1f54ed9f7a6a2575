#pragma once

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QStringList>

class IShape;
class WhiteboardCanvas;

// Where the canvas's shapes lie and how they stack: the shapes under a rectangle (candidates from
// the canvas's spatial index, each then tested against its turned outline), marking and erasing
// them, the bounds of a set of shapes, the next shape below a point, and the moves to the front
// and the back (a shape's depth is its creation date, stored with it: a move is reported as a
// property update). Shapes another hub holds or that are being stored are left out.
class ShapeQueries
{
public:
    explicit ShapeQueries(WhiteboardCanvas& canvas);

    // Held by another hub or being stored: no tool of this hub takes it.
    static bool isLockedOrPersisting(const IShape* shape);

    QList<IShape*> shapesInRect(const QRectF& rect, bool excludeMedia) const;
    void selectInRect(const QRectF& rect, bool excludeMedia);
    void eraseInRect(const QRectF& rect);
    QRectF shapesBoundingRect(const QStringList& ids) const;
    IShape* nextShapeInDepth(IShape* pressedShape, const QPointF& relativePos) const;
    void bringToFront(IShape* shape);
    void sendToBack(IShape* shape);

private:
    WhiteboardCanvas& m_canvas;
};
