/*
 * Wraps a shape model with the ids of its canvas and board, and writes them together as one JSON
 * object or text. The id and type getters pass on the model's values and fall back to empty ones
 * or None without a model. toContent() goes through contentText(), which puts the two ids first.
 */
#include "canvas/models/CanvasItem.h"

#include "whiteboard/shapes/MoxelTypes.h"
#include "whiteboard/shapes/ShapeModel.h"

#include <QJsonDocument>

// As the model's QObject child, the item is deleted with it unless it is given another parent or
// deleted earlier.
CanvasItem::CanvasItem(ShapeModel* model)
    : QObject(model)
    , m_model(model)
{
}

QByteArray CanvasItem::id() const
{
    return m_model ? m_model->id() : QByteArray();
}

QUuid CanvasItem::uuid() const
{
    return m_model ? m_model->uuid() : QUuid();
}

QByteArray CanvasItem::externalId() const
{
    return m_model ? m_model->externalId() : QByteArray();
}

int CanvasItem::type() const
{
    return m_model ? m_model->type() : int(MoxelTypes::None);
}

void CanvasItem::toJson(QJsonObject& json) const
{
    json.insert(QStringLiteral("canvasid"), m_canvasId);
    json.insert(QStringLiteral("boardid"), m_boardId);
    if (m_model)
        m_model->toJson(json);
}

QString CanvasItem::toContent() const
{
    QJsonObject shape;
    if (m_model)
        m_model->toJson(shape);
    return contentText(m_canvasId, m_boardId, shape);
}

QString CanvasItem::contentText(const QString& canvasId, const QString& boardId, QJsonObject shape)
{
    // A JSON object keeps its keys sorted, so the two ids are written ahead of the shape by hand.
    shape.remove(QStringLiteral("canvasid"));
    shape.remove(QStringLiteral("boardid"));
    const QJsonObject ids { { QStringLiteral("boardid"), boardId }, { QStringLiteral("canvasid"), canvasId } };
    QByteArray idText = QJsonDocument(ids).toJson(QJsonDocument::Compact); // {"boardid":..,"canvasid":..}
    const int split = idText.indexOf(",\"canvasid\":");
    // For board b and canvas c, idText is {"boardid":"b","canvasid":"c"} with split at 14; the
    // halves swap to {"canvasid":"c","boardid":"b" and the brace stays open.
    QByteArray text = '{' + idText.mid(split + 1, idText.size() - split - 2) + ',' + idText.mid(1, split - 1);
    const QByteArray shapeText = QJsonDocument(shape).toJson(QJsonDocument::Compact);
    // An empty shape is {} (2 characters) and just closes the brace; otherwise the shape's own
    // opening brace gives way to a comma.
    if (shapeText.size() > 2)
        text += ',' + shapeText.mid(1);
    else
        text += '}';
    return QString::fromUtf8(text);
}

void CanvasItem::setCanvasId(const QString& canvasId)
{
    if (m_canvasId == canvasId)
        return;
    m_canvasId = canvasId;
    emit canvasIdChanged();
}

void CanvasItem::setModel(ShapeModel* model)
{
    if (m_model == model)
        return;
    m_model = model;
    emit modelChanged();
}
