#pragma once

#include "whiteboard/shapes/PictureDownloader.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMetaObject>
#include <QPointF>
#include <QPointer>
#include <QSizeF>
#include <QString>
#include <QUrl>
#include <QUuid>

#include <memory>

class IShape;
class ImageModel;
class OfficeDocumentModel;
class WhiteboardCanvas;

// Pictures and office documents on their way onto the canvas: the local user's (a frame shows at
// once while the file is read or downloaded, and counts as a user action until then), the stored
// ones board synchronisation hands over (from the picture cache or downloaded first), and those
// other hubs announce (downloaded, never reported for storage). Each picture still on its way is
// kept here by its id with its frame, model and download until it is on the board or given up.
class IncomingPictures
{
public:
    explicit IncomingPictures(WhiteboardCanvas& canvas);

    void setPictureDownloader(PictureDownloader* downloader) { m_pictureDownloader = downloader; }

    // The local user's picture or document, placed at position in the visible area.
    void addImage(const QUrl& target, const QPointF& position, bool centerAtPosition);
    void addOfficeDocument(const QUrl& target, const QPointF& position, bool centerAtPosition);
    // Another hub's picture or document, shown under its id at the given place and size.
    void addAnnouncedImage(const QString& id, const QUrl& url, const QPointF& position, const QSizeF& size,
                           const QString& externalId, qint64 creationTs);
    void addAnnouncedDocument(const QString& id, const QUrl& url, const QPointF& position, const QSizeF& size,
                              const QString& externalId, qint64 creationTs);
    // A stored picture board synchronisation built; its file from the cache or downloaded.
    void addImageByModelWithUrl(ImageModel* model, bool markPersisting, bool visible);
    void createOrUpdateImageModel(ImageModel* model, const QString& path, bool visible);

    bool isPicturePending(const IShape* shape) const;
    // Whether a stored or announced picture is still on its way under id, or under the stored
    // item externalId: a change of it waits until it has arrived.
    bool isPictureOnItsWay(const QUuid& id, const QByteArray& externalId) const;
    int pendingPictureCount() const { return m_pendingPictures.size(); }
    void cancelPicture(IShape* shape);
    // A stored picture still downloading under externalId is not added once it arrives.
    void cancelPictureDownload(const QByteArray& externalId);
    // Another hub's picture still on its way is never added: the one under id, or all of them.
    void cancelAnnouncedPicture(const QUuid& id);
    // The board is being left: every picture still on its way to it is given up (a stored one
    // with its loadImageFinished), also a file still being read, so that none lands on the next
    // board; the actions they held end.
    void leaveBoard();
    // The canvas goes: downloads stop, and the models taken over go with them.
    void dropPendingPictures();

private:
    // A picture on its way to the board: the frame shown meanwhile (local additions), the model,
    // its download, and whether it holds an action of the canvas.
    struct PendingPicture
    {
        QPointer<IShape> item;
        QPointer<ImageModel> model;
        QPointer<PictureDownload> download;
        QByteArray externalId;
        bool stored = false;
        // A stored picture shown once it arrives (one added during a load waits for its end).
        bool visible = true;
        // Another hub's picture: its model is the canvas's, and it holds no action.
        bool announced = false;
    };

    QPointF _placement(const QPointF& position, const QSizeF& size, bool center) const;
    void _addPictureFrame(const QString& localPath, const QUrl& remote, const QPointF& position, bool center);
    void _pictureFrameLoaded(const QUuid& id, const QPointF& position, bool center);
    // Takes the picture off the pending table, cuts its connections and ends its action.
    PendingPicture _endPendingPicture(const QUuid& id);
    void _storedPictureDownloaded(const QUuid& id, const QString& path);
    void _storedPictureFailed(const QUuid& id);
    void _announcedPictureDownloaded(const QUuid& id, const QString& path);
    // A new item for the picture in the file at path, with model's id, place and stored details;
    // null when the file holds no picture or no item could be made (the caller logs it). Added
    // without a request to store it.
    IShape* _addPictureFromFile(const ImageModel* model, const QString& path, bool visible);
    // The item of a document model (which it then owns); null, with a log line, when there is none
    // or it is not valid.
    IShape* _documentItem(OfficeDocumentModel* model);

    // A picture on the board reading its file again: the connection that waits for it, and the
    // one that ends its action should the picture go first.
    struct Reload
    {
        std::shared_ptr<QMetaObject::Connection> loaded;
        QMetaObject::Connection destroyed;
    };

    WhiteboardCanvas& m_canvas;
    QPointer<PictureDownloader> m_pictureDownloader;
    QHash<QUuid, PendingPicture> m_pendingPictures;
    QList<Reload> m_reloads;
};
