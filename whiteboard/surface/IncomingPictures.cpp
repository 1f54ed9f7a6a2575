#include "whiteboard/surface/IncomingPictures.h"

#include "whiteboard/ShapeFactory.h"
#include "whiteboard/WhiteboardCanvas.h"
#include "whiteboard/surface/CanvasLog.h"
#include "whiteboard/surface/LocalFile.h"
#include "whiteboard/items/IShape.h"
#include "whiteboard/shapes/ImageCache.h"
#include "whiteboard/shapes/ImageModel.h"
#include "whiteboard/shapes/OfficeDocumentModel.h"

#include <QFileInfo>

#include <algorithm>

#include <memory>
#include <utility>

namespace {

// The details another hub announced with its picture or document.
template <typename Model>
void setAnnounced(Model* model, const QString& id, const QUrl& url, const QPointF& position, const QSizeF& size,
                  const QString& externalId, qint64 creationTs)
{
    model->setId(id.toUtf8());
    model->setPosition(position);
    model->setSize(size);
    model->setExternalId(externalId.toUtf8());
    model->setCreationDate(double(creationTs));
    model->setModificationDate(creationTs);
    model->setUrl(url.toString(QUrl::FullyEncoded));
}

} // namespace

IncomingPictures::IncomingPictures(WhiteboardCanvas& canvas)
    : m_canvas(canvas)
{
}

QPointF IncomingPictures::_placement(const QPointF& position, const QSizeF& size, bool center) const
{
    const QPointF corner = center ? position - QPointF(size.width() / 2, size.height() / 2) : position;
    return corner + m_canvas.visibleAreaPos();
}

// ---- the local user's pictures and documents ----------------------------------------------------

void IncomingPictures::addImage(const QUrl& target, const QPointF& position, bool centerAtPosition)
{
    if (target.isEmpty()) {
        CANVAS_LOG_WARN("addImage") << "Target=" << target << " is not valid";
        return;
    }
    const QString local = localFileOf(target);
    if (!local.isEmpty()) {
        if (!QFileInfo(local).isFile()) {
            CANVAS_LOG_WARN("addImage") << "No picture file at" << local;
            return;
        }
        _addPictureFrame(local, QUrl(), position, centerAtPosition);
        return;
    }
    if (!m_pictureDownloader) {
        CANVAS_LOG_WARN("addImage") << "No downloader for" << target.toDisplayString();
        return;
    }
    _addPictureFrame(QString(), target, position, centerAtPosition);
}

// A 200 x 200 frame shows at once while the file is read (and first downloaded for a remote one);
// the shape is stored only once its picture has been read.
void IncomingPictures::_addPictureFrame(const QString& localPath, const QUrl& remote, const QPointF& position,
                                        bool center)
{
    auto* model = new ImageModel();
    IShape* item = ShapeFactory::getInstance().createItem(model, &m_canvas);
    if (!item) {
        delete model;
        return;
    }
    m_canvas.onActionStarted();
    const QSizeF frame(200, 200);
    model->setSize(frame);
    model->setPosition(_placement(position, frame, center));
    model->setCurrentState(MoxelTypes::Reading);
    const QUuid id = model->uuid();
    PendingPicture pending;
    pending.item = item;
    pending.model = model;
    m_pendingPictures.insert(id, pending);
    emit m_canvas.itemCompleted(item);
    // The frame removed from outside (its model goes with it) takes its action along.
    QObject::connect(model, &QObject::destroyed, &m_canvas, [this, id] {
        if (m_pendingPictures.contains(id))
            _endPendingPicture(id);
    });
    QObject::connect(model, &ImageModel::imageLoaded, &m_canvas,
                     [this, id, position, center] { _pictureFrameLoaded(id, position, center); });
    if (!localPath.isEmpty()) {
        model->load(localPath);
        return;
    }
    PictureDownload* download = m_pictureDownloader->download(remote, model);
    m_pendingPictures[id].download = download;
    QObject::connect(download, &PictureDownload::progress, item, [item](qint64 received, qint64 total) {
        if (total > 0)
            item->setDownloadingPercent(100.0 * double(received) / double(total));
    });
    QObject::connect(download, &PictureDownload::finished, &m_canvas, [this, id, remote](const QString& path) {
        const auto found = m_pendingPictures.constFind(id);
        if (found == m_pendingPictures.constEnd() || !found->model)
            return;
        // What other hubs and the service learn is the address, never the local file.
        found->model->load(path);
        found->model->setUrl(remote.toString(QUrl::FullyEncoded));
    });
    QObject::connect(download, &PictureDownload::failed, &m_canvas, [this, id](PictureDownload::Failure failure) {
        CANVAS_LOG_WARN("addImage") << "Error when retrieving image" << failure;
        const PendingPicture ended = _endPendingPicture(id);
        if (ended.item) {
            ended.item->setVisible(false);
            ended.item->deleteLater();
        }
    });
}

