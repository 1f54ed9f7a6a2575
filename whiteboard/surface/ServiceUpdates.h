#pragma once

#include <QByteArray>
#include <QHash>
#include <QJsonDocument>
#include <QMap>
#include <QPointF>
#include <QSet>
#include <QSizeF>
#include <QString>

class IShape;
class ShapeModel;
class WhiteboardCanvas;

// The cloud service's changes to the board's stored items, on the canvas: updates and deletions
// queued while the board loads and applied after, another stored version replacing its shape
// (never one the local user holds, nor with the version it shows already; a picture is moved in
// place), and the geometry an update brings for a picture still on its way, kept until the
// picture has loaded.
class ServiceUpdates
{
public:
    explicit ServiceUpdates(WhiteboardCanvas& canvas);

    void addPendingUpdate(const QString& externalId, const QJsonDocument& item);
    void addPendingDeletion(const QString& externalId);
    void applyPendingUpdates();
    void applyPendingDeletions();
    int pendingUpdateCount() const { return m_pendingUpdates.size(); }
    int pendingDeletionCount() const { return m_pendingDeletions.size(); }
    // The stored item under externalId in another version, as model (owned from here on).
    void updateItem(const QString& externalId, ShapeModel* model);
    // A newer stored version of the shape under model's id (owned from here on).
    void applyShapeModel(ShapeModel* model);
    void applyPendingImageGeometry(ShapeModel* pictureModel, bool* applied, bool* deleted);
    bool hasPendingImageGeometry(const QString& externalId) const { return m_pendingImageGeometry.contains(externalId); }

private:
    // Replaces shape by a new item for model (which it then owns), keeping the external id.
    void _replaceWithModel(IShape* shape, ShapeModel* model, const QByteArray& externalId);

    struct PictureGeometry
    {
        QPointF position;
        QSizeF size;
        double rotation = 0;
    };

    WhiteboardCanvas& m_canvas;
    QMap<QString, QJsonDocument> m_pendingUpdates;
    QSet<QString> m_pendingDeletions;
    QHash<QString, PictureGeometry> m_pendingImageGeometry;
};
