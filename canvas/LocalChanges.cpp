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

#include <QDateTime>
#include <QUrl>

#include <algorithm>

namespace {

bool isMedia(int type)
{
    return type == MoxelTypes::Image || type == MoxelTypes::OfficeDocument;
}

} // namespace

using Write = ServiceWrite;

LocalChanges::LocalChanges(const OpenBoard& board, const WhiteboardTarget& target, const BoardSharedModel& sharedModel,
                           const BoardPersistence& persistence, const BoardRoom& room, WriteRetryQueue& retries,
                           WritesInFlight& inFlight, UndoRedoLock& lock, const MediaUploads& uploads)
    : m_board(board)
    , m_target(target)
    , m_shared(sharedModel)
    , m_store(persistence)
    , m_room(room)
    , m_retries(retries)
    , m_inFlight(inFlight)
    , m_lock(lock)
    , m_uploads(uploads)
    , m_updates(inFlight, retries)
    , m_settling(board, target, room, *this)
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
    sharedModel->addItem(item, false);
    if (!notify)
        return;
    PersistenceAPI* persistence = m_store.persistence();
    if (!persistence) {
        LOG_WARN << "No persistence to store" << item->uuid() << "with";
        return;
    }
    _sent(Write::single(Write::Create, m_board.openBoard(), item->uuid(), QByteArray(), _stateOf(item)),
          persistence->createItem(item));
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
    sharedModel->removeItem(id, false);
    // Only a removal the user made is written: one applied for the service or another hub has
    // nothing to send, nor one of a shape whose board is gone.
    if (!notify)
        return;
    const BoardKey board = m_board.openBoard();
    if (externalId.isEmpty()) {
        if (!m_boardGone.contains(id))
            _wait(Write::Delete, id, board);
    } else {
        const QList<Write::Shape> records = _erasing(id, board, externalId);
        _sendDeletion(board, records, records.size() > 1);
    }
    m_settling.records().erased(id, board, externalId);
    _forgetCreation(id, board);
}

QList<ServiceWrite::Shape> LocalChanges::_erasing(const QUuid& id, const BoardKey& board, const QByteArray& externalId)
{
    QList<Write::Shape> records { { id, externalId, QJsonObject(), false } };
    // A later record of the shape still stored (its settling waits for an undo to end) goes with
    // the erasure, in the same step: the next load would show it otherwise.
    for (const ShapeRecords::Record& later : m_settling.records().takeDeferredOf(id, board))
        if (later.externalId != externalId)
            records.append({ id, later.externalId, QJsonObject(), false });
    return records;
}

