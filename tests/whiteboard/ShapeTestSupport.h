#pragma once

#include "whiteboard/shapes/ArrowModel.h"
#include "whiteboard/shapes/EllipseModel.h"
#include "whiteboard/shapes/ImageModel.h"
#include "whiteboard/shapes/LineModel.h"
#include "whiteboard/shapes/MoxelTypes.h"
#include "whiteboard/shapes/OfficeDocumentModel.h"
#include "whiteboard/shapes/PenModel.h"
#include "whiteboard/shapes/PostItModel.h"
#include "whiteboard/shapes/RectangleModel.h"
#include "whiteboard/shapes/ShapeModel.h"
#include "whiteboard/shapes/TextModel.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <memory>

// The model class of each shape type that has one, as board synchronisation builds them from
// shape JSON; null for the others.
inline std::unique_ptr<ShapeModel> newModelForType(int type)
{
    switch (type) {
    case MoxelTypes::Pen:
    case MoxelTypes::Highlight:
        return std::make_unique<PenModel>();
    case MoxelTypes::Rectangle:
        return std::make_unique<RectangleModel>();
    case MoxelTypes::Ellipse:
        return std::make_unique<EllipseModel>();
    case MoxelTypes::Line:
        return std::make_unique<LineModel>();
    case MoxelTypes::Arrow:
        return std::make_unique<ArrowModel>();
    case MoxelTypes::Image:
        return std::make_unique<ImageModel>();
    case MoxelTypes::Text:
        return std::make_unique<TextModel>();
    case MoxelTypes::PostIt:
        return std::make_unique<PostItModel>();
    case MoxelTypes::OfficeDocument:
        return std::make_unique<OfficeDocumentModel>();
    default:
        return nullptr;
    }
}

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
    std::unique_ptr<ShapeModel> model = newModelForType(json.value(QLatin1String("type")).toInt());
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
