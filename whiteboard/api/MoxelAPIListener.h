#pragma once

#include "whiteboard/api/ApiResults.h"

#include <QObject>

// Receives the engine's reports of one or more canvases (WhiteboardCanvas::setApiListener). The
// slots are virtual: a connection made against this class reaches the implementation. Reports
// arrive on the GUI thread, inside the canvas operation that made the change.
class MoxelAPIListener : public QObject
{
    Q_OBJECT

public:
    explicit MoxelAPIListener(QObject* parent = nullptr);

public slots:
    virtual void onShapeCreated(AddShapeResult result, bool notifyPersistence) = 0;
    virtual void onShapeUpdated(UpdateShapeResult result, bool notifyPersistence) = 0;
    virtual void onShapeRemoved(RemoveShapeResult result, bool notifyPersistence) = 0;
    virtual void onMultipleShapesRemoved(RemoveShapesResult result, bool notifyPersistence) = 0;
    virtual void onShapeTransformed(TransformShapeResult result, bool notifyPersistence) = 0;
    virtual void onMultipleShapesTransformed(TransformShapesResult result, bool notifyPersistence) = 0;
    virtual void onShapeResized(ResizeShapeResult result, bool notifyPersistence) = 0;
    virtual void onSelectionUpdated(UpdateSelectionResult result) = 0;
    virtual void onCleared() = 0;
    virtual void onBackgroundChanged(BackgroundChangedResult result) = 0;
    virtual void onTextShapeChanged(ShapeModel* model, bool notifyPersistence) = 0;
    virtual void onLockUndoRedo() = 0;
    virtual void onUnlockUndoRedo() = 0;
};
