#pragma once

#include <QColor>
#include <QImage>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QVector>

#include <memory>

class QPainter;
class ShapeModel;

// A copy of what a board shows, taken on the GUI thread from the shapes' models, that can be
// drawn with QPainter on any thread: the exporters draw boards with it into PNG files and PDF
// pages without the canvas. Text goes through the rich-text allow-list and pictures are read
// only within the picture limits, so drawing loads nothing from outside.
class BoardSnapshot
{
public:
    struct Shape
    {
        int type = 0;
        // The box the canvas shows the shape in, before its rotation.
        QPointF position;
        QSizeF size;
        double rotation = 0;
        double depth = 0;
        QColor lineColor;
        QColor brushColor;
        int lineWidth = 0;
        // Two-point shapes: relative to position. Strokes: relative to position too.
        QPointF startPoint;
        QPointF endPoint;
        QVector<QPointF> points;
        // Text boxes and notes: the allowed HTML and the background.
        QString html;
        QColor backgroundColor;
        // Pictures and documents: the local file.
        QString file;
    };

    BoardSnapshot() = default;
    // The shapes in stacking order. area is the part of the board that is drawn; an empty one
    // means the rectangle around every shape.
    static BoardSnapshot fromModels(const QList<const ShapeModel*>& models, const QRectF& area = QRectF());

    QRectF area() const { return m_area; }

    // Draws the area into target, scaled to fit with its aspect ratio kept and centred, on a
    // white ground. Any thread.
    void paint(QPainter& painter, const QRectF& target) const;
    // The board as a picture of exactly size pixels.
    QImage render(const QSize& size) const;

private:
    QRectF m_area;
    QVector<Shape> m_shapes;
};
