#pragma once

// The items of a mixed board (tests/whiteboard/MixedBoard.h) as the cloud service holds them: one
// shape JSON text per item, for the stand-in to answer a board with.

#include "canvas/models/CanvasItem.h"
#include "tests/whiteboard/MixedBoard.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QSizeF>
#include <QString>

namespace MixedBoardItems {

inline QJsonArray serviceItems(int shapes, const QString& workspace, const QString& board, const QSizeF& boardSize)
{
    QJsonArray items;
    const QList<ShapeModel*> models = MixedBoard::models(shapes, boardSize);
    int n = 0;
    for (ShapeModel* model : models) {
        QJsonObject shape;
        model->toJson(shape);
        ++n;
        items.append(QJsonObject { { "uuid", QStringLiteral("item-%1").arg(n) },
                                   { "content", CanvasItem::contentText(workspace, board, shape) },
                                   { "creationTs", 1000 + n },
                                   { "lastModificationTs", 1000 + n } });
        delete model;
    }
    return items;
}

} // namespace MixedBoardItems
