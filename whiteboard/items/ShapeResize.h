#pragma once

#include <QMetaType>
#include <QPointF>
#include <QSizeF>

// A finished resize of a shape: its new position and size.
class ShapeResize
{
public:
    ShapeResize() = default;
    ShapeResize(const QPointF& position, const QSizeF& size)
        : m_position(position)
        , m_size(size)
    {
    }

    QPointF position() const { return m_position; }
    QSizeF size() const { return m_size; }

private:
    QPointF m_position;
    QSizeF m_size;
};

Q_DECLARE_METATYPE(ShapeResize)
