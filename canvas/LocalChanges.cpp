#include "canvas/LocalChanges.h"

#include "app/Logging.h"
#include "canvas/BoardPersistence.h"
#include "canvas/BoardSharedModel.h"
#include "canvas/OpenBoard.h"
#include "canvas/UndoRedoLock.h"
#include "canvas/WriteRetryQueue.h"
#include "canvas/WhiteboardTarget.h"
#include "canvas/WritesInFlight.h"
#include "canvas/models/CanvasItem.h"
#include "canvas/models/CanvasModel.h"
#include "canvas/persistence/PersistenceAPI.h"
#include "canvas/persistence/SharedModel.h"
#include "canvas/realtime/BoardRoom.h"
#include "whiteboard/WhiteboardCanvas.h"
#include "whiteboard/items/IShape.h"
#include "whiteboard/realtime/MoxelAPIRealTimeListener.h"
#include "whiteboard/shapes/ImageModel.h"
#include "whiteboard/shapes/MoxelTypes.h"
#include "whiteboard/shapes/OfficeDocumentModel.h"
#include "whiteboard/shapes/ShapeModel.h"

#include <QUrl>

#include <algorithm>

namespace {

bool isMedia(int type)
{
    return type == MoxelTypes::Image || type == MoxelTypes::OfficeDocument;
}

} // namespace

using Retry = WriteRetryQueue::Retry;

LocalChanges::LocalChanges(const OpenBoard& board, const WhiteboardTarget& target, const BoardSharedModel& sharedModel,
                           const BoardPersistence& persistence, const BoardRoom& room, WriteRetryQueue& retries,
                           WritesInFlight& inFlight, UndoRedoLock& lock)
    : m_board(board)
    , m_target(target)
    , m_shared(sharedModel)
    , m_store(persistence)
    , m_room(room)
    , m_retries(retries)
    , m_inFlight(inFlight)
    , m_lock(lock)
{
}

// ---- the whiteboard's reports -----------------------------------------------------------------

void LocalChanges::created(ShapeModel* model, bool notify)
{
    if (!model)
        return;
    SharedModel* sharedModel = m_shared.sharedModel();
    auto* item = new CanvasItem(model);
    if (sharedModel->contains(item->uuid())) {
        delete item;
        return;
    }
    if (notify && isMedia(model->type()))
        m_lock.startUploadHold(model);
    sharedModel->addItem(item, notify);
    if (notify) {
        m_creates.insert(item->id(), _written(item));
        m_inFlight.sent();
    }
}

void LocalChanges::changed(const QUuid& id, ShapeModel* model, bool notify)
{
    if (model && m_shared.sharedModel()->contains(id))
        _apply(model, notify);
}

void LocalChanges::resized(const QUuid& id, ShapeModel* model, bool notify)
{
    if (!model)
        return;
    if (!m_shared.sharedModel()->contains(id)) {
        created(model, notify);
        return;
    }
    _apply(model, notify);
}

// A shape the board holds already: the user's change is written to the service, one applied for
// the service or another hub only replaces the board's copy.
void LocalChanges::_apply(ShapeModel* model, bool notify)
{
    auto* item = new CanvasItem(model);
    if (notify)
        _update(item);
    else
        m_shared.sharedModel()->updateItem(item, false);
}

void LocalChanges::removed(const QUuid& id, bool notify)
{
    SharedModel* sharedModel = m_shared.sharedModel();
    if (!sharedModel->contains(id))
        return;
    const QByteArray externalId = sharedModel->model()->item(id)->externalId();
    const bool sent = sharedModel->removeItem(id, notify);
    // Only a removal the user made waits for the id: one applied for the service or another hub
    // has nothing to send, nor one of a shape whose board is gone.
    if (!sent && notify && !m_boardGone.contains(id.toString()))
        m_pendingDeletions.insert(id.toString(), m_board.openBoard());
    if (sent && notify && !externalId.isEmpty()) {
        m_deletions.insert(externalId, m_board.openBoard());
        m_inFlight.sent();
    }
    if (notify) {
        m_records.erased(id, m_board.openBoard(), sent ? externalId : QByteArray());
        _forgetCreation(id, m_board.openBoard());
    }
}

