/*
 * Registers the whiteboard's result records and signal argument types with Qt's meta-type system
 * by name, so that queued signal connections can copy them; it has to run before such a connection
 * is first used.
 */
#include "whiteboard/api/ApiResults.h"

#include "whiteboard/items/GroupedShape.h"
#include "whiteboard/items/IShape.h"
#include "whiteboard/shapes/MoxelTypes.h"
#include "whiteboard/shapes/ShapeModel.h"

void ApiResults::registerMetaTypes()
{
    qRegisterMetaType<AddShapeResult>("AddShapeResult");
    qRegisterMetaType<UpdateShapeResult>("UpdateShapeResult");
    qRegisterMetaType<RemoveShapeResult>("RemoveShapeResult");
    qRegisterMetaType<RemoveShapesResult>("RemoveShapesResult");
    qRegisterMetaType<TransformShapeResult>("TransformShapeResult");
    qRegisterMetaType<TransformShapesResult>("TransformShapesResult");
    qRegisterMetaType<ResizeShapeResult>("ResizeShapeResult");
    qRegisterMetaType<UpdateSelectionResult>("UpdateSelectionResult");
    qRegisterMetaType<BackgroundChangedResult>("BackgroundChangedResult");
    qRegisterMetaType<ShapeTransform>("ShapeTransform");
    qRegisterMetaType<ShapeResize>("ShapeResize");
    qRegisterMetaType<ShapeProperties>("ShapeProperties");
    // A list is a meta-type of its own, so registering ShapeTransform does not cover a QList of
    // it.
    qRegisterMetaType<QList<QUuid>>("QList<QUuid>");
    qRegisterMetaType<QList<ShapeTransform>>("QList<ShapeTransform>");
    // What the canvas and its tools signal besides the records.
    qRegisterMetaType<IShape*>("IShape*");
    // For pointer types a queued call copies only the address, so the shape must still exist when
    // the slot runs.
    qRegisterMetaType<GroupedShape*>("GroupedShape*");
    qRegisterMetaType<MoxelTypes::ShapeType>("MoxelTypes::ShapeType");
    qRegisterMetaType<ShapeModel*>("ShapeModel*");
}
