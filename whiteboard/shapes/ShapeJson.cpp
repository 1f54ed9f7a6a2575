#include "whiteboard/shapes/ShapeJson.h"

#include <cmath>

namespace ShapeJson {

namespace {

bool within(double value, double limit)
{
    return std::isfinite(value) && std::abs(value) <= limit;
}

} // namespace

bool isUnset(const QPointF& point)
{
    return point.x() == unset && point.y() == unset;
}

bool isUnset(const QSizeF& size)
{
    return size.width() == unset && size.height() == unset;
}

bool isCoordinate(const QPointF& point)
{
    return within(point.x(), maxCoordinate) && within(point.y(), maxCoordinate);
}

bool isPosition(const QPointF& point)
{
    return isUnset(point) || isCoordinate(point);
}

bool isExtent(const QSizeF& size)
{
    if (isUnset(size))
        return true;
    return within(size.width(), maxExtent) && within(size.height(), maxExtent) && size.width() >= 0
           && size.height() >= 0;
}

bool isRotation(double degrees)
{
    return within(degrees, maxRotation);
}

bool isScale(double factor)
{
    return std::isfinite(factor) && factor >= minScale && factor <= maxScale;
}

bool isDate(double milliseconds)
{
    return within(milliseconds, maxDate);
}

double number(const QJsonObject& object, QLatin1String key, double defaultValue)
{
    return object.value(key).toDouble(defaultValue);
}

QPointF point(const QJsonValue& value)
{
    const QJsonObject object = value.toObject();
    return QPointF(number(object, QLatin1String("x")), number(object, QLatin1String("y")));
}

QJsonObject pointObject(const QPointF& point)
{
    return QJsonObject { { QLatin1String("x"), point.x() }, { QLatin1String("y"), point.y() } };
}

qint32 colorValue(const QColor& color)
{
    return static_cast<qint32>(color.rgba());
}

QColor color(const QJsonValue& value)
{
    return color(static_cast<QRgb>(value.toInt(0)));
}

QColor color(QRgb argb)
{
    QColor result;
    result.setRgba(argb);
    return result;
}

} // namespace ShapeJson
