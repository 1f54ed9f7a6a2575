#pragma once

#include "whiteboard/shapes/ShapeJsonReader.h"
#include "whiteboard/shapes/ShapeModel.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <memory>

// The model's shape JSON as text.
inline QByteArray shapeJsonText(const ShapeModel& model, QJsonDocument::JsonFormat format = QJsonDocument::Indented)
{
    QJsonObject json;
    model.toJson(json);
    return QJsonDocument(json).toJson(format);
}

// A model read from a shape JSON object: null when its type has no model or the model refuses it.
inline std::unique_ptr<ShapeModel> readShapeJson(const QJsonObject& json)
{
    std::unique_ptr<ShapeModel> model = ShapeJsonReader::newModel(json.value(QLatin1String("type")).toInt());
    if (!model || !model->fromJson(json))
        return nullptr;
    return model;
}

// The same from text: null also when the text is no JSON object.
inline std::unique_ptr<ShapeModel> readShapeJson(const QByteArray& text)
{
    const QJsonDocument document = QJsonDocument::fromJson(text);
    if (!document.isObject())
        return nullptr;
    return readShapeJson(document.object());
}