void LocalChanges::_forgetCreation(const QUuid& id, const BoardKey& board)
{
    const QByteArray key = id.toString().toUtf8();
    if (!m_retries.contains(key) || m_retries.value(key).kind != Retry::Create)
        return;
    if (m_retries.value(key).inFlight) {
        m_pendingDeletions.insert(id.toString(), board);
        return;
    }
    LOG_INFO << "Shape" << id << "was erased: its creation is not tried again";
    m_retries.forget(key);
}

void LocalChanges::removedMany(const QList<QUuid>& ids, bool notify)
{
    if (!notify) {
        m_shared.sharedModel()->removeItems(ids, false);
        return;
    }
    _removeMany(ids);
}

void LocalChanges::transformedMany(const QList<QUuid>& ids, const QList<ShapeModel*>& models, bool notify)
{
    SharedModel* sharedModel = m_shared.sharedModel();
    QList<CanvasItem*> items;
    for (int i = 0; i < ids.size() && i < models.size(); ++i) {
        if (models.at(i) && sharedModel->contains(ids.at(i)))
            items.append(new CanvasItem(models.at(i)));
    }
    if (!notify) {
        sharedModel->updateItems(items, false);
        return;
    }
    _updateMany(items);
}

// ---- the writes -------------------------------------------------------------------------------

LocalChanges::Written LocalChanges::_written(CanvasItem* item) const
{
    Written written;
    written.board = m_board.openBoard();
    written.id = item->uuid();
    if (item->model())
        item->model()->toJson(written.shape);
    return written;
}

void LocalChanges::_update(CanvasItem* item)
{
    SharedModel* sharedModel = m_shared.sharedModel();
    const bool known = sharedModel->contains(item->uuid());
    const bool hasExternalId = !item->externalId().isEmpty();
    if (!sharedModel->updateItem(item, true)) {
        // The state the user made: another hub's drag under way may show the shape elsewhere
        // when its record is known. A shape whose board is gone will have none.
        if (!m_boardGone.contains(QString::fromUtf8(item->id())))
            m_pendingUpdates.insert(QString::fromUtf8(item->id()), _written(item));
        return;
    }
    if (known && hasExternalId)
        _updateSent(item->externalId(), _written(item));
}

void LocalChanges::_updateMany(const QList<CanvasItem*>& items)
{
    BulkWrite bulk;
    bulk.board = m_board.openBoard();
    for (CanvasItem* item : items) {
        if (!item->externalId().isEmpty() && !bulk.ids.contains(item->uuid())) {
            bulk.ids.append(item->uuid());
            bulk.shapes.append(_written(item).shape);
            bulk.externalIds.append(QString::fromUtf8(item->externalId()));
        }
    }
    const QList<QUuid> heldBack = m_shared.sharedModel()->updateItems(items, true);
    for (const QUuid& id : heldBack) {
        if (m_boardGone.contains(id.toString()))
            continue;
        const auto made = std::find_if(items.cbegin(), items.cend(), [&id](CanvasItem* item) { return item->uuid() == id; });
        m_pendingUpdates.insert(id.toString(), made != items.cend() ? _written(*made) : Written { bulk.board, id, QJsonObject() });
    }
    if (!bulk.ids.isEmpty()) {
        m_bulkUpdates.append(bulk);
        m_inFlight.sent();
    }
}

void LocalChanges::_removeMany(const QList<QUuid>& ids)
{
    SharedModel* sharedModel = m_shared.sharedModel();
    BulkWrite bulk;
    bulk.board = m_board.openBoard();
    for (const QUuid& id : ids) {
        if (!sharedModel->contains(id) || bulk.ids.contains(id))
            continue;
        const QByteArray externalId = sharedModel->model()->item(id)->externalId();
        if (!externalId.isEmpty()) {
            bulk.ids.append(id);
            bulk.externalIds.append(QString::fromUtf8(externalId));
        }
    }
    const QList<QUuid> heldBack = sharedModel->removeItems(ids, true);
    for (const QUuid& id : heldBack)
        if (!m_boardGone.contains(id.toString()))
            m_pendingDeletions.insert(id.toString(), bulk.board);
    for (const QUuid& id : ids) {
        const int sent = bulk.ids.indexOf(id);
        m_records.erased(id, bulk.board, sent >= 0 ? bulk.externalIds.at(sent).toUtf8() : QByteArray());
        _forgetCreation(id, bulk.board);
    }
    if (!bulk.externalIds.isEmpty()) {
        m_bulkDeletions.append(bulk);
        m_inFlight.sent();
    }
}