void IncomingPictures::_pictureFrameLoaded(const QUuid& id, const QPointF& position, bool center)
{
    if (!m_pendingPictures.contains(id))
        return;
    const PendingPicture pending = _endPendingPicture(id);
    IShape* item = pending.item;
    ImageModel* model = pending.model;
    if (!item || !model)
        return;
    // A file that is no picture, or one beyond the picture limits, decodes to nothing.
    if (model->picture().isEmpty()) {
        CANVAS_LOG_WARN("addImage") << "Created image is not valid";
        item->setVisible(false);
        item->deleteLater();
        return;
    }
    const QSizeF fitted = m_canvas.defaultMediaSize(model->size().width(), model->size().height());
    model->setSize(fitted);
    model->setPosition(_placement(position, fitted, center));
    model->setCurrentState(MoxelTypes::Drawed);
    // The frame was announced when it showed: the screen has given it its gesture frame.
    m_canvas._addShape(item, true, true);
}

void IncomingPictures::addOfficeDocument(const QUrl& target, const QPointF& position, bool centerAtPosition)
{
    if (target.isEmpty()) {
        CANVAS_LOG_WARN("addOfficeDocument") << "Target=" << target << " is not valid";
        return;
    }
    const QString local = localFileOf(target);
    if (local.isEmpty() || !QFileInfo(local).isFile())
        return;
    auto* model = new OfficeDocumentModel();
    model->setPath(local);
    const QSizeF fitted = m_canvas.defaultMediaSize(800, 600);
    model->setSize(fitted);
    model->setPosition(_placement(position, fitted, centerAtPosition));
    IShape* item = _documentItem(model);
    if (!item)
        return;
    model->setCurrentState(MoxelTypes::Drawed);
    m_canvas.addShape(item, true);
}

IShape* IncomingPictures::_documentItem(OfficeDocumentModel* model)
{
    IShape* item = ShapeFactory::getInstance().createItem(model, &m_canvas);
    if (!item) {
        CANVAS_LOG_WARN("addOfficeDocument") << "Create Office Document is not valid";
        delete model;
        return nullptr;
    }
    if (!item->isValid()) {
        CANVAS_LOG_WARN("addOfficeDocument") << "Create Office Document is not valid";
        item->setVisible(false);
        item->deleteLater();
        return nullptr;
    }
    return item;
}

// ---- the pending table --------------------------------------------------------------------------

IncomingPictures::PendingPicture IncomingPictures::_endPendingPicture(const QUuid& id)
{
    const PendingPicture pending = m_pendingPictures.take(id);
    if (pending.model)
        QObject::disconnect(pending.model, nullptr, &m_canvas, nullptr);
    if (pending.download) {
        QObject::disconnect(pending.download, nullptr, &m_canvas, nullptr);
        if (!pending.download->isAnswered())
            pending.download->cancel();
    }
    if (!pending.announced)
        m_canvas.onActionEnded();
    return pending;
}

void IncomingPictures::dropPendingPictures()
{
    // The canvas goes: downloads stop, and the stored pictures' models it took over go with it
    // (the frames of local ones are its children already).
    const QHash<QUuid, PendingPicture> pending = std::exchange(m_pendingPictures, {});
    for (const PendingPicture& picture : pending) {
        if (picture.download) {
            QObject::disconnect(picture.download, nullptr, &m_canvas, nullptr);
            if (!picture.download->isAnswered())
                picture.download->cancel();
        }
        if (picture.model) {
            QObject::disconnect(picture.model, nullptr, &m_canvas, nullptr);
            if (picture.stored || picture.announced)
                delete picture.model.data();
        }
    }
}

bool IncomingPictures::isPicturePending(const IShape* shape) const
{
    if (!shape)
        return false;
    // By the pointer alone: QML may hand in an item that is being destroyed, which can no longer
    // be asked its id. Few pictures are on their way at once.
    for (const PendingPicture& pending : m_pendingPictures) {
        if (pending.item == shape)
            return true;
    }
    return false;
}

