#pragma once

#include <QMetaType>
#include <QPointF>

// A finished move, rotation or scale of a shape: where it ended, its rotation in degrees and the
// scale factor of the gesture.
class ShapeTransform
{
public:
    ShapeTransform() = default;
    ShapeTransform(const QPointF& position, double rotation, double scale)
        : m_position(position)
        , m_rotation(rotation)
        , m_scale(scale)
    {
    }

    QPointF position() const { return m_position; }
    double rotation() const { return m_rotation; }
    double scale() const { return m_scale; }

private:
    QPointF m_position;
    double m_rotation = 0;
    double m_scale = 1;
};

Q_DECLARE_METATYPE(ShapeTransform)