void LocalChanges::keepWaitingShapes()
{
    const BoardKey board = m_board.openBoard();
    SharedModel* sharedModel = m_shared.sharedModel();
    if (!sharedModel || board.first.isEmpty())
        return;
    CanvasModel* model = sharedModel->model();
    // A change's state is kept when it is made; only one kept without it takes the present state.
    for (auto it = m_pendingUpdates.begin(); it != m_pendingUpdates.end(); ++it) {
        if (it.value().board == board && it.value().shape.isEmpty() && model->item(it.value().id)
            && model->item(it.value().id)->model())
            model->item(it.value().id)->model()->toJson(it.value().shape);
    }
    m_retries.keepShapes(board, *model);
}

void LocalChanges::_updateFromKept(const Written& kept, const QByteArray& externalId)
{
    PersistenceAPI* persistence = m_store.persistence();
    const std::unique_ptr<ShapeModel> model = WriteRetryQueue::keptShape(kept.shape, externalId);
    if (!model || !persistence) {
        LOG_CRITICAL << "The change of" << kept.id << "is lost: its shape is no longer known";
        emit writeFailed(kept.id.toString());
        return;
    }
    WriteRetryQueue::sendKept(*persistence, Retry::Update, model.get(), kept.board);
    _updateSent(externalId, kept);
}

void LocalChanges::_updateSent(const QByteArray& externalId, const Written& written)
{
    m_updates.insert(externalId, written);
    if (m_updateCounts.value(externalId) > 0 && !m_overlapping.contains(externalId))
        m_overlapping.insert(externalId, 0);
    ++m_updateCounts[externalId];
    m_inFlight.sent();
}

LocalChanges::Written LocalChanges::_updateAnswered(const QByteArray& externalId, qint64 lastModificationTs)
{
    Written written = m_updates.value(externalId);
    const auto overlapping = m_overlapping.find(externalId);
    written.overlapped = overlapping != m_overlapping.end();
    if (written.overlapped)
        overlapping.value() = std::max(overlapping.value(), lastModificationTs);
    auto count = m_updateCounts.find(externalId);
    if (count == m_updateCounts.end() || --count.value() <= 0) {
        m_updates.remove(externalId);
        m_deletedWhileUpdated.remove(externalId);
        if (count != m_updateCounts.end())
            m_updateCounts.erase(count);
        if (written.overlapped)
            emit overlappingWritesAnswered(externalId, m_overlapping.take(externalId));
    }
    return written;
}

void LocalChanges::_sendDeletion(const BoardKey& board, const QByteArray& externalId)
{
    m_store.persistence()->deleteItem(board.first, board.second, externalId);
    m_deletions.insert(externalId, board);
    m_inFlight.sent();
}

bool LocalChanges::sendWaitingFor(const QString& id, const QByteArray& externalId, IShape* shape)
{
    if (m_pendingDeletions.contains(id)) {
        LOG_WARN << "CanvasManager::onPersistenceItemCreated" << "delete on persistence by previous deletions" << id;
        const BoardKey board = m_pendingDeletions.take(id);
        m_pendingUpdates.remove(id);
        m_records.erased(QUuid(id), board, externalId);
        if (m_store.persistence())
            _sendDeletion(board, externalId);
        return true;
    }
    // The board was left and shown again before the service stored the shape: the board read
    // does not hold it, and the change kept when it was left goes; the shape is shown as created.
    if (!shape && m_pendingUpdates.contains(id) && !m_pendingUpdates.value(id).shape.isEmpty()) {
        _updateFromKept(m_pendingUpdates.take(id), externalId);
        return false;
    }
    if (m_pendingUpdates.contains(id)) {
        const Written kept = m_pendingUpdates.take(id);
        if (shape && shape->model()) {
            LOG_WARN << "CanvasManager::onPersistenceItemCreated" << "Update on persistence by previous updates" << id;
            shape->setExternalId(externalId);
            shape->model()->setExternalId(externalId);
            if (kept.shape.isEmpty())
                _update(new CanvasItem(shape->model()));
            else
                _updateFromKept(kept, externalId);
        }
        return true;
    }
    return false;
}

