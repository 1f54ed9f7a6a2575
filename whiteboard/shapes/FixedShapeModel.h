#pragma once

#include "whiteboard/shapes/ShapeModel.h"

class ShapeFrameCreator;

// A shape given by two points, the start and the current end of the drawing: line, arrow,
// rectangle, ellipse. Both points are relative to the model's position.
class FixedShapeModel : public ShapeModel
{
    Q_OBJECT

public:
    explicit FixedShapeModel(QObject* parent = nullptr);

    QPointF startPoint() const { return m_startPoint; }
    void setStartPoint(const QPointF& point);
    QPointF endPoint() const { return m_endPoint; }
    void setEndPoint(const QPointF& point);

    void addPoint(const QPointF& point) override;
    void toJson(QJsonObject& json) const override;
    bool fromShapeData(const ShapeData& data) override;
    void emitAllChanged() override;
    void setScale(double factor, bool keepPosition) override;
    void toVariantMap(QVariantMap& map) const override;
    void fromVariantMap(const QVariantMap& map, bool* ok) override;

signals:
    void startPointChanged();
    void endPointChanged();

private:
    QPointF m_startPoint;
    QPointF m_endPoint;
    ShapeFrameCreator* m_frameCreator;
};
