#pragma once

#include "whiteboard/shapes/ShapeModel.h"

#include <QMutex>
#include <QVector>

class PenFrameCreator;

// A pen or highlighter stroke: its points in drawing order, in canvas coordinates. Points are
// added on the stroke's worker thread and read on the GUI thread, hence the lock.
class PenModel : public ShapeModel
{
    Q_OBJECT

public:
    explicit PenModel(QObject* parent = nullptr);

    QVector<QPointF> points() const;
    // The offset between the fitted frame and the stored position, set when a stroke is read.
    QPointF translation() const { return m_translation; }
    bool growFrame() const { return m_growFrame; }
    void setGrowFrame(bool grow);
    // Fits the frame to the stroke.
    void finish();
    // Tells the item that the frame moved by (dx, dy) under the stroke.
    void translate(double dx, double dy);
    // Empties the stroke.
    void clear();

    void addPoint(const QPointF& point) override;
    void toJson(QJsonObject& json) const override;
    bool fromShapeData(const ShapeData& data) override;
    // The points are scaled about the origin of the canvas, not about the shape.
    void setScale(double factor, bool keepPosition) override;

signals:
    // A point was added to the stroke (on the thread that feeds the model).
    void pointsChanged(QPointF point);
    void translated(double offsetX, double offsetY);

private:
    // addPoint for each point, in one go.
    void _addPoints(const QVector<QPointF>& stroke);

    mutable QMutex m_mutex;
    QVector<QPointF> m_points;
    PenFrameCreator* m_frameCreator;
    bool m_growFrame = false;
    QPointF m_translation;
};