bool LocalChanges::sendWaitingOn(const QUuid& shape, const BoardKey& board, const QByteArray& externalId)
{
    const QString id = shape.toString();
    if (shape.isNull() || externalId.isEmpty())
        return false;
    if (m_pendingDeletions.contains(id) && m_pendingDeletions.value(id) == board) {
        m_pendingDeletions.remove(id);
        m_pendingUpdates.remove(id);
        m_records.erased(shape, board, externalId);
        LOG_INFO << "Deleting" << id << "on board" << board.second << "now that the service has stored it";
        if (m_store.persistence())
            _sendDeletion(board, externalId);
        return true;
    }
    // A creation of it waiting to be tried again (its board left): the service holds it now, and
    // the state kept for it goes to that record instead.
    const QByteArray key = id.toUtf8();
    if (m_retries.contains(key)) {
        const WriteRetryQueue::Retry retry = m_retries.value(key);
        if (retry.kind == WriteRetryQueue::Retry::Create && !retry.inFlight && retry.board == board) {
            m_retries.forget(key);
            LOG_INFO << "Creation of" << id << "not tried again: the service holds it as" << externalId;
            if (!retry.shape.isEmpty())
                _updateFromKept({ board, shape, retry.shape }, externalId);
            return true;
        }
    }
    const auto pending = m_pendingUpdates.constFind(id);
    if (pending == m_pendingUpdates.cend() || pending.value().board != board)
        return false;
    LOG_INFO << "Sending the change of" << id << "on board" << board.second << "now that the service has stored it";
    _updateFromKept(m_pendingUpdates.take(id), externalId);
    return true;
}

void LocalChanges::secondRecord(IShape* shape, const QByteArray& externalId, qlonglong creationTs)
{
    ShapeModel* model = shape ? shape->model() : nullptr;
    if (!model || externalId.isEmpty() || externalId == model->externalId())
        return;
    const BoardKey board = m_board.openBoard();
    if (!model->externalId().isEmpty())
        recordHeard(model->uuid(), board, model->externalId(), qint64(model->creationDate()));
    recordHeard(model->uuid(), board, externalId, creationTs);
}

void LocalChanges::recordHeard(const QUuid& shape, const BoardKey& board, const QByteArray& externalId, qlonglong creationTs)
{
    _settle(shape, m_records.heard(shape, board, externalId, creationTs));
}

void LocalChanges::recordAnnounced(const QUuid& shape, const BoardKey& board, const QByteArray& externalId, qlonglong creationTs)
{
    _settle(shape, m_records.announced(shape, board, externalId, creationTs));
}

void LocalChanges::recordStored(const QUuid& shape, const BoardKey& board, const QByteArray& externalId, qlonglong creationTs)
{
    _settle(shape, m_records.stored(shape, board, externalId, creationTs));
}

bool LocalChanges::settledAway(const QUuid& shape, const BoardKey& board, const QByteArray& externalId) const
{
    return m_records.settledAway(shape, board, externalId);
}

void LocalChanges::_settle(const QUuid& shape, const ShapeRecords::Settled& settled)
{
    if (!settled.settled)
        return;
    const ShapeRecords::Record& kept = settled.kept;
    for (const ShapeRecords::Record& other : settled.toDelete) {
        LOG_WARN << "Shape" << shape << "is stored twice, as" << kept.externalId << "and" << other.externalId
                 << "; deleting the later record";
        if (m_store.persistence())
            _sendDeletion(other.board, other.externalId);
    }
    // The shape on the open board goes on under the record kept, with its present state.
    WhiteboardCanvas* whiteboard = m_target.whiteboard();
    IShape* item = whiteboard && kept.board == m_board.openBoard() ? whiteboard->getShape(shape) : nullptr;
    ShapeModel* model = item ? item->model() : nullptr;
    if (!model || model->externalId() == kept.externalId || model->externalId().isEmpty())
        return;
    item->setExternalId(kept.externalId);
    model->setExternalId(kept.externalId);
    model->setCreationDate(double(kept.creationTs));
    if (MoxelAPIRealTimeListener* listener = m_room.listener())
        listener->sendExternalId(model->id(), kept.externalId);
    SharedModel* sharedModel = m_shared.sharedModel();
    if (sharedModel && sharedModel->contains(shape))
        _update(new CanvasItem(model));
}

