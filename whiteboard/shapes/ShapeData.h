#pragma once

#include <QJsonObject>
#include <QPointF>
#include <QRgb>
#include <QSizeF>
#include <QString>
#include <QVector>

// What a shape JSON object holds, for ShapeModel::fromShapeData: read from text by
// ShapeJsonReader, or from a QJsonObject by fromJson, with the same defaults for missing keys and
// values of another type (the defaults of the shape JSON). Strings beyond their caps and strokes
// beyond their limit are not kept, only noted, so that the model refuses the item.
struct ShapeData
{
    QString uuid;
    int type = 0;
    QPointF position;
    QSizeF size { 0, 0 };
    QRgb lineColor = 0;
    QRgb brushColor = 0;
    int lineWidth = 0;
    double rotation = 0;
    double scale = 1.0;
    double creationDate = 0;
    double modificationDate = 0;
    // Elements of "points", also beyond ShapeJson::maxPenPoints; the points themselves are kept
    // only up to it (none are kept beyond). A stroke's reader may stop counting past the limit:
    // then pointCount is maxPenPoints + 1 and pointCountIsAtLeast is set.
    int pointCount = 0;
    bool pointCountIsAtLeast = false;
    QVector<QPointF> points;
    QPointF startPoint;
    QPointF endPoint;
    QString text;
    QRgb backgroundColor = 0;
    QString path;
    QString url;
    // Longer than ShapeJson::maxTextLength or maxStringLength: the text was not kept.
    bool uuidTooLong = false;
    bool textTooLong = false;
    bool pathTooLong = false;
    bool urlTooLong = false;

    static ShapeData fromJson(const QJsonObject& json);
};
