#include "whiteboard/shapes/ShapeModel.h"

#include "app/Logging.h"
#include "whiteboard/Geometry.h"
#include "whiteboard/shapes/ShapeJson.h"

#include <QDateTime>
#include <QJsonValue>

#include <algorithm>
#include <cmath>

namespace {

constexpr double positionTolerance = 1e-12;

const QLatin1String uuidKey("uuid");
const QLatin1String typeKey("type");
const QLatin1String positionKey("position");
const QLatin1String sizeKey("size");
const QLatin1String widthKey("width");
const QLatin1String heightKey("height");
const QLatin1String lineColorKey("lineColor");
const QLatin1String brushColorKey("brushColor");
const QLatin1String lineWidthKey("lineWidth");
const QLatin1String rotationKey("rotation");
const QLatin1String scaleKey("scale");
const QLatin1String creationDateKey("creationDate");
const QLatin1String modificationDateKey("modificationDate");
const QLatin1String shapePropsKey("shapeProps");
const QLatin1String currentStateKey("currentState");

bool samePosition(const QPointF& a, const QPointF& b)
{
    return std::abs(a.x() - b.x()) <= positionTolerance && std::abs(a.y() - b.y()) <= positionTolerance;
}

bool sameSize(const QSizeF& a, const QSizeF& b)
{
    return qFuzzyCompare(a.width(), b.width()) && qFuzzyCompare(a.height(), b.height());
}

} // namespace

ShapeModel::ShapeModel(QObject* parent)
    : QObject(parent)
    , m_id(QUuid::createUuid())
    , m_position(ShapeJson::unset, ShapeJson::unset)
    , m_size(ShapeJson::unset, ShapeJson::unset)
    , m_lineColor(Qt::white)
    , m_brushColor(Qt::black)
    , m_lineWidth(-1)
{
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    m_creationDate = double(now);
    m_modificationDate = now;
}

QByteArray ShapeModel::id() const
{
    return m_id.toByteArray();
}

void ShapeModel::setId(const QByteArray& id)
{
    m_id = QUuid(id);
}

void ShapeModel::setType(int type)
{
    m_type = type;
    emit typeChanged();
}

void ShapeModel::setPosition(const QPointF& position)
{
    if (samePosition(position, m_position))
        return;
    m_position = position;
    emit positionChanged();
}

void ShapeModel::setSize(const QSizeF& size)
{
    if (sameSize(size, m_size))
        return;
    m_size = size;
    emit sizeChanged();
}

void ShapeModel::setLineColor(const QColor& color)
{
    if (color == m_lineColor)
        return;
    m_lineColor = color;
    emit lineColorChanged();
}

void ShapeModel::setBrushColor(const QColor& color)
{
    if (color == m_brushColor)
        return;
    m_brushColor = color;
    emit brushColorChanged();
}

int ShapeModel::lineWidth() const
{
    return std::max(0, m_lineWidth);
}

void ShapeModel::setLineWidth(int width)
{
    if (width == m_lineWidth)
        return;
    m_lineWidth = width;
    emit lineWidthChanged();
}

ShapeProperties ShapeModel::properties() const
{
    return ShapeProperties(m_lineColor, m_brushColor, lineWidth());
}

void ShapeModel::setCurrentState(int state)
{
    if (state == m_currentState)
        return;
    m_currentState = state;
    emit currentStateChanged();
}

void ShapeModel::setRotation(double degrees)
{
    if (degrees == m_rotation)
        return;
    m_rotation = degrees;
    emit rotationChanged();
}

void ShapeModel::setCreationDate(double milliseconds)
{
    if (milliseconds == m_creationDate)
        return;
    m_creationDate = milliseconds;
    emit creationDateChanged();
}

void ShapeModel::setModificationDate(qint64 milliseconds)
{
    if (milliseconds == m_modificationDate)
        return;
    m_modificationDate = milliseconds;
    emit modificationDateChanged();
}

void ShapeModel::setUploadingPercent(double percent)
{
    if (percent == m_uploadingPercent)
        return;
    m_uploadingPercent = percent;
    emit uploadingPercentChanged();
}