bool LocalChanges::deleteErased(const QUuid& shape, const BoardKey& board, const QByteArray& externalId)
{
    if (!m_records.erasedAgain(shape, board, externalId))
        return false;
    // A deletion that waited for this record is done by this one.
    const QString id = shape.toString();
    if (m_pendingDeletions.contains(id) && m_pendingDeletions.value(id) == board) {
        m_pendingDeletions.remove(id);
        m_pendingUpdates.remove(id);
    }
    LOG_WARN << "Shape" << shape << "was erased, and is stored again as" << externalId << "; deleting it";
    if (m_store.persistence())
        _sendDeletion(board, externalId);
    return true;
}

void LocalChanges::dropErased(const BoardKey& board, CanvasItemsMap& items)
{
    for (auto it = items.begin(); it != items.end();) {
        if (it.value() && deleteErased(it.key(), board, it.value()->externalId())) {
            delete it.value()->model();
            it = items.erase(it);
        } else {
            ++it;
        }
    }
}

void LocalChanges::recordsGone(const QStringList& externalIds)
{
    // The deletion wins over a move made meanwhile: the item has nothing left to store.
    for (const QString& text : externalIds) {
        const QByteArray externalId = text.toUtf8();
        if (m_updateCounts.contains(externalId))
            m_deletedWhileUpdated.insert(externalId);
        const QByteArray key = m_retries.keyForExternalId(externalId);
        if (!key.isEmpty()) {
            LOG_INFO << "Change" << key << "dropped: item" << externalId << "was deleted";
            m_retries.forget(key);
        }
    }
    // The shapes whose every record this hub knew to stand is gone (erased by another hub, or
    // undone): a creation of one still to be tried again would bring it back.
    for (const ShapeRecords::Key& erased : m_records.gone(externalIds))
        _forgetCreation(erased.first, erased.second);
}

// ---- uploads ----------------------------------------------------------------------------------

void LocalChanges::uploadProgress(const QByteArray& id, double percent)
{
    WhiteboardCanvas* whiteboard = m_target.whiteboard();
    if (ShapeModel* model = whiteboard ? whiteboard->getShapeModel(QUuid(id)) : nullptr)
        model->setUploadingPercent(percent);
}

void LocalChanges::pictureUploaded(const QByteArray& id, const QString& url)
{
    WhiteboardCanvas* whiteboard = m_target.whiteboard();
    if (auto* model = qobject_cast<ImageModel*>(whiteboard ? whiteboard->getShapeModel(QUuid(id)) : nullptr))
        model->setUrl(url);
}

void LocalChanges::documentUploaded(const QByteArray& id, const QString& url)
{
    WhiteboardCanvas* whiteboard = m_target.whiteboard();
    if (auto* model = qobject_cast<OfficeDocumentModel*>(whiteboard ? whiteboard->getShapeModel(QUuid(id)) : nullptr))
        model->setUrl(url);
}

void LocalChanges::cancelUpload(const QByteArray& id)
{
    if (PersistenceAPI* persistence = m_store.persistence())
        persistence->cancelUpload(id);
    if (WhiteboardCanvas* whiteboard = m_target.whiteboard()) {
        if (IShape* shape = whiteboard->getShape(QUuid(id))) {
            shape->setCurrentState(MoxelTypes::Drawing);
            whiteboard->deleteItem(shape, false);
        }
    }
    m_pendingDeletions.remove(QString::fromUtf8(id));
    m_pendingUpdates.remove(QString::fromUtf8(id));
    m_creates.remove(id);
    m_lock.endUploadHold(id);
}

void LocalChanges::uploadFailed(const QByteArray& id)
{
    _answered(QByteArray(), false);
    LOG_WARN << "Picture" << id << "could not be uploaded";
    cancelUpload(id);
}

// ---- the persistence's answers ----------------------------------------------------------------

void LocalChanges::_answered(const QByteArray& retryKey, bool succeeded)
{
    m_inFlight.answered();
    m_retries.answered(retryKey, succeeded);
}

