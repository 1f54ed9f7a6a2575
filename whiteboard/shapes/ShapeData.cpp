#include "whiteboard/shapes/ShapeData.h"

#include "whiteboard/shapes/ShapeJson.h"

#include <QJsonArray>

namespace {

// The text of a string value, or "" with *tooLong set when it is longer than maxLength.
QString cappedText(const QJsonValue& value, int maxLength, bool* tooLong)
{
    QString text = value.toString();
    *tooLong = text.size() > maxLength;
    if (*tooLong)
        text.clear();
    return text;
}

QRgb rgba(const QJsonValue& value)
{
    return QRgb(value.toInt(0));
}

} // namespace

ShapeData ShapeData::fromJson(const QJsonObject& json)
{
    ShapeData data;
    data.uuid = cappedText(json.value(QLatin1String("uuid")), ShapeJson::maxStringLength, &data.uuidTooLong);
    data.type = json.value(QLatin1String("type")).toInt(0);
    data.position = ShapeJson::point(json.value(QLatin1String("position")));
    const QJsonObject size = json.value(QLatin1String("size")).toObject();
    data.size = QSizeF(ShapeJson::number(size, QLatin1String("width")), ShapeJson::number(size, QLatin1String("height")));
    data.lineColor = rgba(json.value(QLatin1String("lineColor")));
    data.brushColor = rgba(json.value(QLatin1String("brushColor")));
    data.lineWidth = json.value(QLatin1String("lineWidth")).toInt(0);
    data.rotation = ShapeJson::number(json, QLatin1String("rotation"), 0);
    data.scale = ShapeJson::number(json, QLatin1String("scale"), 1.0);
    data.creationDate = ShapeJson::number(json, QLatin1String("creationDate"), 0);
    data.modificationDate = ShapeJson::number(json, QLatin1String("modificationDate"), 0);
    const QJsonArray points = json.value(QLatin1String("points")).toArray();
    data.pointCount = points.size();
    if (data.pointCount <= ShapeJson::maxPenPoints) {
        data.points.reserve(data.pointCount);
        for (const QJsonValue& point : points)
            data.points.append(ShapeJson::point(point));
    }
    data.startPoint = ShapeJson::point(json.value(QLatin1String("startPoint")));
    data.endPoint = ShapeJson::point(json.value(QLatin1String("endPoint")));
    data.text = cappedText(json.value(QLatin1String("text")), ShapeJson::maxTextLength, &data.textTooLong);
    data.backgroundColor = rgba(json.value(QLatin1String("backgroundcolor")));
    data.path = cappedText(json.value(QLatin1String("path")), ShapeJson::maxStringLength, &data.pathTooLong);
    data.url = cappedText(json.value(QLatin1String("url")), ShapeJson::maxStringLength, &data.urlTooLong);
    return data;
}
