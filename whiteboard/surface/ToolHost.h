#pragma once

#include "whiteboard/shapes/MoxelTypes.h"

#include <QColor>
#include <QList>
#include <QRectF>

class IShape;
class QQuickItem;

// What a tool may ask of the canvas it works on, and all it may: the settings new shapes take, the
// pooled drawing surfaces, the shapes under a rectangle, adding and removing shapes, the selection
// flag and the text editor. The canvas implements it (WhiteboardCanvas); every tool reaches the
// canvas through it alone. GUI thread only.
class ToolHost
{
public:
    // The drawing settings of the toolbars that a new shape takes.
    struct DrawingStyle
    {
        double smoothFactor = 0;
        int smoothStretchSize = 0;
        int smoothBackwardMatch = 0;
        bool blurContour = false;
        QColor lineColor;
        int lineWidth = 0;
        QColor brushColor;
    };

    virtual ~ToolHost();

    // The item the tools' own items live on (shapes being drawn, the eraser, the selection band);
    // it also owns the tools.
    virtual QQuickItem* boardItem() = 0;
    virtual MoxelTypes::ShapeType currentShape() const = 0;
    // How many shapes may be drawn at once (one per finger).
    virtual quint16 fingers() const = 0;
    virtual DrawingStyle drawingStyle() const = 0;
    // The part of the board in view.
    virtual QRectF visibleArea() const = 0;

    // A pooled full-view drawing surface made visible (null when none is spare), and given back.
    virtual IShape* takeCanvasSurface() = 0;
    virtual void returnCanvasSurface(IShape* surface) = 0;

    // The board's shapes: adding one (reported to be stored with notify), whether the board lists
    // it, deleting one or several (with notify, other hubs and the service hear of it).
    virtual void addShape(IShape* shape, bool notify) = 0;
    virtual bool holds(const IShape* shape) const = 0;
    virtual void deleteItem(IShape* shape, bool notify) = 0;
    virtual void removeShapes(const QList<IShape*>& shapes, bool notify) = 0;
    // The shapes under rect that a tool may take (neither locked by another hub nor being stored),
    // without pictures and documents with excludeMedia; marking them selected; erasing them.
    virtual QList<IShape*> shapesInRect(const QRectF& rect, bool excludeMedia) const = 0;
    virtual void selectInRect(const QRectF& rect, bool excludeMedia) = 0;
    virtual void eraseInRect(const QRectF& rect) = 0;
    // Whether a selection band is being drawn.
    virtual void setSelecting(bool selecting) = 0;
    // A shape of the board got another line colour, fill or line width: reported to be stored.
    virtual void reportRestyled(IShape* shape) = 0;
    // Closes the text editor when one is open, the focus back on the board; whether one was.
    virtual bool closeTextEditor() = 0;
};
