#pragma once

#include <QObject>
#include <QPointF>
#include <QVector>

class PenModel;

// Keeps a pen stroke's frame around its points: while the stroke is drawn with grow on, the
// frame grows by 500 whenever a point leaves it; finish fits it to the points' bounds widened by
// 36 x the model's scale. Runs where the model is fed (the stroke's worker thread); no locks.
class PenFrameCreator : public QObject
{
    Q_OBJECT

public:
    // A child of the model it frames.
    explicit PenFrameCreator(PenModel* model);

    void addPoint(const QPointF& point, bool grow);
    // addPoint(point, false) for each point.
    void addPoints(const QVector<QPointF>& points);
    // Position and size from the bounds; the stroke is translated by the old position minus the
    // new one. Does nothing before the first point.
    void fitFrame();
    // Forgets the bounds.
    void reset();

private:
    PenModel* m_model;
    QPointF m_minimum;
    QPointF m_maximum;
};
