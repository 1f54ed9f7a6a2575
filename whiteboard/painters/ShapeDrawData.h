#pragma once

#include <QByteArray>
#include <QColor>
#include <QPointF>
#include <QSizeF>
#include <QVector>

// What a painter copies of its item when the item synchronises: a value, so that tessellation can
// run on any thread while the item and its model go on changing on the GUI thread.
struct ShapeDrawData
{
    QByteArray id;
    int type = 0;
    // The item's own size (the group outline and the text background span it).
    QSizeF size;
    QColor lineColor;
    QColor brushColor;
    // Already clamped to what the shape reader accepts.
    int lineWidth = 0;
    // Two-point shapes, relative to the item.
    QPointF startPoint;
    QPointF endPoint;
    bool blurContour = false;
    // Pictures: the model's picture is loaded.
    bool loaded = false;
    // Text boxes and post-it notes.
    QColor backgroundColor;
    // Pen strokes: the points as the item received them, relative to the stroke's own origin;
    // whether the stroke is finished (its geometry is then simplified) and whether it may draw.
    QVector<QPointF> points;
    bool finished = false;
    bool ready = true;
    // False when a size or point is not a finite number within the ranges of the shape reader (a
    // shape not placed yet, or one whose data went wrong): such a shape draws nothing.
    bool drawable = true;
};
