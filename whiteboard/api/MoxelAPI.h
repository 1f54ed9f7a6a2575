#pragma once

#include "whiteboard/shapes/ShapeProperties.h"

#include <QList>
#include <QObject>
#include <QPointF>
#include <QRectF>
#include <QStringList>
#include <QUuid>

class ShapeModel;

// Reading and changing a board at model level, for code outside the canvas. The models returned
// belong to the canvas.
class MoxelAPI
{
public:
    virtual ~MoxelAPI() = default;

    // The model of the shape with that id, or null.
    virtual ShapeModel* getShapeModel(const QUuid& id) const = 0;
    // The models of the shapes whose rotated outline meets the rectangle, pictures and documents
    // included; Locked and Persisting shapes are left out.
    virtual QList<ShapeModel*> getShapeModelsInRect(const QRectF& rect) const = 0;
    // The same for the 1 x 1 square at the point.
    virtual QList<ShapeModel*> getShapeModelsAtPoint(const QPointF& point) const = 0;
    virtual QList<ShapeModel*> getAllShapeModels() const = 0;
    // The canvas makes an item for the model and owns both.
    virtual void addShape(ShapeModel* model, bool notifyPersistence) = 0;
    virtual void removeShape(const QUuid& id, bool notifyPersistence) = 0;
    virtual void updateShapeProperties(const QUuid& id, const ShapeProperties& properties) = 0;
    // Replaces the shape's item by one made for model (owned by the canvas from then on).
    virtual void transformShape(const QUuid& id, ShapeModel* model, bool notifyPersistence) = 0;
    virtual void selectShapes(const QStringList& ids) = 0;
    virtual void clean() = 0;
};

Q_DECLARE_INTERFACE(MoxelAPI, "com.tessary.MoxelAPI")