bool IncomingPictures::isPictureOnItsWay(const QUuid& id, const QByteArray& externalId) const
{
    for (auto it = m_pendingPictures.cbegin(); it != m_pendingPictures.cend(); ++it) {
        if (!it->stored && !it->announced)
            continue;
        if (it.key() == id || (!externalId.isEmpty() && it->externalId == externalId))
            return true;
    }
    return false;
}

void IncomingPictures::cancelPicture(IShape* shape)
{
    if (!isPicturePending(shape))
        return;
    const PendingPicture pending = _endPendingPicture(QUuid(shape->id()));
    // Never reported as created, so no removal is reported either.
    shape->setVisible(false);
    shape->deleteLater();
    Q_UNUSED(pending)
}

// ---- stored pictures ------------------------------------------------------------------------------

void IncomingPictures::addImageByModelWithUrl(ImageModel* model, bool markPersisting, bool visible)
{
    if (!model)
        return;
    const QUrl url(model->url());
    if (ImageCache::instance().contains(url)) {
        model->setCurrentState(MoxelTypes::Reading);
        QObject::disconnect(model, &ImageModel::imageDeleted, nullptr, nullptr);
        createOrUpdateImageModel(model, ImageCache::instance().value(url), visible);
        return;
    }
    const QUuid id = model->uuid();
    // The board's stored record stands over another hub's announcement of the same picture: a
    // copy announced and still downloading gives way, as it may yet fail or be cancelled, and
    // with it the picture would be lost.
    if (m_pictureDownloader)
        cancelAnnouncedPicture(id);
    // The same stored picture on its way already (a board's load and the announcement of its
    // creation cross): it arrives, or fails, once and says so then, shown if either asked for it.
    // Said done now, a load would end before it arrives and never show it.
    if (const auto fetching = m_pendingPictures.find(id); fetching != m_pendingPictures.end() && fetching->stored) {
        fetching->visible = fetching->visible || visible;
        model->deleteLater();
        return;
    }
    if (!m_pictureDownloader || m_pendingPictures.contains(id)) {
        CANVAS_LOG_WARN("addImageByModelWithUrl") << "Picture" << model->id() << "not fetched";
        emit m_canvas.loadImageFinished(model->id());
        model->deleteLater();
        return;
    }
    if (markPersisting)
        model->setCurrentState(MoxelTypes::Persisting);
    m_canvas.onActionStarted();
    PendingPicture pending;
    pending.model = model;
    pending.externalId = model->externalId();
    pending.stored = true;
    pending.visible = visible;
    // The model's going cancels the download (its owner): the picture is never added.
    pending.download = m_pictureDownloader->download(url, model);
    m_pendingPictures.insert(id, pending);
    const QByteArray modelId = model->id();
    QObject::connect(model, &QObject::destroyed, &m_canvas, [this, id, modelId] {
        if (!m_pendingPictures.contains(id))
            return;
        _endPendingPicture(id);
        emit m_canvas.loadImageFinished(modelId);
        // Only a frame of this hub's own may be on the board under the id; it was never stored
        // by this download, so it goes without a word to the service.
        if (IShape* shown = m_canvas.getShape(id))
            m_canvas.deleteItem(shown, false);
    });
    QObject::connect(pending.download, &PictureDownload::finished, &m_canvas,
                     [this, id](const QString& path) { _storedPictureDownloaded(id, path); });
    QObject::connect(pending.download, &PictureDownload::failed, &m_canvas, [this, id](PictureDownload::Failure failure) {
        CANVAS_LOG_WARN("addImageByModelWithUrl") << "Error when retrieving image" << failure;
        _storedPictureFailed(id);
    });
}

void IncomingPictures::_storedPictureDownloaded(const QUuid& id, const QString& path)
{
    const PendingPicture pending = _endPendingPicture(id);
    if (!pending.model)
        return;
    // A change the service reported while the picture was on its way applies to it.
    m_canvas.applyPendingImageGeometry(pending.model, nullptr, nullptr);
    createOrUpdateImageModel(pending.model, path, pending.visible);
}

void IncomingPictures::_storedPictureFailed(const QUuid& id)
{
    const PendingPicture pending = _endPendingPicture(id);
    if (pending.model) {
        // A change held for it would otherwise fall on a later copy of the item.
        m_canvas.applyPendingImageGeometry(pending.model, nullptr, nullptr);
        emit m_canvas.loadImageFinished(pending.model->id());
        // The canvas took the model over and nothing shows it: it goes.
        pending.model->deleteLater();
    }
    // The item, when there is one (this hub's own frame), stays without its picture.
}

