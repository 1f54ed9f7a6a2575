/*
 * Turns a live whiteboard into one JSON object, so that its state can be compared as plain data.
 * The board's own list of shapes is dumped first, each with its item geometry and model content;
 * then the canvas's item tree is walked for visible shapes the list does not account for.
 * Board-wide counts complete the object, and nothing is kept between calls.
 */
#include "tests/hub/BoardDump.h"

#include "tests/hub/PictureDigest.h"
#include "whiteboard/WhiteboardCanvas.h"
#include "whiteboard/items/GroupedShape.h"
#include "whiteboard/items/IShape.h"
#include "whiteboard/shapes/ImageModel.h"
#include "whiteboard/shapes/ShapeModel.h"

#include <QImage>
#include <QJsonArray>
#include <QUuid>

QJsonObject BoardDump::of(WhiteboardCanvas& whiteboard)
{
    QJsonArray shapes;
    for (IShape* shape : whiteboard.shapes())
        if (shape)
            shapes.append(_shape(*shape));
    QJsonArray strays;
    _collectStrays(whiteboard, &whiteboard, &strays);
    return { { "shapes", shapes },
             { "strays", strays },
             { "remoteDrawings", whiteboard.remoteDrawingCount() },
             { "selected", whiteboard.selectedShapes().size() },
             { "heldLocks", whiteboard.heldLockCount() } };
}

QJsonObject BoardDump::_shape(IShape& shape)
{
    QJsonObject content;
    QJsonObject dumped { { "id", QString::fromUtf8(shape.id()) },
                         { "external", QString::fromUtf8(shape.externalId()) },
                         { "state", int(shape.currentState()) },
                         { "removed", shape.isRemoved() },
                         { "visible", shape.isVisible() },
                         { "item", QJsonObject { { "x", shape.x() },
                                                 { "y", shape.y() },
                                                 { "width", shape.width() },
                                                 { "height", shape.height() },
                                                 { "rotation", shape.rotation() },
                                                 { "scale", shape.scale() } } } };
    if (const ShapeModel* model = shape.model()) {
        model->toJson(content);
        // A stroke's points are many: their number stands for them.
        if (content.contains("points"))
            content.insert("points", content.value("points").toArray().size());
        // Left out of the dump, so boards that differ only here compare equal.
        content.remove("path");
        dumped.insert("version", double(model->modificationDate()));
    }
    // A shape without a model still gets an empty "content", but no "version".
    dumped.insert("content", content);
    // The cast of a null model gives null, so this is fine outside the check above. A picture that
    // is loaded but empty has "loaded" true and no "image".
    if (const auto* picture = qobject_cast<const ImageModel*>(shape.model())) {
        dumped.insert("loaded", picture->isLoaded());
        if (picture->isLoaded() && !picture->picture().isEmpty())
            dumped.insert("image", pictureDigest(QImage(picture->picture())));
    }
    return dumped;
}

void BoardDump::_collectStrays(const WhiteboardCanvas& whiteboard, QQuickItem* item, QJsonArray* strays)
{
    for (QQuickItem* child : item->childItems()) {
        auto* shape = qobject_cast<IShape*>(child);
        // Comparing pointers, not just ids, also catches a second item carrying a listed shape's
        // id. A group is not reported itself, but the walk still goes into it.
        if (shape && !qobject_cast<GroupedShape*>(shape) && shape->isVisible()
            && whiteboard.getShape(QUuid(shape->id())) != shape)
            strays->append(QJsonObject { { "id", QString::fromUtf8(shape->id()) },
                                         { "type", int(shape->type()) },
                                         { "x", shape->x() },
                                         { "y", shape->y() } });
        // Goes below every child, listed or hidden ones too, so a stray nested in another shape is
        // found.
        _collectStrays(whiteboard, child, strays);
    }
}
