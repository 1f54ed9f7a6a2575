#pragma once

#include "whiteboard/api/ApiResults.h"
#include "whiteboard/api/MoxelAPI.h"

#include <QObject>

class MoxelAPIListener;
class WhiteboardCanvas;

// The engine object of one canvas: the model-level interface of MoxelAPI, and the reports of
// every change of the board's shapes, selection and undo/redo lock, as signals that addListener
// wires to a MoxelAPIListener (WhiteboardCanvas::setApiListener). A change made by the local user
// carries notifyPersistence true; one applied from the cloud service or another hub false.
class MoxelAPIImpl : public QObject, public MoxelAPI
{
    Q_OBJECT
    Q_INTERFACES(MoxelAPI)

public:
    // The canvas is the parent and outlives the engine.
    explicit MoxelAPIImpl(WhiteboardCanvas* canvas);

    ShapeModel* getShapeModel(const QUuid& id) const override;
    QList<ShapeModel*> getShapeModelsInRect(const QRectF& rect) const override;
    QList<ShapeModel*> getShapeModelsAtPoint(const QPointF& point) const override;
    QList<ShapeModel*> getAllShapeModels() const override;
    void addShape(ShapeModel* model, bool notifyPersistence) override;
    void removeShape(const QUuid& id, bool notifyPersistence) override;
    void updateShapeProperties(const QUuid& id, const ShapeProperties& properties) override;
    void transformShape(const QUuid& id, ShapeModel* model, bool notifyPersistence) override;
    void selectShapes(const QStringList& ids) override;
    void clean() override;

    // Makes an item for the model (owned by the canvas from then on) and adds it.
    void addShapeFromModel(ShapeModel* model, bool notifyPersistence, bool visible);

    // Every report goes to listener too (null: nothing), until removeListener cuts it off.
    void addListener(MoxelAPIListener* listener);
    void removeListener(QObject* listener);

    void reportShapeCreated(ShapeModel* model, bool notifyPersistence);
    void reportShapeUpdated(const QUuid& id, const ShapeProperties& properties, bool notifyPersistence);
    // A shape item's colour or width changed. Reported as nothing: an item says so for every change
    // of its model, also one applied from the service or another hub, so a report here would send
    // those back to be stored again. The model, new colours included, is stored with the shape's
    // next reported change.
    void reportShapePropertiesUpdated(const QUuid& id, const ShapeProperties& properties, bool notifyPersistence);
    void reportShapeRemoved(const QUuid& id, bool notifyPersistence);
    void reportShapesRemoved(const QList<QUuid>& ids, bool notifyPersistence);
    void reportShapeTransformed(const QUuid& id, const ShapeTransform& transform, bool notifyPersistence);
    void reportShapesTransformed(const QList<QUuid>& ids, const QList<ShapeTransform>& transforms,
                                 bool notifyPersistence);
    void reportShapeResized(const QUuid& id, const ShapeResize& resize, bool notifyPersistence);
    void reportTextShapeChanged(const QUuid& id, bool notifyPersistence);
    void reportSelectionUpdated(const QStringList& ids);

signals:
    void shapeCreated(AddShapeResult result, bool notifyPersistence);
    void shapeUpdated(UpdateShapeResult result, bool notifyPersistence);
    void shapeRemoved(RemoveShapeResult result, bool notifyPersistence);
    void multipleShapesRemoved(RemoveShapesResult result, bool notifyPersistence);
    void shapeTransformed(TransformShapeResult result, bool notifyPersistence);
    void multipleShapesTransformed(TransformShapesResult result, bool notifyPersistence);
    void shapeResized(ResizeShapeResult result, bool notifyPersistence);
    void selectionUpdated(UpdateSelectionResult result);
    void cleared();
    void backgroundChanged(BackgroundChangedResult result);
    void textShapeChanged(ShapeModel* model, bool notifyPersistence);
    void lockUndoRedo();
    void unlockUndoRedo();

private:
    WhiteboardCanvas* m_canvas;
};