void IncomingPictures::cancelPictureDownload(const QByteArray& externalId)
{
    if (externalId.isEmpty())
        return;
    for (auto it = m_pendingPictures.cbegin(); it != m_pendingPictures.cend(); ++it) {
        if ((!it->stored && !it->announced) || it->externalId != externalId)
            continue;
        const QUuid id = it.key();
        if (it->announced) {
            cancelAnnouncedPicture(id);
            return;
        }
        const PendingPicture pending = _endPendingPicture(id);
        if (pending.model) {
            // A change held for it goes with it.
            m_canvas.applyPendingImageGeometry(pending.model, nullptr, nullptr);
            emit m_canvas.loadImageFinished(pending.model->id());
            pending.model->deleteLater();
        }
        return;
    }
}

void IncomingPictures::createOrUpdateImageModel(ImageModel* model, const QString& path, bool visible)
{
    if (!model)
        return;
    const QUuid id = model->uuid();
    const QByteArray modelId = model->id();
    IShape* item = m_canvas.getShape(id);
    auto* shown = item ? qobject_cast<ImageModel*>(item->model()) : nullptr;
    if (item && shown) {
        // A picture already on the board (shown while it was stored): it reads the file again
        // and keeps its size.
        m_canvas.onActionStarted();
        if (shown != model)
            model->deleteLater();
        const QSizeF size = shown->size();
        QPointer<IShape> guarded(item);
        auto connection = std::make_shared<QMetaObject::Connection>();
        *connection = QObject::connect(shown, &ImageModel::imageLoaded, &m_canvas,
                                       [this, connection, guarded, shown, size, visible, modelId] {
            QObject::disconnect(*connection);
            if (guarded && guarded->isRemoved()) {
                emit m_canvas.loadImageFinished(modelId);
                shown->setCurrentState(MoxelTypes::Drawed);
                m_canvas.deleteItem(guarded, false);
                m_canvas.onActionEnded();
                return;
            }
            if (guarded)
                guarded->setVisible(visible);
            shown->setSize(size);
            shown->setCurrentState(MoxelTypes::Drawed);
            emit m_canvas.loadImageFinished(modelId);
            if (guarded)
                guarded->update();
            m_canvas.onActionEnded();
        });
        // An item that goes before its picture is read ends the action all the same.
        const QMetaObject::Connection destroyed = QObject::connect(shown, &QObject::destroyed, &m_canvas,
                                                                   [this, connection] {
            if (*connection) {
                QObject::disconnect(*connection);
                m_canvas.onActionEnded();
            }
        });
        m_reloads.erase(std::remove_if(m_reloads.begin(), m_reloads.end(),
                                       [](const Reload& reload) { return !*reload.loaded; }),
                        m_reloads.end());
        m_reloads.append({ connection, destroyed });
        shown->load(path);
        return;
    }

    m_canvas.onActionStarted();
    if (!_addPictureFromFile(model, path, visible))
        CANVAS_LOG_WARN("createOrUpdateImageModel") << "Created image is not valid";
    emit m_canvas.loadImageFinished(modelId);
    m_canvas.onActionEnded();
    model->deleteLater();
}

IShape* IncomingPictures::_addPictureFromFile(const ImageModel* model, const QString& path, bool visible)
{
    auto* replacement = new ImageModel(path);
    replacement->setSize(model->size());
    replacement->setPosition(model->position());
    replacement->setRotation(model->rotation());
    replacement->setExternalId(model->externalId());
    // The address, not the local file, is what the shape's JSON carries.
    replacement->setUrl(model->url());
    replacement->setCreationDate(model->creationDate());
    replacement->setModificationDate(model->modificationDate());
    replacement->setId(model->id());
    IShape* added = ShapeFactory::getInstance().createItem(replacement, &m_canvas);
    if (!added) {
        delete replacement;
        return nullptr;
    }
    added->setVisible(visible);
    if (replacement->picture().isEmpty()) {
        added->setVisible(false);
        added->deleteLater();
        return nullptr;
    }
    replacement->setCurrentState(MoxelTypes::Drawed);
    m_canvas.addShape(added, false);
    return added;
}

// ---- other hubs' pictures and documents -----------------------------------------------------------

