#pragma once

// Stored shapes as the service holds them, for the canvas's tests: a stored item's JSON and a
// newer version of it.

#include "tests/whiteboard/MixedBoard.h"
#include "whiteboard/shapes/RectangleModel.h"
#include "whiteboard/shapes/ShapeModel.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QPointF>

inline QJsonDocument jsonOf(const ShapeModel* model)
{
    QJsonObject json;
    model->toJson(json);
    return QJsonDocument(json);
}

// A stored rectangle: external id, modification date.
inline RectangleModel* storedRectangle(const QByteArray& externalId, qint64 modified, const QPointF& at = QPointF(100, 100))
{
    auto* model = MixedBoard::twoPoint<RectangleModel>(at, at + QPointF(200, 100), Qt::blue, 4);
    model->setExternalId(externalId);
    model->setModificationDate(modified);
    return model;
}

// A newer version of model, moved by offset.
inline QJsonDocument newerVersion(const ShapeModel* model, qint64 modified, const QPointF& offset)
{
    QJsonObject json = jsonOf(model).object();
    json.insert(QStringLiteral("modificationDate"), double(modified));
    QJsonObject position = json.value(QStringLiteral("position")).toObject();
    position.insert(QStringLiteral("x"), position.value(QStringLiteral("x")).toDouble() + offset.x());
    position.insert(QStringLiteral("y"), position.value(QStringLiteral("y")).toDouble() + offset.y());
    json.insert(QStringLiteral("position"), position);
    return QJsonDocument(json);
}