void LocalChanges::itemCreated(const QByteArray& id, const QByteArray& externalId, qlonglong creationTs)
{
    // The board the creation was sent to: that of its write, or of its retry.
    const BoardKey createdOn = m_creates.contains(id) ? m_creates.value(id).board
        : m_retries.contains(id)                     ? m_retries.value(id).board
                                                      : m_board.openBoard();
    recordStored(QUuid(id), createdOn, externalId, creationTs);
    _answered(id, true);
    m_creates.remove(id);
    const QString idString = QString::fromUtf8(id);
    // Removed here before the service had stored it: the deletion goes now, to its own board.
    if (m_pendingDeletions.contains(idString)) {
        const BoardKey board = m_pendingDeletions.take(idString);
        m_pendingUpdates.remove(idString);
        m_records.erased(QUuid(id), board, externalId);
        // A picture or document erased while it was being stored: its upload is over.
        m_lock.endUploadHold(id);
        if (m_store.persistence() && !externalId.isEmpty()) {
            LOG_INFO << "Deleting" << id << "now that the service has stored it";
            _sendDeletion(board, externalId);
        }
        return;
    }
    WhiteboardCanvas* whiteboard = m_target.whiteboard();
    // Changed here before the service had stored it, on a board since left (or emptied for a
    // switch): the kept state goes.
    if (m_pendingUpdates.contains(idString)
        && (m_pendingUpdates.value(idString).board != m_board.openBoard() || !whiteboard || !whiteboard->getShapeModel(QUuid(id)))) {
        _updateFromKept(m_pendingUpdates.take(idString), externalId);
        return;
    }
    ShapeModel* model = whiteboard ? whiteboard->getShapeModel(QUuid(id)) : nullptr;
    if (!model) {
        // Erased once the service had named its record (and deleted under it): nothing to show.
        m_lock.endUploadHold(id);
        return;
    }
    // The shape has its id already (its first creation was stored after its deadline), or the
    // record kept of the two is the other one: this answer named a second record, settled above.
    if ((!model->externalId().isEmpty() && model->externalId() != externalId) || settledAway(QUuid(id), createdOn, externalId))
        return;
    model->setExternalId(externalId);
    model->setCreationDate(double(creationTs));
    model->setModificationDate(creationTs);
    model->setCurrentState(MoxelTypes::Drawed);
    if (IShape* shape = whiteboard->getShape(QUuid(id)))
        shape->setExternalId(externalId);
    if (isMedia(model->type())) {
        if (MoxelAPIRealTimeListener* listener = m_room.listener()) {
            QString url;
            if (auto* picture = qobject_cast<ImageModel*>(model))
                url = picture->url();
            else if (auto* document = qobject_cast<OfficeDocumentModel*>(model))
                url = document->url();
            listener->sendContentAdded(QUuid(id).toString().toUtf8(), QUrl(url), model->position(), model->size(),
                                       externalId, creationTs);
        }
        m_lock.endUploadHold(id);
    }
    if (MoxelAPIRealTimeListener* listener = m_room.listener())
        listener->sendExternalId(model->id(), model->externalId());
    // Changed here before the service had stored it: the present state goes now, once.
    SharedModel* sharedModel = m_shared.sharedModel();
    if (m_pendingUpdates.remove(idString) && sharedModel && sharedModel->contains(QUuid(id))) {
        LOG_INFO << "Sending the change of" << id << "now that the service has stored it";
        _update(new CanvasItem(model));
    }
    emit changeStored();
}

void LocalChanges::deletedElsewhere(const QUuid& shape)
{
    const QString id = shape.toString();
    const BoardKey board = m_board.openBoard();
    const auto update = m_pendingUpdates.constFind(id);
    if (update != m_pendingUpdates.cend() && update.value().board == board)
        m_pendingUpdates.erase(update);
    const auto deletion = m_pendingDeletions.constFind(id);
    if (deletion != m_pendingDeletions.cend() && deletion.value() == board)
        m_pendingDeletions.erase(deletion);
    // A shape of this hub's whose creation is still on its way, or waits to be tried again: that
    // hub deletes the record it knows of it, or the first one announced, but not one stored after
    // that. So the creation is not tried again, and one on its way has its record deleted here
    // when it comes (or, should it fail, the record it may still make once it is announced). A
    // picture or document being stored is only hidden meanwhile, and goes with its record.
    const QByteArray key = id.toUtf8();
    WhiteboardCanvas* whiteboard = m_target.whiteboard();
    if (m_creates.contains(key) && m_creates.value(key).board == board && !(whiteboard && whiteboard->getShape(shape))) {
        LOG_INFO << "Shape" << id << "was erased by another hub while it was being stored";
        m_pendingDeletions.insert(id, board);
    }
    _forgetCreation(shape, board);
}

