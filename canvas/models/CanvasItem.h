#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QMap>
#include <QMetaType>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUuid>

#include "whiteboard/shapes/ShapeModel.h"

// One item of a board: a shape model with the ids of the workspace and board it belongs to.
// The item is a child of its shape model, so it goes when the model goes; several items may
// stand for one model (an update builds a new item over the model on the whiteboard).
class CanvasItem : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString canvasId READ canvasId WRITE setCanvasId NOTIFY canvasIdChanged)
    Q_PROPERTY(ShapeModel* model READ model WRITE setModel NOTIFY modelChanged)

public:
    explicit CanvasItem(ShapeModel* model);

    // The shape's uuid in braced text form; empty without a model.
    QByteArray id() const;
    QUuid uuid() const;
    // The item's id at the cloud service; empty until the service has given one.
    QByteArray externalId() const;
    // MoxelTypes::ShapeType; None without a model.
    int type() const;
    // "canvasid" and "boardid" first, then the shape's keys. Needs a model.
    void toJson(QJsonObject& json) const;
    // The same, as the compact text the cloud service stores.
    QString toContent() const;
    // The content text of a shape's JSON on a board: "canvasid", "boardid", then the shape.
    static QString contentText(const QString& canvasId, const QString& boardId, QJsonObject shape);

    QString canvasId() const { return m_canvasId; }
    void setCanvasId(const QString& canvasId);
    QString boardId() const { return m_boardId; }
    void setBoardId(const QString& boardId) { m_boardId = boardId; }
    ShapeModel* model() const { return m_model; }
    void setModel(ShapeModel* model);

signals:
    void canvasIdChanged();
    void modelChanged();

private:
    QString m_canvasId;
    QString m_boardId;
    QPointer<ShapeModel> m_model;
};

// A board's items by shape uuid; they load in uuid order.
using CanvasItemsMap = QMap<QUuid, CanvasItem*>;
Q_DECLARE_METATYPE(CanvasItemsMap)