void IncomingPictures::addAnnouncedImage(const QString& id, const QUrl& url, const QPointF& position,
                                         const QSizeF& size, const QString& externalId, qint64 creationTs)
{
    const QUuid key(id);
    if (key.isNull()) {
        CANVAS_LOG_WARN("addImage") << "Announced picture without a valid id:" << id;
        return;
    }
    if (m_canvas.shapes().contains(key) || m_pendingPictures.contains(key)) {
        CANVAS_LOG_WARN("addImage") << "Image already exists" << url.toDisplayString();
        return;
    }
    if (!m_pictureDownloader) {
        CANVAS_LOG_WARN("addImage") << "No downloader for the announced picture" << id;
        return;
    }
    auto* model = new ImageModel();
    setAnnounced(model, id, url, position, size, externalId, creationTs);
    PendingPicture pending;
    pending.model = model;
    pending.externalId = model->externalId();
    pending.announced = true;
    // The downloader alone decides which addresses are fetched (https on the service's host).
    pending.download = m_pictureDownloader->download(url, model);
    m_pendingPictures.insert(key, pending);
    QObject::connect(pending.download, &PictureDownload::finished, &m_canvas,
                     [this, key](const QString& path) { _announcedPictureDownloaded(key, path); });
    QObject::connect(pending.download, &PictureDownload::failed, &m_canvas,
                     [this, key, id](PictureDownload::Failure failure) {
        CANVAS_LOG_WARN("addImage") << "Announced picture" << id << "not shown:" << failure;
        cancelAnnouncedPicture(key);
    });
}

void IncomingPictures::cancelAnnouncedPicture(const QUuid& id)
{
    const auto found = m_pendingPictures.constFind(id);
    if (found == m_pendingPictures.constEnd() || !found->announced)
        return;
    const PendingPicture pending = _endPendingPicture(id);
    delete pending.model.data();
}

void IncomingPictures::leaveBoard()
{
    const QList<QUuid> ids = m_pendingPictures.keys();
    for (const QUuid& id : ids) {
        const auto found = m_pendingPictures.constFind(id);
        if (found == m_pendingPictures.constEnd())
            continue;
        if (found->announced) {
            cancelAnnouncedPicture(id);
            continue;
        }
        const PendingPicture pending = _endPendingPicture(id);
        // The local user's frame was never reported: it goes without a word.
        if (pending.item) {
            pending.item->setVisible(false);
            pending.item->deleteLater();
        } else if (pending.model) {
            emit m_canvas.loadImageFinished(pending.model->id());
            pending.model->deleteLater();
        }
    }
    // Pictures of the board left that read their file again: their items go with the board.
    const QList<Reload> reloads = std::exchange(m_reloads, {});
    for (const Reload& reload : reloads) {
        QObject::disconnect(reload.destroyed);
        if (*reload.loaded) {
            QObject::disconnect(*reload.loaded);
            m_canvas.onActionEnded();
        }
    }
}

void IncomingPictures::_announcedPictureDownloaded(const QUuid& id, const QString& path)
{
    const PendingPicture pending = _endPendingPicture(id);
    std::unique_ptr<ImageModel> model(pending.model.data());
    if (!model)
        return;
    // The board may have got the picture meanwhile, from its stored items.
    if (m_canvas.shapes().contains(id)) {
        CANVAS_LOG_WARN("addImage") << "Image already exists" << model->url();
        return;
    }
    // A change the service reported while the picture was on its way applies to it.
    bool applied = false;
    bool deleted = false;
    m_canvas.applyPendingImageGeometry(model.get(), &applied, &deleted);
    if (deleted)
        return;
    if (!_addPictureFromFile(model.get(), path, true))
        CANVAS_LOG_WARN("addImage") << "Created image is not valid";
}

void IncomingPictures::addAnnouncedDocument(const QString& id, const QUrl& url, const QPointF& position,
                                            const QSizeF& size, const QString& externalId, qint64 creationTs)
{
    const QUuid key(id);
    if (key.isNull()) {
        CANVAS_LOG_WARN("addOfficeDocument") << "Announced document without a valid id:" << id;
        return;
    }
    if (m_canvas.shapes().contains(key) || m_pendingPictures.contains(key)) {
        CANVAS_LOG_WARN("addOfficeDocument") << "Document already exists" << url.toDisplayString();
        return;
    }
    if (url.isEmpty())
        return;
    // Nothing is fetched here: the document viewer shows the address, and only the service's pages.
    auto* model = new OfficeDocumentModel();
    setAnnounced(model, id, url, position, size, externalId, creationTs);
    if (IShape* item = _documentItem(model))
        m_canvas.addShape(item, false);
}
