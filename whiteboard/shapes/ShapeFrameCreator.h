#pragma once

#include <QObject>
#include <QPointF>

class FixedShapeModel;

// Frames a two-point shape while it is drawn: the first point is the start, every point the end,
// kept within 2560 x 1440 of the start; the frame is the rectangle between them with a margin
// of 36. Runs on the GUI thread.
class ShapeFrameCreator : public QObject
{
    Q_OBJECT

public:
    // A child of the model it frames.
    explicit ShapeFrameCreator(FixedShapeModel* model);

    void addPoint(const QPointF& point);

private:
    FixedShapeModel* m_model;
    QPointF m_first;
};
