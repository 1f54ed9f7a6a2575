#pragma once

#include "whiteboard/surface/HeldUpdates.h"

#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QPointF>
#include <QSizeF>
#include <QString>

class IShape;
class ShapeModel;
class WhiteboardCanvas;

// The cloud service's changes to the board's stored items, on the canvas: another stored version
// replacing its shape (never with the version it shows already; a picture is moved in place), and
// the geometry an update brings for a picture still on its way, kept until the picture has loaded.
// A shape the local user holds (selected, in the selection group, or open in its editor) keeps
// still under the hand: the newest update that comes meanwhile waits, and is applied once the hold
// ends, unless the user changed the shape since it came (that change is then written after it, and
// stands). Whatever waits, waits in the one queue of the board's held updates kept here (held()),
// also what the canvas manager holds before it reaches this part: what comes while the board loads,
// and updates of records this hub is still writing.
class ServiceUpdates
{
public:
    explicit ServiceUpdates(WhiteboardCanvas& canvas);

    // The stored item under externalId in another version, as model (owned from here on).
    void updateItem(const QString& externalId, ShapeModel* model);
    // A newer stored version of the shape under model's id (owned from here on).
    void applyShapeModel(ShapeModel* model);
    void applyPendingImageGeometry(ShapeModel* pictureModel, bool* applied, bool* deleted);
    bool hasPendingImageGeometry(const QString& externalId) const
    {
        return m_held.holds(externalId, HeldUpdates::Reason::Download);
    }
    // Whether the local user holds shape: selected, in the selection group, or in its editor.
    static bool isHeldHere(const IShape* shape);
    // The local user no longer holds shape: the update that waited for it, if any, is applied.
    void holdEnded(IShape* shape);
    bool waitsForHoldOf(const IShape* shape) const;
    // The board's shapes went: everything held for them goes, whoever held it and why.
    void dropHeldUpdates() { m_held.dropAll(); }
    HeldUpdates& held() { return m_held; }

private:
    // Replaces shape by a new item for model (which it then owns), keeping the external id; false
    // when no item could be made (the shape is gone all the same, the caller logs it).
    bool _replaceWithModel(IShape* shape, ShapeModel* model, const QByteArray& externalId);

    void _hold(const QString& externalId, IShape* shape, ShapeModel* model);
    // The shape's stored keys, the service's times aside: what a change here would alter.
    static QJsonObject _stateOf(IShape* shape);

    // Held for a picture on its way: the geometry an update brings.
    void _holdGeometry(const QString& externalId, const ShapeModel& model);

    WhiteboardCanvas& m_canvas;
    HeldUpdates m_held;
};
