#include "whiteboard/shapes/FixedShapeModel.h"

#include "app/Logging.h"
#include "whiteboard/shapes/ShapeFrameCreator.h"
#include "whiteboard/shapes/ShapeJson.h"

#include <cmath>

namespace {

constexpr double pointTolerance = 1e-12;
const QLatin1String startPointKey("startPoint");
const QLatin1String endPointKey("endPoint");

bool samePoint(const QPointF& a, const QPointF& b)
{
    return std::abs(a.x() - b.x()) <= pointTolerance && std::abs(a.y() - b.y()) <= pointTolerance;
}

} // namespace

FixedShapeModel::FixedShapeModel(QObject* parent)
    : ShapeModel(parent)
    , m_startPoint(ShapeJson::unset, ShapeJson::unset)
    , m_endPoint(ShapeJson::unset, ShapeJson::unset)
    , m_frameCreator(new ShapeFrameCreator(this))
{
}

void FixedShapeModel::setStartPoint(const QPointF& point)
{
    if (samePoint(point, m_startPoint))
        return;
    m_startPoint = point;
    emit startPointChanged();
}

void FixedShapeModel::setEndPoint(const QPointF& point)
{
    if (samePoint(point, m_endPoint))
        return;
    m_endPoint = point;
    emit endPointChanged();
}

void FixedShapeModel::addPoint(const QPointF& point)
{
    m_frameCreator->addPoint(point);
}

void FixedShapeModel::toJson(QJsonObject& json) const
{
    ShapeModel::toJson(json);
    json.insert(startPointKey, ShapeJson::pointObject(m_startPoint));
    json.insert(endPointKey, ShapeJson::pointObject(m_endPoint));
}

bool FixedShapeModel::fromShapeData(const ShapeData& data)
{
    const QPointF start = data.startPoint;
    const QPointF end = data.endPoint;
    if (!ShapeJson::isPosition(start) || !ShapeJson::isPosition(end)) {
        LOG_WARN << "Shape" << data.uuid << "refused, end points out of range:" << start << end;
        return false;
    }
    if (!ShapeModel::fromShapeData(data))
        return false;
    m_startPoint = start;
    m_endPoint = end;
    return true;
}

void FixedShapeModel::emitAllChanged()
{
    ShapeModel::emitAllChanged();
    emit startPointChanged();
    emit endPointChanged();
}

void FixedShapeModel::setScale(double factor, bool keepPosition)
{
    if (!_scaleShape(factor, keepPosition))
        return;
    setStartPoint(m_startPoint * factor);
    setEndPoint(m_endPoint * factor);
}

void FixedShapeModel::toVariantMap(QVariantMap& map) const
{
    ShapeModel::toVariantMap(map);
    map.insert(startPointKey, m_startPoint);
    map.insert(endPointKey, m_endPoint);
}

void FixedShapeModel::fromVariantMap(const QVariantMap& map, bool* ok)
{
    ShapeModel::fromVariantMap(map, ok);
    if (map.contains(startPointKey))
        m_startPoint = map.value(startPointKey).toPointF();
    if (map.contains(endPointKey))
        m_endPoint = map.value(endPointKey).toPointF();
    if (ok)
        *ok = true;
}