void LocalChanges::creationGivenUp(const QUuid& shape)
{
    const QString id = shape.toString();
    if (m_pendingUpdates.remove(id) > 0)
        LOG_WARN << "The change of" << id << "is lost with its creation";
    if (m_pendingDeletions.contains(id))
        m_records.erased(shape, m_pendingDeletions.take(id), QByteArray());
}

void LocalChanges::createFailed(const QByteArray& id)
{
    _answered(QByteArray(), false);
    const Written written = m_creates.take(id);
    WhiteboardCanvas* whiteboard = m_target.whiteboard();
    ShapeModel* model = whiteboard ? whiteboard->getShapeModel(QUuid(id)) : nullptr;
    if (model) {
        model->setCurrentState(MoxelTypes::Drawed);
        if (isMedia(model->type())) {
            m_lock.endUploadHold(id);
            LOG_WARN << "Document" << id << "could not be stored";
            emit writeFailed(QString::fromUtf8(id));
            return;
        }
    } else {
        m_lock.endUploadHold(id);
    }
    const QString idString = QString::fromUtf8(id);
    if (m_pendingDeletions.contains(idString)) {
        // Erased meanwhile: it is not created again, but the failed creation may have been stored
        // all the same, and the record that then comes (announced, or read with a board) goes.
        m_records.erased(QUuid(id), m_pendingDeletions.take(idString), QByteArray());
        m_pendingUpdates.remove(idString);
        return;
    }
    // The failed creation may have been stored all the same (its answer came too late).
    m_records.createdAgain(QUuid(id));
    // It goes again to the board it was sent to, which may have been left since.
    const BoardKey board = written.id.isNull() ? m_board.openBoard() : written.board;
    // Unless the service is known to hold it already (an earlier attempt stored late, heard
    // meanwhile): created again, it would come back after another hub erased that record. What
    // changed since goes to that record.
    if (const QByteArray standing = m_records.standing(QUuid(id), board); !standing.isEmpty()) {
        LOG_INFO << "Creation of" << id << "not sent again: the service holds it as" << standing;
        // A retry's kept state carries the changes made since the creation; the first attempt's
        // changes wait as pending updates.
        if (m_retries.contains(id)) {
            const WriteRetryQueue::Retry retry = m_retries.value(id);
            m_retries.forget(id);
            if (!sendWaitingOn(QUuid(id), board, standing) && !retry.shape.isEmpty())
                _updateFromKept({ retry.board, retry.id, retry.shape }, standing);
        } else {
            sendWaitingOn(QUuid(id), board, standing);
        }
        return;
    }
    SharedModel* sharedModel = m_shared.sharedModel();
    if (board == m_board.openBoard() && sharedModel && sharedModel->contains(QUuid(id)))
        m_retries.queue(Retry::Create, QUuid(id), QByteArray(), board);
    else if (m_retries.contains(id))
        m_retries.queue(Retry::Create, QUuid(id), QByteArray(), m_retries.value(id).board);
    else if (!written.shape.isEmpty())
        m_retries.queue(Retry::Create, written.id, QByteArray(), written.board, written.shape);
}

void LocalChanges::itemUpdated(const QByteArray& id, qlonglong lastModificationTs)
{
    Written written;
    if (id.isEmpty()) {
        if (!m_bulkUpdates.isEmpty())
            m_bulkUpdates.removeFirst();
        _answered(QByteArray(), true);
    } else {
        _answered(m_retries.keyForExternalId(id), true);
        written = _updateAnswered(id, lastModificationTs);
    }
    emit changeStored();
    WhiteboardCanvas* whiteboard = m_target.whiteboard();
    if (!whiteboard || id.isEmpty())
        return;
    if (IShape* shape = whiteboard->findShapeByExternalId(id)) {
        ShapeModel* model = shape->model();
        // The shape shows this version, unless another hub's change came in while it was on its
        // way (its announcement, with this version, then puts the stored state back), or another
        // update of it was on its way too (the service may have stored the two in either order:
        // the announcements say which state each version is).
        if (model && !written.overlapped && (written.shape.isEmpty() || !WriteRetryQueue::changedSince(*model, written.shape)))
            model->setModificationDate(lastModificationTs);
    }
}