void ShapeModel::setDownloadingPercent(double percent)
{
    if (percent == m_downloadingPercent)
        return;
    m_downloadingPercent = percent;
    emit downloadingPercentChanged();
}

void ShapeModel::setTransform(const QPointF& position, double rotation, double scale, bool keepPosition)
{
    setPosition(position);
    setRotation(rotation);
    if (scale != 1.0)
        setScale(scale, keepPosition);
}

void ShapeModel::smoothing(double, int, int)
{
}

void ShapeModel::toJson(QJsonObject& json) const
{
    json.insert(uuidKey, QString::fromLatin1(id()));
    json.insert(typeKey, m_type);
    json.insert(positionKey, ShapeJson::pointObject(m_position));
    json.insert(sizeKey, QJsonObject { { widthKey, m_size.width() }, { heightKey, m_size.height() } });
    json.insert(lineColorKey, ShapeJson::colorValue(m_lineColor));
    json.insert(brushColorKey, ShapeJson::colorValue(m_brushColor));
    json.insert(lineWidthKey, m_lineWidth);
    json.insert(rotationKey, m_rotation);
    json.insert(scaleKey, m_scale);
    json.insert(creationDateKey, m_creationDate);
    json.insert(modificationDateKey, QJsonValue(m_modificationDate));
}

bool ShapeModel::fromJson(const QJsonObject& json)
{
    return fromShapeData(ShapeData::fromJson(json));
}

bool ShapeModel::_fromShapeDataWithFile(const ShapeData& data, QString* path, QString* url)
{
    if (data.pathTooLong || data.urlTooLong) {
        LOG_WARN << "Shape" << data.uuid << "refused, path or url longer than" << ShapeJson::maxStringLength
                 << "characters";
        return false;
    }
    // The derived class's own fromShapeData is not called again: only this one's steps.
    if (!ShapeModel::fromShapeData(data))
        return false;
    *path = data.path;
    *url = data.url;
    return true;
}

bool ShapeModel::fromShapeData(const ShapeData& data)
{
    if (data.uuidTooLong) {
        LOG_WARN << "Shape refused, uuid longer than" << ShapeJson::maxStringLength << "characters";
        return false;
    }
    const QUuid id(data.uuid);
    const QPointF topLeft = data.position;
    const QSizeF extent = data.size;
    const double rotation = data.rotation;
    const double scale = data.scale;
    const double creationDate = data.creationDate;
    const double modificationDate = data.modificationDate;
    int lineWidth = data.lineWidth;

    // Everything is checked before anything is stored, so a refused item leaves the model alone.
    const QString shape = id.toString();
    if (!ShapeJson::isPosition(topLeft)) {
        LOG_WARN << "Shape" << shape << "refused, position out of range:" << topLeft;
        return false;
    }
    if (!ShapeJson::isExtent(extent)) {
        LOG_WARN << "Shape" << shape << "refused, size out of range:" << extent;
        return false;
    }
    if (!ShapeJson::isRotation(rotation)) {
        LOG_WARN << "Shape" << shape << "refused, rotation out of range:" << rotation;
        return false;
    }
    if (!ShapeJson::isScale(scale)) {
        LOG_WARN << "Shape" << shape << "refused, scale out of range:" << scale;
        return false;
    }
    if (!ShapeJson::isDate(creationDate) || !ShapeJson::isDate(modificationDate)) {
        LOG_WARN << "Shape" << shape << "refused, dates out of range:" << creationDate << modificationDate;
        return false;
    }
    if (lineWidth > ShapeJson::maxLineWidth) {
        LOG_WARN << "Shape" << shape << "line width" << lineWidth << "lowered to" << ShapeJson::maxLineWidth;
        lineWidth = ShapeJson::maxLineWidth;
    }

    m_id = id;
    m_type = data.type;
    m_position = topLeft;
    m_size = extent;
    m_lineColor = ShapeJson::color(data.lineColor);
    m_brushColor = ShapeJson::color(data.brushColor);
    m_lineWidth = lineWidth;
    m_rotation = rotation;
    m_scale = scale;
    m_creationDate = creationDate;
    m_modificationDate = qint64(std::trunc(modificationDate));
    m_currentState = MoxelTypes::Drawed;
    return true;
}

