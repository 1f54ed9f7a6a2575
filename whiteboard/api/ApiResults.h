#pragma once

#include "whiteboard/items/ShapeResize.h"
#include "whiteboard/items/ShapeTransform.h"
#include "whiteboard/shapes/ShapeProperties.h"

#include <QList>
#include <QMetaType>
#include <QStringList>
#include <QUuid>

class ShapeModel;

// What the engine reports to its listeners, one record per kind of change. The models belong to
// the canvas; a listener reads them inside the report and keeps no pointer to them.

struct AddShapeResult
{
    QUuid id;
    ShapeModel* model = nullptr;
};

struct UpdateShapeResult
{
    QUuid id;
    ShapeProperties properties;
    ShapeModel* model = nullptr;
};

struct RemoveShapeResult
{
    QUuid id;
};

struct RemoveShapesResult
{
    QList<QUuid> ids;
};

struct TransformShapeResult
{
    QUuid id;
    ShapeTransform transform;
    ShapeModel* model = nullptr;
};

// One model per id, in the same order; null where the id is no longer on the canvas.
struct TransformShapesResult
{
    QList<QUuid> ids;
    QList<ShapeModel*> models;
};

struct ResizeShapeResult
{
    QUuid id;
    ShapeResize resize;
    ShapeModel* model = nullptr;
};

// The braced text ids of the selected shapes; empty when nothing is selected.
struct UpdateSelectionResult
{
    QStringList ids;
};

struct BackgroundChangedResult
{
};

Q_DECLARE_METATYPE(AddShapeResult)
Q_DECLARE_METATYPE(UpdateShapeResult)
Q_DECLARE_METATYPE(RemoveShapeResult)
Q_DECLARE_METATYPE(RemoveShapesResult)
Q_DECLARE_METATYPE(TransformShapeResult)
Q_DECLARE_METATYPE(TransformShapesResult)
Q_DECLARE_METATYPE(ResizeShapeResult)
Q_DECLARE_METATYPE(UpdateSelectionResult)
Q_DECLARE_METATYPE(BackgroundChangedResult)

namespace ApiResults {
// Registers the records with the meta-type system, so that they can also cross threads in queued
// connections and be read from QSignalSpy. Idempotent.
void registerMetaTypes();
} // namespace ApiResults