void LocalChanges::_forgetCreation(const QUuid& id, const BoardKey& board)
{
    const QByteArray key = id.toString().toUtf8();
    if (const Write* queued = m_retries.find(key); queued && queued->kind == Write::Create) {
        LOG_INFO << "Shape" << id << "was erased: its creation is not tried again";
        m_retries.forget(key);
        return;
    }
    // A retry on its way: the record it makes goes when it comes.
    if (const Write* creating = m_inFlight.creationOf(id); creating && creating->retried)
        _wait(Write::Delete, id, board);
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

QJsonObject LocalChanges::_stateOf(const CanvasItem* item)
{
    QJsonObject state;
    if (item && item->model())
        item->model()->toJson(state);
    return state;
}

void LocalChanges::_wait(Write::Kind kind, const QUuid& id, const BoardKey& board, const QJsonObject& state)
{
    const auto found = m_waiting.constFind(id);
    // An erasure waiting for the record is not undone by a change reported after it.
    if (kind == Write::Update && found != m_waiting.cend() && found->kind == Write::Delete && found->board == board)
        return;
    m_waiting.insert(id, Write::single(kind, board, id, QByteArray(), state));
}

const ServiceWrite* LocalChanges::_waiting(const QUuid& id, Write::Kind kind, const BoardKey& board) const
{
    const auto found = m_waiting.constFind(id);
    if (found == m_waiting.cend() || found->kind != kind || found->board != board)
        return nullptr;
    return &found.value();
}

int LocalChanges::pendingUpdateCount() const
{
    return int(std::count_if(m_waiting.cbegin(), m_waiting.cend(), [](const Write& write) { return write.kind == Write::Update; }));
}

int LocalChanges::pendingDeletionCount() const
{
    return int(std::count_if(m_waiting.cbegin(), m_waiting.cend(), [](const Write& write) { return write.kind == Write::Delete; }));
}

void LocalChanges::_sent(Write write, quint64 request)
{
    if (request == 0) {
        LOG_WARN << "A write of" << write.shapes.size() << "shapes on board" << write.board.second << "was not sent";
        return;
    }
    write.request = request;
    ++write.attempts;
    if (write.kind == Write::Update)
        m_updates.sent(write);
    m_inFlight.sent(write);
}

void LocalChanges::_sendUpdate(const Write& update, CanvasItem* item)
{
    PersistenceAPI* persistence = m_store.persistence();
    if (!m_updates.waitBehind(update) && persistence)
        _sent(update, persistence->updateItem(item));
}

void LocalChanges::_sendNextUpdate(const QByteArray& externalId)
{
    if (const std::optional<Write> next = m_updates.next(externalId))
        _updateFromKept(next->shapes.first().id, next->board, next->shapes.first().state, externalId);
}

void LocalChanges::_update(CanvasItem* item)
{
    SharedModel* sharedModel = m_shared.sharedModel();
    sharedModel->updateItem(item, false);
    if (ShapeModel* model = item->model())
        model->setModificationDate(QDateTime::currentMSecsSinceEpoch());
    if (item->externalId().isEmpty()) {
        // The state the user made: another hub's drag under way may show the shape elsewhere
        // when its record is known. A shape whose board is gone will have none.
        if (!m_boardGone.contains(item->uuid()))
            _wait(Write::Update, item->uuid(), m_board.openBoard(), _stateOf(item));
        return;
    }
    _sendUpdate(Write::single(Write::Update, m_board.openBoard(), item->uuid(), item->externalId(), _stateOf(item)), item);
}

void LocalChanges::_updateMany(const QList<CanvasItem*>& items)
{
    Write write;
    write.kind = Write::Update;
    write.board = m_board.openBoard();
    QList<CanvasItem*> toSend;
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    m_shared.sharedModel()->updateItems(items, false);
    for (CanvasItem* item : items) {
        if (write.carries(item->uuid()))
            continue;
        if (ShapeModel* model = item->model())
            model->setModificationDate(now);
        if (item->externalId().isEmpty()) {
            if (!m_boardGone.contains(item->uuid()))
                _wait(Write::Update, item->uuid(), write.board, _stateOf(item));
            continue;
        }
        const Write::Shape shape { item->uuid(), item->externalId(), _stateOf(item), false };
        if (m_updates.waitBehind(Write::single(Write::Update, write.board, shape.id, shape.externalId, shape.state)))
            continue;
        write.shapes.append(shape);
        toSend.append(item);
    }
    if (write.shapes.isEmpty())
        return;
    if (PersistenceAPI* persistence = m_store.persistence())
        _sent(write, persistence->updateItems(toSend));
}

void LocalChanges::_removeMany(const QList<QUuid>& ids)
{
    SharedModel* sharedModel = m_shared.sharedModel();
    const BoardKey board = m_board.openBoard();
    QList<Write::Shape> records;
    QList<QUuid> erased;
    for (const QUuid& id : ids) {
        if (!sharedModel->contains(id) || erased.contains(id))
            continue;
        erased.append(id);
        const QByteArray externalId = sharedModel->model()->item(id)->externalId();
        if (externalId.isEmpty()) {
            if (!m_boardGone.contains(id))
                _wait(Write::Delete, id, board);
        } else {
            records.append(_erasing(id, board, externalId));
        }
        m_settling.records().erased(id, board, externalId);
    }
    sharedModel->removeItems(ids, false);
    for (const QUuid& id : qAsConst(erased))
        _forgetCreation(id, board);
    if (!records.isEmpty())
        _sendDeletion(board, records, true);
}

void LocalChanges::keepWaitingShapes()
{
    const BoardKey board = m_board.openBoard();
    SharedModel* sharedModel = m_shared.sharedModel();
    if (!sharedModel || board.first.isEmpty())
        return;
    CanvasModel* model = sharedModel->model();
    // A change's state is kept when it is made; only one kept without it takes the present state.
    for (Write& write : m_waiting) {
        if (write.kind != Write::Update || write.board != board)
            continue;
        Write::Shape& shape = write.shapes.first();
        if (shape.state.isEmpty() && model->item(shape.id) && model->item(shape.id)->model())
            model->item(shape.id)->model()->toJson(shape.state);
    }
    m_retries.keepShapes(board, *model);
}

void LocalChanges::_updateFromKept(const QUuid& id, const BoardKey& board, const QJsonObject& kept, const QByteArray& externalId)
{
    PersistenceAPI* persistence = m_store.persistence();
    // A picture's or document's state kept while it was still uploading has no address: the
    // record has the one its upload gave, which it keeps.
    const QJsonObject state = m_uploads.withAddress(id, kept);
    const std::unique_ptr<ShapeModel> model = WriteRetryQueue::keptShape(state, externalId);
    if (!model || !persistence) {
        LOG_CRITICAL << "The change of" << id << "is lost: its shape is no longer known";
        emit writeFailed(id.toString());
        return;
    }
    const Write update = Write::single(Write::Update, board, id, externalId, state);
    if (!m_updates.waitBehind(update))
        _sent(update, WriteRetryQueue::sendKept(*persistence, Write::Update, model.get(), board));
}

bool LocalChanges::_updateAnswered(const QByteArray& externalId, qint64 version)
{
    const RecordUpdates::Answer answer = m_updates.answered(externalId, version);
    if (answer.met)
        emit overlappingWritesAnswered(externalId, answer.newest);
    return answer.alone;
}

void LocalChanges::updateGivenUp(const QByteArray& externalId)
{
    if (qint64 newest = 0; m_updates.givenUp(externalId, &newest))
        emit overlappingWritesAnswered(externalId, newest);
}

void LocalChanges::_sendDeletion(const BoardKey& board, const QList<Write::Shape>& records, bool batch)
{
    PersistenceAPI* persistence = m_store.persistence();
    if (!persistence || records.isEmpty())
        return;
    Write write;
    write.kind = Write::Delete;
    write.board = board;
    write.shapes = records;
    if (!batch && records.size() == 1) {
        _sent(write, persistence->deleteItem(board.first, board.second, records.first().externalId));
        return;
    }
    _sent(write, persistence->deleteItems(board.first, QString::fromUtf8(board.second), write.externalIds()));
}

bool LocalChanges::sendWaitingFor(const QUuid& id, const QByteArray& externalId, IShape* shape)
{
    const auto waiting = m_waiting.constFind(id);
    if (waiting == m_waiting.cend())
        return false;
    const Write write = waiting.value();
    if (write.kind == Write::Delete) {
        LOG_WARN << "Shape" << id << "was erased before its record" << externalId << "was known: deleting it";
        m_waiting.erase(waiting);
        m_settling.records().erased(id, write.board, externalId);
        _sendDeletion(write.board, { { id, externalId, QJsonObject(), false } }, false);
        return true;
    }
    const QJsonObject kept = write.shapes.first().state;
    // The board was left and shown again before the service stored the shape: the board read
    // does not hold it, and the change kept when it was left goes; the shape is shown as created.
    if (!shape && !kept.isEmpty()) {
        m_waiting.erase(waiting);
        _updateFromKept(id, write.board, kept, externalId);
        return false;
    }
    m_waiting.erase(waiting);
    if (shape && shape->model()) {
        LOG_INFO << "Shape" << id << "was changed before its record" << externalId << "was known: sending the change";
        shape->setExternalId(externalId);
        shape->model()->setExternalId(externalId);
        if (kept.isEmpty())
            _update(new CanvasItem(shape->model()));
        else
            _updateFromKept(id, write.board, kept, externalId);
    }
    return true;
}

bool LocalChanges::sendWaitingOn(const QUuid& shape, const BoardKey& board, const QByteArray& externalId)
{
    if (shape.isNull() || externalId.isEmpty())
        return false;
    if (_waiting(shape, Write::Delete, board)) {
        m_waiting.remove(shape);
        m_settling.records().erased(shape, board, externalId);
        LOG_INFO << "Deleting" << shape << "on board" << board.second << "now that the service has stored it";
        _sendDeletion(board, { { shape, externalId, QJsonObject(), false } }, false);
        return true;
    }
    // A creation of it waiting to be tried again (its board left): the service holds it now, and
    // the state kept for it goes to that record instead.
    const QByteArray key = shape.toString().toUtf8();
    if (const Write* queued = m_retries.find(key); queued && queued->kind == Write::Create && queued->board == board) {
        const QJsonObject kept = queued->shapes.first().state;
        m_retries.forget(key);
        LOG_INFO << "Creation of" << shape << "not tried again: the service holds it as" << externalId;
        if (!kept.isEmpty())
            _updateFromKept(shape, board, kept, externalId);
        return true;
    }
    const Write* waiting = _waiting(shape, Write::Update, board);
    if (!waiting)
        return false;
    LOG_INFO << "Sending the change of" << shape << "on board" << board.second << "now that the service has stored it";
    const QJsonObject kept = waiting->shapes.first().state;
    m_waiting.remove(shape);
    _updateFromKept(shape, board, kept, externalId);
    return true;
}

// ---- the records of each shape ----------------------------------------------------------------

void LocalChanges::deleteLaterRecord(const BoardKey& board, const QUuid& shape, const QByteArray& externalId)
{
    _sendDeletion(board, { { shape, externalId, QJsonObject(), false } }, false);
}

void LocalChanges::rewriteToKeptRecord(ShapeModel* model)
{
    SharedModel* sharedModel = m_shared.sharedModel();
    if (model && sharedModel && sharedModel->contains(model->uuid()))
        _update(new CanvasItem(model));
}

bool LocalChanges::deleteErased(const QUuid& shape, const BoardKey& board, const QByteArray& externalId)
{
    if (!m_settling.records().erasedAgain(shape, board, externalId))
        return false;
    // A deletion that waited for this record is done by this one.
    if (_waiting(shape, Write::Delete, board))
        m_waiting.remove(shape);
    LOG_WARN << "Shape" << shape << "was erased, and is stored again as" << externalId << "; deleting it";
    _sendDeletion(board, { { shape, externalId, QJsonObject(), false } }, false);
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
    m_inFlight.recordsGone(externalIds);
    for (const QString& text : externalIds) {
        const QByteArray key = m_retries.keyForExternalId(text.toUtf8());
        if (!key.isEmpty()) {
            LOG_INFO << "Change" << key << "dropped: item" << text << "was deleted";
            m_retries.forget(key);
        }
        m_updates.forget(text.toUtf8());
    }
    // The shapes whose every record this hub knew to stand is gone (erased by another hub, or
    // undone): a creation of one still to be tried again would bring it back.
    for (const ShapeRecords::Key& erased : m_settling.records().gone(externalIds))
        _forgetCreation(erased.first, erased.second);
}

void LocalChanges::deletedElsewhere(const QUuid& shape)
{
    const BoardKey board = m_board.openBoard();
    if (const auto waiting = m_waiting.constFind(shape); waiting != m_waiting.cend() && waiting->board == board)
        m_waiting.erase(waiting);
    // A shape of this hub's whose creation is still on its way, or waits to be tried again: that
    // hub deletes the record it knows of it, or the first one announced, but not one stored after
    // that. So the creation is not tried again, and one on its way has its record deleted here
    // when it comes (or, should it fail, the record it may still make once it is announced). A
    // picture or document being stored is only hidden meanwhile, and goes with its record.
    WhiteboardCanvas* whiteboard = m_target.whiteboard();
    if (const Write* creating = m_inFlight.creationOf(shape);
        creating && creating->board == board && !(whiteboard && whiteboard->getShape(shape))) {
        LOG_INFO << "Shape" << shape << "was erased by another hub while it was being stored";
        _wait(Write::Delete, shape, board);
    }
    _forgetCreation(shape, board);
}

void LocalChanges::creationGivenUp(const QUuid& shape)
{
    const auto waiting = m_waiting.constFind(shape);
    if (waiting == m_waiting.cend())
        return;
    if (waiting->kind == Write::Update)
        LOG_WARN << "The change of" << shape << "is lost with its creation";
    else
        m_settling.records().erased(shape, waiting->board, QByteArray());
    m_waiting.erase(waiting);
}

// ---- uploads ----------------------------------------------------------------------------------

void LocalChanges::cancelUpload(const QByteArray& id)
{
    const QUuid shape(id);
    if (PersistenceAPI* persistence = m_store.persistence())
        persistence->cancelUpload(id);
    if (WhiteboardCanvas* whiteboard = m_target.whiteboard()) {
        if (IShape* item = whiteboard->getShape(shape)) {
            item->setCurrentState(MoxelTypes::Drawing);
            whiteboard->deleteItem(item, false);
        }
    }
    m_waiting.remove(shape);
    // Nothing more is reported of a cancelled upload: its creation is over.
    if (const Write* creating = m_inFlight.creationOf(shape))
        m_inFlight.take(creating->request);
    m_lock.endUploadHold(id);
}

void LocalChanges::uploadFailed(quint64 request, const QByteArray& id)
{
    const bool ours = m_inFlight.take(request).has_value();
    LOG_WARN << "Picture" << id << "could not be uploaded";
    cancelUpload(id);
    if (ours)
        m_retries.answered(false);
}

// ---- the persistence's answers ----------------------------------------------------------------

void LocalChanges::itemCreated(quint64 request, const QByteArray& externalId, qlonglong creationTs)
{
    const std::optional<Write> write = m_inFlight.take(request);
    if (!write || write->kind != Write::Create) {
        LOG_WARN << "Creation answer" << request << "of item" << externalId << "belongs to no write of this hub's";
        return;
    }
    m_retries.answered(true);
    _created(*write, externalId, creationTs);
}

void LocalChanges::_created(const Write& write, const QByteArray& externalId, qlonglong creationTs, const QJsonObject& stored)
{
    const QUuid id = write.shapes.first().id;
    const QByteArray idText = id.toString().toUtf8();
    const BoardKey createdOn = write.board;
    m_settling.stored(id, createdOn, externalId, creationTs);
    // Removed here before the service had stored it: the deletion goes now, to its own board.
    if (const auto waiting = m_waiting.constFind(id); waiting != m_waiting.cend() && waiting->kind == Write::Delete) {
        const BoardKey board = waiting->board;
        m_waiting.erase(waiting);
        m_settling.records().erased(id, board, externalId);
        // A picture or document erased while it was being stored: its upload is over.
        m_lock.endUploadHold(idText);
        if (!externalId.isEmpty()) {
            LOG_INFO << "Deleting" << id << "now that the service has stored it";
            _sendDeletion(board, { { id, externalId, QJsonObject(), false } }, false);
        }
        return;
    }
    WhiteboardCanvas* whiteboard = m_target.whiteboard();
    // Changed here before the service had stored it, on a board since left (or emptied for a
    // switch): the kept state goes.
    if (const auto waiting = m_waiting.constFind(id); waiting != m_waiting.cend()
        && (waiting->board != m_board.openBoard() || !whiteboard || !whiteboard->getShapeModel(id))) {
        const Write change = waiting.value();
        m_waiting.erase(waiting);
        _updateFromKept(id, change.board, change.shapes.first().state, externalId);
        return;
    }
    ShapeModel* model = whiteboard && createdOn == m_board.openBoard() ? whiteboard->getShapeModel(id) : nullptr;
    if (!model) {
        // Erased once the service had named its record (and deleted under it), or on a board left
        // meanwhile: nothing to show. A retry found stored by its look-up holds its first
        // attempt's state: the one kept since goes to it.
        m_lock.endUploadHold(idText);
        const QJsonObject kept = write.shapes.first().state;
        if (!stored.isEmpty() && !kept.isEmpty() && createdOn != m_board.openBoard() && WriteRetryQueue::differ(kept, stored)
            && !m_settling.records().settledAway(id, createdOn, externalId))
            _updateFromKept(id, createdOn, kept, externalId);
        return;
    }
    // The shape has its id already (its first creation was stored after its deadline), or the
    // record kept of the two is the other one: this answer named a second record, settled above.
    if ((!model->externalId().isEmpty() && model->externalId() != externalId) || m_settling.records().settledAway(id, createdOn, externalId))
        return;
    model->setExternalId(externalId);
    model->setCreationDate(double(creationTs));
    model->setModificationDate(creationTs);
    // Stored, it is drawn; one the person holds again meanwhile (or another hub, live) stays held.
    if (const int state = model->currentState(); state != MoxelTypes::Selected && state != MoxelTypes::Grouped && state != MoxelTypes::Locked)
        model->setCurrentState(MoxelTypes::Drawed);
    if (IShape* shape = whiteboard->getShape(id))
        shape->setExternalId(externalId);
    if (isMedia(model->type())) {
        if (MoxelAPIRealTimeListener* listener = m_room.listener()) {
            QString url;
            if (auto* picture = qobject_cast<ImageModel*>(model))
                url = picture->url();
            else if (auto* document = qobject_cast<OfficeDocumentModel*>(model))
                url = document->url();
            listener->sendContentAdded(idText, QUrl(url), model->position(), model->size(), externalId, creationTs);
        }
        m_lock.endUploadHold(idText);
    }
    if (MoxelAPIRealTimeListener* listener = m_room.listener())
        listener->sendExternalId(model->id(), model->externalId());
    // Changed here before the service had stored it: the state the person let it go in goes now,
    // once (not the present one: it may be held again, half-way through a drag whose end is
    // written when it comes). So does a change made here since the attempt a look-up found stored
    // (the look-up carries the state that attempt sent). A record found changed otherwise holds
    // another hub's change, made since: it is shown, never written over.
    SharedModel* sharedModel = m_shared.sharedModel();
    const QJsonObject kept = m_waiting.contains(id) ? m_waiting.value(id).shapes.first().state : QJsonObject();
    const QJsonObject attempt = write.shapes.first().state;
    const bool changedMeanwhile = m_waiting.remove(id) > 0 || (!stored.isEmpty() && WriteRetryQueue::changedSince(*model, attempt));
    if (changedMeanwhile && sharedModel && sharedModel->contains(id)) {
        LOG_INFO << "Sending the change of" << id << "now that the service has stored it";
        if (kept.isEmpty())
            _update(new CanvasItem(model));
        else
            _updateFromKept(id, createdOn, kept, externalId);
    } else if (!stored.isEmpty() && WriteRetryQueue::changedSince(*model, stored)) {
        LOG_INFO << "The record" << externalId << "of" << id << "was changed by another hub since it was stored: shown";
        const qint64 version = qint64(stored.value(QStringLiteral("modificationDate")).toDouble());
        whiteboard->updateItemWithInfo(QString::fromUtf8(externalId), QJsonDocument(stored), version);
    }
    emit changeStored();
}

void LocalChanges::createFailed(quint64 request)
{
    std::optional<Write> write = m_inFlight.take(request);
    if (!write || write->kind != Write::Create) {
        LOG_WARN << "Creation error" << request << "belongs to no write of this hub's";
        return;
    }
    const QUuid id = write->shapes.first().id;
    const QByteArray idText = id.toString().toUtf8();
    WhiteboardCanvas* whiteboard = m_target.whiteboard();
    ShapeModel* model = whiteboard && write->board == m_board.openBoard() ? whiteboard->getShapeModel(id) : nullptr;
    if (model) {
        model->setCurrentState(MoxelTypes::Drawed);
        if (isMedia(model->type())) {
            m_lock.endUploadHold(idText);
            LOG_WARN << "Document" << id << "could not be stored";
            emit writeFailed(QString::fromUtf8(idText));
            m_retries.answered(false);
            return;
        }
    } else {
        m_lock.endUploadHold(idText);
    }
    _creationUnanswered(*write);
    // Last: the change stays unsaved while it waits to be tried again.
    m_retries.answered(false);
}

void LocalChanges::_creationUnanswered(Write write)
{
    const QUuid id = write.shapes.first().id;
    const BoardKey board = write.board;
    if (const auto waiting = m_waiting.constFind(id); waiting != m_waiting.cend() && waiting->kind == Write::Delete) {
        // Erased meanwhile: it is not created again, but the failed creation may have been stored
        // all the same, and the record that then comes (announced, or read with a board) goes.
        m_settling.records().erased(id, waiting->board, QByteArray());
        m_waiting.erase(waiting);
        return;
    }
    // The failed creation may have been stored all the same (its answer came too late).
    m_settling.records().createdAgain(id);
    // Unless the service is known to hold it already (an earlier attempt stored late, heard
    // meanwhile): created again, it would come back after another hub erased that record. What
    // changed since goes to that record.
    if (const QByteArray standing = m_settling.records().standing(id, board); !standing.isEmpty()) {
        LOG_INFO << "Creation of" << id << "not sent again: the service holds it as" << standing;
        // A retry's kept state carries the changes made since the creation; the first attempt's
        // changes wait as pending updates.
        if (!sendWaitingOn(id, board, standing) && write.attempts > 1 && !write.shapes.first().state.isEmpty())
            _updateFromKept(id, board, write.shapes.first().state, standing);
        return;
    }
    // Its board's record of it is looked up before it is created again.
    write.mayBeStored = true;
    write.lookingUp = false;
    m_retries.queue(write);
}

bool LocalChanges::lookUpAnswered(quint64 request, const BoardKey& board, const CanvasItemsMap& items)
{
    const ServiceWrite* found = m_inFlight.find(request);
    if (!found || !found->lookingUp)
        return false;
    Write write = *m_inFlight.take(request);
    const QUuid id = write.shapes.first().id;
    CanvasItem* stored = board == write.board ? items.value(id) : nullptr;
    const QByteArray externalId = stored ? stored->externalId() : QByteArray();
    const qlonglong creationTs = stored && stored->model() ? qlonglong(stored->model()->creationDate()) : 0;
    QJsonObject storedState;
    if (stored && stored->model())
        stored->model()->toJson(storedState);
    for (CanvasItem* item : items)
        delete (item ? item->model() : nullptr);
    if (!externalId.isEmpty()) {
        LOG_INFO << "Creation of" << id << "was stored after its deadline as" << externalId << ": not sent again";
        _created(write, externalId, creationTs, storedState);
    } else if (_waiting(id, Write::Delete, write.board)) {
        // Erased while it was looked up: there is nothing to create.
        m_settling.records().erased(id, write.board, QByteArray());
        m_waiting.remove(id);
    } else {
        LOG_INFO << "Creation of" << id << "has no record on board" << write.board.second << ": sending it again";
        write.lookingUp = false;
        write.mayBeStored = false;
        m_retries.sendNow(write);
    }
    m_retries.answered(true);
    return true;
}

bool LocalChanges::lookUpFailed(quint64 request, int error)
{
    const ServiceWrite* found = m_inFlight.find(request);
    if (!found || !found->lookingUp)
        return false;
    Write write = *m_inFlight.take(request);
    // No board to look on (404): it was deleted meanwhile, and the shape has nowhere to be stored.
    if (error == 404) {
        m_retries.answered(true);
        _boardGone(write.shapes.first().id);
        return true;
    }
    write.lookingUp = false;
    m_retries.queue(write);
    m_retries.answered(false);
    return true;
}

void LocalChanges::itemUpdated(quint64 request, qlonglong lastModificationTs)
{
    const std::optional<Write> write = m_inFlight.take(request);
    if (!write || write->kind != Write::Update) {
        LOG_WARN << "Update answer" << request << "belongs to no write of this hub's";
        return;
    }
    m_retries.answered(true);
    emit changeStored();
    // A batch's answer names no version.
    const qint64 version = write->isBatch() ? 0 : lastModificationTs;
    QList<bool> alone;
    for (const Write::Shape& shape : write->shapes)
        alone.append(_updateAnswered(shape.externalId, version));
    for (const Write::Shape& shape : write->shapes)
        _sendNextUpdate(shape.externalId);
    WhiteboardCanvas* whiteboard = m_target.whiteboard();
    if (!whiteboard || write->isBatch() || write->board != m_board.openBoard())
        return;
    const Write::Shape& written = write->shapes.first();
    if (IShape* shape = whiteboard->findShapeByExternalId(written.externalId)) {
        ShapeModel* model = shape->model();
        // The shape shows this version, unless another hub's change came in while it was on its
        // way (its announcement, with this version, then puts the stored state back), or another
        // update of it met this one (refused and tried again, or one waiting behind it: the
        // announcements say which state each version is).
        if (model && alone.first() && (written.state.isEmpty() || !WriteRetryQueue::changedSince(*model, written.state)))
            model->setModificationDate(lastModificationTs);
    }
}

void LocalChanges::updateFailed(quint64 request)
{
    const std::optional<Write> write = m_inFlight.take(request);
    if (!write || write->kind != Write::Update) {
        LOG_WARN << "Update error" << request << "belongs to no write of this hub's";
        return;
    }
    for (const Write::Shape& shape : write->shapes) {
        if (shape.recordGone) {
            LOG_INFO << "Update of item" << shape.externalId << "failed; the item was deleted meanwhile";
            _updateAnswered(shape.externalId, 0);
            continue;
        }
        // Tried again with the state the person last let the shape go in (the last one sent,
        // while any update of it is on its way or unanswered): never an older one after it. One
        // that waited behind this one is newer still, and goes instead.
        Write retry = Write::single(Write::Update, write->board, shape.id, shape.externalId,
                                    m_updates.failed(shape.externalId, shape.state));
        retry.attempts = write->attempts;
        m_retries.queue(retry);
        _updateAnswered(shape.externalId, 0);
        _sendNextUpdate(shape.externalId);
    }
    m_retries.answered(false);
}

void LocalChanges::creationBoardGone(quint64 request)
{
    const std::optional<Write> write = m_inFlight.take(request);
    if (!write || write->kind != Write::Create)
        return;
    m_retries.answered(true);
    _boardGone(write->shapes.first().id);
}

void LocalChanges::_boardGone(const QUuid& id)
{
    LOG_INFO << "Shape" << id << "has no board to be stored on any more: its creation is dropped";
    m_retries.forget(id.toString().toUtf8());
    m_waiting.remove(id);
    m_lock.endUploadHold(id.toString().toUtf8());
    // A workspace's shapes, bounded all the same.
    if (m_boardGone.size() >= maxBoardGone)
        m_boardGone.clear();
    m_boardGone.insert(id);
}

void LocalChanges::itemGone(quint64 request)
{
    const std::optional<Write> write = m_inFlight.take(request);
    if (!write)
        return;
    // The write is settled, a retry included: there is nothing left to change.
    m_retries.answered(true);
    for (const Write::Shape& shape : write->shapes) {
        if (const QByteArray retry = m_retries.keyForExternalId(shape.externalId); !retry.isEmpty())
            m_retries.forget(retry);
        m_inFlight.dropBehind(shape.externalId);
        _updateAnswered(shape.externalId, 0);
        m_updates.forget(shape.externalId);
        // Its deletion's announcement takes the shape too; this one may have been missed.
        if (WhiteboardCanvas* whiteboard = m_target.whiteboard(); whiteboard && write->board == m_board.openBoard())
            whiteboard->deleteItemById(shape.externalId);
    }
}

void LocalChanges::itemDeleted(quint64 request)
{
    const std::optional<Write> write = m_inFlight.take(request);
    if (!write || write->kind != Write::Delete) {
        LOG_WARN << "Deletion answer" << request << "belongs to no write of this hub's";
        return;
    }
    m_retries.answered(true);
    recordsGone(write->externalIds());
    emit changeStored();
}

void LocalChanges::deleteFailed(quint64 request)
{
    const std::optional<Write> write = m_inFlight.take(request);
    if (!write || write->kind != Write::Delete) {
        LOG_WARN << "Deletion error" << request << "belongs to no write of this hub's";
        return;
    }
    for (const Write::Shape& shape : write->shapes) {
        Write retry = Write::single(Write::Delete, write->board, shape.id, shape.externalId);
        retry.attempts = write->attempts;
        m_retries.queue(retry);
    }
    m_retries.answered(false);
}