void ShapeModel::emitAllChanged()
{
    emit typeChanged();
    emit positionChanged();
    emit sizeChanged();
    emit rotationChanged();
    emit lineColorChanged();
    emit lineWidthChanged();
    emit brushColorChanged();
    emit currentStateChanged();
    emit creationDateChanged();
    emit modificationDateChanged();
    emit uploadingPercentChanged();
}

QString ShapeModel::text() const
{
    return QString();
}

void ShapeModel::setScale(double factor, bool keepPosition)
{
    _scaleShape(factor, keepPosition);
}

bool ShapeModel::_scaleShape(double factor, bool keepPosition)
{
    // A live command carries the factor of another hub's gesture; one the shape JSON could not
    // carry back is refused here too.
    if (!ShapeJson::isScale(factor)) {
        LOG_WARN << "Shape" << m_id.toString() << "scale factor refused:" << factor;
        return false;
    }
    m_scale = factor;
    const double width = std::min(std::max(2.0, lineWidth() * factor), double(ShapeJson::maxLineWidth));
    setLineWidth(int(width));
    const QSizeF before = m_size;
    setPosition(keepPosition ? m_position : topLeftAfterScale(m_position, before, factor));
    setSize(QSizeF(before.width() * factor, before.height() * factor));
    return true;
}

void ShapeModel::toVariantMap(QVariantMap& map) const
{
    map.insert(uuidKey, QString::fromLatin1(id()));
    map.insert(typeKey, m_type);
    map.insert(positionKey, m_position);
    map.insert(sizeKey, m_size);
    map.insert(lineColorKey, m_lineColor);
    map.insert(brushColorKey, m_brushColor);
    map.insert(lineWidthKey, m_lineWidth);
    map.insert(rotationKey, m_rotation);
    map.insert(scaleKey, m_scale);
    map.insert(creationDateKey, m_creationDate);
    map.insert(modificationDateKey, m_modificationDate);
    map.insert(shapePropsKey, QVariant::fromValue(properties()));
    map.insert(currentStateKey, m_currentState);
}

void ShapeModel::fromVariantMap(const QVariantMap& map, bool* ok)
{
    if (map.contains(uuidKey))
        m_id = QUuid(map.value(uuidKey).toString());
    if (map.contains(typeKey))
        m_type = map.value(typeKey).toInt();
    if (map.contains(positionKey))
        m_position = map.value(positionKey).toPointF();
    if (map.contains(sizeKey))
        m_size = map.value(sizeKey).toSizeF();
    // The record's width is clamped; the plain keys, read after it, keep the stored -1.
    if (map.contains(shapePropsKey) && map.value(shapePropsKey).canConvert<ShapeProperties>()) {
        const ShapeProperties props = map.value(shapePropsKey).value<ShapeProperties>();
        m_lineColor = props.lineColor();
        m_brushColor = props.brushColor();
        m_lineWidth = props.lineWidth();
    }
    if (map.contains(lineColorKey))
        m_lineColor = map.value(lineColorKey).value<QColor>();
    if (map.contains(brushColorKey))
        m_brushColor = map.value(brushColorKey).value<QColor>();
    if (map.contains(lineWidthKey))
        m_lineWidth = map.value(lineWidthKey).toInt();
    if (map.contains(rotationKey))
        m_rotation = map.value(rotationKey).toDouble();
    if (map.contains(scaleKey))
        m_scale = map.value(scaleKey).toDouble();
    if (map.contains(creationDateKey))
        m_creationDate = map.value(creationDateKey).toDouble();
    if (map.contains(modificationDateKey))
        m_modificationDate = map.value(modificationDateKey).toLongLong();
    if (map.contains(currentStateKey))
        m_currentState = map.value(currentStateKey).toInt();
    if (ok)
        *ok = true;
}
