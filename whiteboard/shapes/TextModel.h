#pragma once

#include "whiteboard/shapes/ShapeModel.h"

class TextShapeFrameCreator;

// A text box: rich text as HTML on a background colour (transparent for a new box).
class TextModel : public ShapeModel
{
    Q_OBJECT

public:
    explicit TextModel(QObject* parent = nullptr);

    // A new box holds a single blank.
    QString text() const override { return m_text; }
    void setText(const QString& text);
    QColor backgroundColor() const { return m_backgroundColor; }
    void setBackgroundColor(const QColor& color);

    void addPoint(const QPointF& point) override;
    void toJson(QJsonObject& json) const override;
    bool fromShapeData(const ShapeData& data) override;
    void emitAllChanged() override;
    void toVariantMap(QVariantMap& map) const override;
    void fromVariantMap(const QVariantMap& map, bool* ok) override;

signals:
    void textChanged();
    void backgroundColorChanged();

private:
    QString m_text;
    QColor m_backgroundColor;
    TextShapeFrameCreator* m_frameCreator;
};