void LocalChanges::updateFailed(const QByteArray& id)
{
    _answered(QByteArray(), false);
    if (id.isEmpty()) {
        if (m_bulkUpdates.isEmpty())
            return;
        const BulkWrite bulk = m_bulkUpdates.takeFirst();
        for (int i = 0; i < bulk.ids.size(); ++i) {
            const QJsonObject shape = bulk.shapes.value(i);
            const QByteArray externalId = bulk.externalIds.value(i).toUtf8();
            m_retries.queue(Retry::Update, bulk.ids.at(i), externalId, bulk.board, shape);
        }
        return;
    }
    const bool deleted = m_deletedWhileUpdated.contains(id);
    const Written written = _updateAnswered(id);
    if (deleted) {
        LOG_INFO << "Update of item" << id << "failed; the item was deleted meanwhile";
        return;
    }
    const QByteArray key = m_retries.keyForExternalId(id);
    if (!key.isEmpty()) {
        m_retries.queue(Retry::Update, m_retries.value(key).id, id, m_retries.value(key).board, written.shape);
        return;
    }
    if (!written.id.isNull()) {
        m_retries.queue(Retry::Update, written.id, id, written.board, written.shape);
        return;
    }
    WhiteboardCanvas* whiteboard = m_target.whiteboard();
    IShape* shape = whiteboard ? whiteboard->findShapeByExternalId(id) : nullptr;
    if (!shape) {
        LOG_WARN << "Update of item" << id << "failed; the item is no longer on the board";
        return;
    }
    m_retries.queue(Retry::Update, QUuid(shape->id()), id, m_board.openBoard());
}

void LocalChanges::creationBoardGone(const QByteArray& id)
{
    _answered(id, true);
    m_creates.remove(id);
    if (m_retries.contains(id))
        m_retries.forget(id);
    const QString idString = QString::fromUtf8(id);
    m_pendingUpdates.remove(idString);
    m_pendingDeletions.remove(idString);
    m_lock.endUploadHold(id);
    // A workspace's shapes, bounded all the same.
    if (m_boardGone.size() >= maxBoardGone)
        m_boardGone.clear();
    m_boardGone.insert(idString);
}

void LocalChanges::itemGone(const QByteArray& id)
{
    // The write is settled, a retry included: there is nothing left to change.
    const QByteArray retry = m_retries.keyForExternalId(id);
    _answered(retry, true);
    _updateAnswered(id);
    if (!retry.isEmpty())
        m_retries.forget(retry);
    // Its deletion's announcement takes the shape too; this one may have been missed.
    if (WhiteboardCanvas* whiteboard = m_target.whiteboard())
        whiteboard->deleteItemById(id);
}

void LocalChanges::itemDeleted(const QByteArray& id)
{
    if (id.isEmpty()) {
        if (!m_bulkDeletions.isEmpty())
            m_bulkDeletions.removeFirst();
        _answered(QByteArray(), true);
    } else {
        _answered(WriteRetryQueue::deletionKey(id), true);
        m_deletions.remove(id);
        recordsGone({ QString::fromUtf8(id) });
    }
    emit changeStored();
}

void LocalChanges::deleteFailed(const QByteArray& id)
{
    _answered(QByteArray(), false);
    if (id.isEmpty()) {
        if (m_bulkDeletions.isEmpty())
            return;
        const BulkWrite bulk = m_bulkDeletions.takeFirst();
        for (const QString& externalId : bulk.externalIds)
            m_retries.queue(Retry::Delete, QUuid(), externalId.toUtf8(), bulk.board);
        return;
    }
    const QByteArray key = WriteRetryQueue::deletionKey(id);
    const BoardKey board = m_retries.contains(key) ? m_retries.value(key).board : m_deletions.value(id, m_board.openBoard());
    m_deletions.remove(id);
    m_retries.queue(Retry::Delete, QUuid(), id, board);
}
