#pragma once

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
// stands). What comes while the board loads reaches this part only once the load has ended: the
// canvas manager holds it until then.
class ServiceUpdates
{
public:
    explicit ServiceUpdates(WhiteboardCanvas& canvas);

    // The stored item under externalId in another version, as model (owned from here on).
    void updateItem(const QString& externalId, ShapeModel* model);
    // A newer stored version of the shape under model's id (owned from here on).
    void applyShapeModel(ShapeModel* model);
    void applyPendingImageGeometry(ShapeModel* pictureModel, bool* applied, bool* deleted);
    bool hasPendingImageGeometry(const QString& externalId) const { return m_pendingImageGeometry.contains(externalId); }
    // Whether the local user holds shape: selected, in the selection group, or in its editor.
    static bool isHeldHere(const IShape* shape);
    // The local user no longer holds shape: the update that waited for it, if any, is applied.
    void holdEnded(IShape* shape);
    bool waitsForHoldOf(const IShape* shape) const;
    // The board's shapes went: the waiting updates go with them, and the geometry held for pictures
    // on their way.
    void dropHeldUpdates();

private:
    // Replaces shape by a new item for model (which it then owns), keeping the external id; false
    // when no item could be made (the shape is gone all the same, the caller logs it).
    bool _replaceWithModel(IShape* shape, ShapeModel* model, const QByteArray& externalId);

    struct PictureGeometry
    {
        QPointF position;
        QSizeF size;
        double rotation = 0;
    };

    // An update that waits for the local user's hold of its shape to end, with the shape as it
    // stood when the update came.
    struct HeldUpdate
    {
        ShapeModel* model = nullptr;
        QJsonObject shapeThen;
    };

    void _hold(const QString& externalId, IShape* shape, ShapeModel* model);
    // The shape's stored keys, the service's times aside: what a change here would alter.
    static QJsonObject _stateOf(IShape* shape);

    WhiteboardCanvas& m_canvas;
    QHash<QString, HeldUpdate> m_heldUpdates;
    QHash<QString, PictureGeometry> m_pendingImageGeometry;
};
