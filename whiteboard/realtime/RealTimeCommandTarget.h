#pragma once

#include "app/Logging.h"
#include "whiteboard/shapes/MoxelTypes.h"

#include <QColor>
#include <QPointF>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QUuid>

class ShapeModel;

// What the whiteboard canvas does for the live commands of other hubs (WhiteboardCanvas implements
// it, under these names): the listener decodes and checks each command and calls the handler of
// its action here. Every call comes on the GUI thread with checked values: ids in braced uuid
// form, positions in whole canvas units, sizes, angles and scales within the ranges of a stored
// shape, addresses from the web. Whether an id names a shape, whether the shape's state allows
// the change, and whether an external id may still be set, is the canvas's to decide.
//
// The listener does not own its target. A target that is a QObject is forgotten when it is
// destroyed; any other must be detached (MoxelAPIRealTimeListener::setWhiteboardCanvas(nullptr))
// before it goes.
class RealTimeCommandTarget
{
public:
    virtual ~RealTimeCommandTarget() = default;

    // True while the board's items load: commands that change shapes already on the board are
    // then dropped (RealTimeCommand::touchesExistingShapes), not queued.
    virtual bool isLoading() const = 0;

    // A shape drawn live on another hub: its start, points, end and reset (actions 0, 1, 2, 19).
    // origin names the sending hub when the transport knows it (a target may bound the drawings
    // each hub keeps open); the start answers whether a drawing was opened. The listener ends a
    // drawing with notify false: the hub that drew it stores it.
    virtual bool startDrawing(const QString& id, MoxelTypes::ShapeType type, const QPointF& position,
                              const QColor& lineColor, int lineWidth, const QColor& brushColor,
                              const QString& origin = QString()) = 0;
    virtual void updateDrawing(const QString& id, MoxelTypes::ShapeType type, const QPointF& position) = 0;
    virtual void endDrawing(const QString& id, MoxelTypes::ShapeType type, const QPointF& position,
                            bool notify = false) = 0;
    virtual void resetDrawing(const QString& id, MoxelTypes::ShapeType type) = 0;
    // Whether the drawing of id is open: started and not yet ended, reset, or dropped by the
    // target itself (a hub that left, a board switch).
    virtual bool isDrawingOpen(const QString& id) const = 0;

    // A drag, resize, pinch or text edit on another hub (actions 3 to 10); a drag step of a
    // selection moves its shapes by offset.
    virtual void applyPosition(const QString& id, MoxelTypes::ShapeType type, const QPointF& position) = 0;
    virtual void applyPositionMultiple(const QStringList& ids, MoxelTypes::ShapeType type, const QPointF& offset) = 0;
    virtual void applyEndPosition(const QString& id, MoxelTypes::ShapeType type, const QPointF& position) = 0;
    virtual void applyEndPositionMultiple(const QStringList& ids, MoxelTypes::ShapeType type) = 0;
    virtual void applySize(const QString& id, MoxelTypes::ShapeType type, const QSizeF& size) = 0;
    virtual void applyTransformation(const QString& id, MoxelTypes::ShapeType type, float rotation, float scale) = 0;
    virtual void applyEndTransformation(const QString& id, MoxelTypes::ShapeType type, float rotation, float scale) = 0;
    virtual void applyText(const QString& id, MoxelTypes::ShapeType type, const QString& text) = 0;

    // Another hub holds or releases shapes, or deleted one (actions 11 to 15).
    virtual void applyLock(const QString& id) = 0;
    virtual void applyLockMultiple(const QStringList& ids) = 0;
    virtual void applyUnlock(const QString& id) = 0;
    virtual void applyUnlockMultiple(const QStringList& ids) = 0;
    // notify false: the other hub stores the deletion itself.
    virtual void applyDelete(const QUuid& id, bool notify) = 0;

    // A picture or an office document another hub announced (actions 16 and 17); url is an http
    // or https address. A target that shows no pictures drops them with a log line.
    virtual void addImage(const QString& id, const QUrl& url, const QPointF& position, const QSizeF& size,
                          const QString& externalId, qint64 creationTs)
    {
        Q_UNUSED(url) Q_UNUSED(position) Q_UNUSED(size) Q_UNUSED(externalId) Q_UNUSED(creationTs)
        LOG_WARN << "Announced picture" << id << "dropped: this board shows no pictures announced live";
    }
    virtual void addOfficeDocument(const QString& id, const QUrl& url, const QPointF& position, const QSizeF& size,
                                   const QString& externalId, qint64 creationTs)
    {
        Q_UNUSED(url) Q_UNUSED(position) Q_UNUSED(size) Q_UNUSED(externalId) Q_UNUSED(creationTs)
        LOG_WARN << "Announced document" << id << "dropped: this board shows no documents announced live";
    }
    // The cloud service's id of a shape another hub created (action 18).
    virtual void applyExternalId(const QString& id, const QString& externalId) = 0;

    // Items of the cloud service handed to the listener itself.
    // The shape model stored under id, or null; it stays the canvas's.
    virtual ShapeModel* getShapeModel(const QUuid& id) const = 0;
    // Adds a shape for model, which the canvas owns from then on.
    virtual void addShapeFromModel(ShapeModel* model, bool notify, bool visible) = 0;
    // A newer stored version of the shape under model's id: the target owns model from then on,
    // and replaces the shape with it or, when it is not newer, discards it.
    virtual void applyShapeModel(ShapeModel* model) = 0;
};
