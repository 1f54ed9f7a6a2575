#include "whiteboard/shapes/ShapeProperties.h"

#include <algorithm>

ShapeProperties::ShapeProperties(const QColor& lineColor, const QColor& brushColor, int lineWidth)
    : m_lineColor(lineColor)
    , m_brushColor(brushColor)
    , m_lineWidth(lineWidth)
{
}

ShapeProperties::ShapeProperties(const ShapeProperties& other)
    : m_lineColor(other.m_lineColor)
    , m_brushColor(other.m_brushColor)
    , m_lineWidth(std::max(0, other.m_lineWidth))
{
}

ShapeProperties& ShapeProperties::operator=(const ShapeProperties& other)
{
    m_lineColor = other.m_lineColor;
    m_brushColor = other.m_brushColor;
    m_lineWidth = std::max(0, other.m_lineWidth);
    return *this;
}

int ShapeProperties::lineWidth() const
{
    return std::max(0, m_lineWidth);
}

bool ShapeProperties::operator==(const ShapeProperties& other) const
{
    return m_lineColor == other.m_lineColor && m_brushColor == other.m_brushColor && lineWidth() == other.lineWidth();
}
