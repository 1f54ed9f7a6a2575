#pragma once

#include <QColor>
#include <QMetaType>

// Line colour, brush colour and line width of a shape, as one value. A copy never carries a
// negative line width: -1 (no width chosen yet) stays in the model and its JSON only.
class ShapeProperties
{
public:
    ShapeProperties() = default;
    ShapeProperties(const QColor& lineColor, const QColor& brushColor, int lineWidth);
    ShapeProperties(const ShapeProperties& other);
    ShapeProperties& operator=(const ShapeProperties& other);

    QColor lineColor() const { return m_lineColor; }
    QColor brushColor() const { return m_brushColor; }
    // Never below 0.
    int lineWidth() const;

    void setLineColor(const QColor& color) { m_lineColor = color; }
    void setBrushColor(const QColor& color) { m_brushColor = color; }
    void setLineWidth(int width) { m_lineWidth = width; }

    bool operator==(const ShapeProperties& other) const;
    bool operator!=(const ShapeProperties& other) const { return !(*this == other); }

private:
    QColor m_lineColor { Qt::white };
    QColor m_brushColor { Qt::black };
    int m_lineWidth = -1;
};

Q_DECLARE_METATYPE(ShapeProperties)
