#include "canvas/LocalChanges.h"

#include "app/Logging.h"
#include "canvas/BoardPersistence.h"
#include "canvas/BoardSharedModel.h"
#include "canvas/MediaUploads.h"
#include "canvas/OpenBoard.h"
#include "canvas/ServiceWrites.h"
#include "canvas/UndoRedoLock.h"
#include "canvas/WhiteboardTarget.h"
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
#include <QTimer>
#include <QUrl>

#include <algorithm>

namespace {

bool isMedia(int type)
{
    return type == MoxelTypes::Image || type == MoxelTypes::OfficeDocument;
}

} // namespace

using Write = ServiceWrite;
using End = ServiceWrites::End;

LocalChanges::LocalChanges(const OpenBoard& board, const WhiteboardTarget& target, const BoardSharedModel& sharedModel,
                           const BoardPersistence& persistence, const BoardRoom& room, ServiceWrites& writes,
                           WriteRetryQueue& retries, UndoRedoLock& lock, const MediaUploads& uploads)
    : m_board(board)
    , m_target(target)
    , m_shared(sharedModel)
    , m_store(persistence)
    , m_room(room)
    , m_writes(writes)
    , m_retries(retries)
    , m_lock(lock)
    , m_uploads(uploads)
    , m_updates(writes)
    , m_settling(board, target, room, *this)
    , m_givenUp(board, target, persistence, writes)
{
    m_clock.start();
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
    Write* write = m_writes.makeSingle(Write::Create, m_board.openBoard(), item->uuid(), QByteArray(), _stateOf(item));
    _send(write, persistence->createItem(item));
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
    QList<Write::Shape> records { { id, externalId, QJsonObject(), {}, false } };
    // A later record of the shape still stored (its settling waits for an undo to end) goes with
    // the erasure, in the same step: the next load would show it otherwise.
    for (const ShapeRecords::Record& later : m_settling.records().takeDeferredOf(id, board))
        if (later.externalId != externalId)
            records.append({ id, later.externalId, QJsonObject(), {}, false });
    return records;
}

void LocalChanges::_forgetCreation(const QUuid& id, const BoardKey& board)
{
    if (Write* queued = m_writes.retryOf(id.toString().toUtf8()); queued && queued->kind == Write::Create) {
        LOG_INFO << "Shape" << id << "was erased: its creation is not tried again";
        m_writes.end(queued, End::Dropped);
        return;
    }
    // A retry on its way: the record it makes goes when it comes.
    if (Write* creating = m_writes.creationOf(id); creating && creating->retried)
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

QJsonObject LocalChanges::_stateOf(const CanvasItem* item)
{
    QJsonObject state;
    if (item && item->model())
        item->model()->toJson(state);
    return state;
}

void LocalChanges::_wait(Write::Kind kind, const QUuid& id, const BoardKey& board, const QJsonObject& state)
{
    Write* waiting = m_writes.waitingOf(id);
    // An erasure waiting for the record is not undone by a change reported after it.
    if (kind == Write::Update && waiting && waiting->kind == Write::Delete && waiting->board == board)
        return;
    if (kind == Write::Delete && !m_writes.creationOf(id) && !m_unrecordedErasures.contains(id)) {
        if (m_unrecordedErasures.size() >= maxBoardGone)
            m_unrecordedErasures.clear();
        m_unrecordedErasures.insert(id, m_clock.elapsed());
        _checkForTwinLater(board);
    }
    if (!waiting) {
        m_writes.wait(m_writes.makeSingle(kind, board, id, QByteArray(), state));
        return;
    }
    // The newest change of the shape takes the place of the one that waited.
    m_writes.unplace(waiting);
    waiting->kind = kind;
    waiting->board = board;
    waiting->first().state = state;
    m_writes.wait(waiting);
}

ServiceWrite* LocalChanges::_waiting(const QUuid& id, Write::Kind kind, const BoardKey& board) const
{
    Write* waiting = m_writes.waitingOf(id);
    return waiting && waiting->kind == kind && waiting->board == board ? waiting : nullptr;
}

int LocalChanges::pendingUpdateCount() const
{
    const QList<Write*> waiting = m_writes.waiting();
    return int(std::count_if(waiting.cbegin(), waiting.cend(), [](const Write* write) { return write->kind == Write::Update; }));
}

int LocalChanges::pendingDeletionCount() const
{
    const QList<Write*> waiting = m_writes.waiting();
    return int(std::count_if(waiting.cbegin(), waiting.cend(), [](const Write* write) { return write->kind == Write::Delete; }));
}

QList<QUuid> LocalChanges::waitingShapes() const
{
    QList<QUuid> shapes;
    for (const Write* write : m_writes.waiting())
        shapes.append(write->first().id);
    return shapes;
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
    _sendUpdate(m_writes.makeSingle(Write::Update, m_board.openBoard(), item->uuid(), item->externalId(), _stateOf(item)), item);
}

void LocalChanges::_updateMany(const QList<CanvasItem*>& items)
{
    const BoardKey board = m_board.openBoard();
    QList<Write::Shape> shapes;
    QList<CanvasItem*> toSend;
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    m_shared.sharedModel()->updateItems(items, false);
    for (CanvasItem* item : items) {
        if (std::any_of(shapes.cbegin(), shapes.cend(), [item](const Write::Shape& shape) { return shape.id == item->uuid(); }))
            continue;
        if (ShapeModel* model = item->model())
            model->setModificationDate(now);
        if (item->externalId().isEmpty()) {
            if (!m_boardGone.contains(item->uuid()))
                _wait(Write::Update, item->uuid(), board, _stateOf(item));
            continue;
        }
        // A record with an update on its way: this one waits behind it, alone.
        if (m_writes.updatesOf(item->externalId()) > 0) {
            m_updates.waitBehind(m_writes.makeSingle(Write::Update, board, item->uuid(), item->externalId(), _stateOf(item)));
            continue;
        }
        shapes.append({ item->uuid(), item->externalId(), _stateOf(item), {}, false });
        toSend.append(item);
    }
    PersistenceAPI* persistence = m_store.persistence();
    if (shapes.isEmpty() || !persistence)
        return;
    Write* write = m_writes.make(Write::Update, board, shapes);
    write->bulk = true;
    _send(write, persistence->updateItems(toSend));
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
    for (Write* write : m_writes.waiting()) {
        if (write->kind != Write::Update || write->board != board)
            continue;
        Write::Shape& shape = write->first();
        if (shape.state.isEmpty() && model->item(shape.id) && model->item(shape.id)->model())
            model->item(shape.id)->model()->toJson(shape.state);
    }
    m_retries.keepShapes(board, *model);
}

// ---- sending ----------------------------------------------------------------------------------

void LocalChanges::_send(Write* write, quint64 request)
{
    if (request == 0) {
        LOG_WARN << "Nothing was sent for the" << write->describe();
        giveUp(write, Write::Cause::Unsendable);
        return;
    }
    ++write->attempts;
    for (Write::Shape& shape : write->shapes)
        if (!shape.state.isEmpty())
            shape.sent.append(shape.state);
    if (write->kind == Write::Update)
        m_updates.sending(*write);
    m_writes.sent(write, request);
}

void LocalChanges::_sendUpdate(Write* update, CanvasItem* item)
{
    if (m_updates.waitBehind(update))
        return;
    PersistenceAPI* persistence = m_store.persistence();
    _send(update, persistence ? persistence->updateItem(item) : 0);
}

void LocalChanges::_sendKept(Write* update)
{
    Write::Shape& shape = update->first();
    // A picture's or document's state kept while it was still uploading has no address: the
    // record has the one its upload gave, which it keeps.
    shape.state = m_uploads.withAddress(shape.id, shape.state);
    PersistenceAPI* persistence = m_store.persistence();
    const std::unique_ptr<ShapeModel> model = WriteRetryQueue::keptShape(shape.state, shape.externalId);
    if (!model || !persistence) {
        LOG_CRITICAL << "The change of" << shape.id << "cannot be sent: its shape is no longer known";
        giveUp(update, Write::Cause::Unsendable);
        return;
    }
    if (m_updates.waitBehind(update))
        return;
    _send(update, WriteRetryQueue::sendKept(*persistence, Write::Update, model.get(), update->board));
}

void LocalChanges::_updateFromKept(const QUuid& id, const BoardKey& board, const QJsonObject& kept, const QByteArray& externalId)
{
    _sendKept(m_writes.makeSingle(Write::Update, board, id, externalId, kept));
}

void LocalChanges::_sendNextUpdate(const QByteArray& externalId)
{
    if (Write* next = m_updates.next(externalId)) {
        m_writes.unplace(next);
        _sendKept(next);
    }
}

void LocalChanges::_sendDeletion(const BoardKey& board, const QList<Write::Shape>& records, bool batch)
{
    PersistenceAPI* persistence = m_store.persistence();
    if (!persistence || records.isEmpty())
        return;
    Write* write = m_writes.make(Write::Delete, board, records);
    if (!batch && records.size() == 1) {
        _send(write, persistence->deleteItem(board.first, board.second, records.first().externalId));
        return;
    }
    write->bulk = true;
    _send(write, persistence->deleteItems(board.first, QString::fromUtf8(board.second), write->externalIds()));
}

void LocalChanges::resend(Write* write)
{
    // Tried again shape by shape, each with a request of its own, which names its version.
    write->bulk = false;
    PersistenceAPI* persistence = m_store.persistence();
    if (!persistence) {
        giveUp(write, Write::Cause::Unsendable);
        return;
    }
    Write::Shape& shape = write->first();
    if (write->kind == Write::Delete) {
        _send(write, persistence->deleteItem(write->board.first, write->board.second, shape.externalId));
        return;
    }
    // A creation sends the open board's own item when it still holds the shape, else the kept
    // state; an update sends the state kept with it (with the address its upload gave since).
    SharedModel* sharedModel = m_shared.sharedModel();
    CanvasItem* current = write->kind == Write::Create && write->board == m_board.openBoard() && sharedModel
        ? sharedModel->model()->item(shape.id)
        : nullptr;
    if (current && !current->model())
        current = nullptr;
    // A creation that reached the service after all (its id came since): created again it would
    // be stored twice. What changed since it was kept goes as an update.
    if (current && write->kind == Write::Create && !current->externalId().isEmpty()) {
        if (!WriteRetryQueue::changedSince(*current->model(), shape.state)) {
            LOG_INFO << "Change" << write->retryKey() << "stored already";
            m_writes.end(write, End::Stored);
            return;
        }
        write->kind = Write::Update;
    }
    if (write->kind == Write::Create && write->mayBeStored) {
        // Its earlier attempt may be stored: the board is asked for the shape's record first (no
        // attempt of the write's own).
        write->lookingUp = true;
        const quint64 request = persistence->retrieveCanvas(write->board.first, write->board.second);
        if (request == 0) {
            giveUp(write, Write::Cause::Unsendable);
            return;
        }
        m_writes.sent(write, request);
        return;
    }
    if (current) {
        if (!current->externalId().isEmpty())
            shape.externalId = current->externalId();
        shape.state = _stateOf(current);
        if (write->kind == Write::Create)
            _send(write, persistence->createItem(current));
        else
            _sendUpdate(write, current);
        return;
    }
    if (write->kind == Write::Update) {
        _sendKept(write);
        return;
    }
    const std::unique_ptr<ShapeModel> model = WriteRetryQueue::keptShape(m_uploads.withAddress(shape.id, shape.state), shape.externalId);
    if (!model) {
        LOG_CRITICAL << "Change" << write->retryKey() << "cannot be sent: its shape is no longer known";
        giveUp(write, Write::Cause::Unsendable);
        return;
    }
    _send(write, WriteRetryQueue::sendKept(*persistence, Write::Create, model.get(), write->board));
}

// ---- the records of each shape ----------------------------------------------------------------

void LocalChanges::deleteLaterRecord(const BoardKey& board, const QUuid& shape, const QByteArray& externalId)
{
    _sendDeletion(board, { { shape, externalId, QJsonObject(), {}, false } }, false);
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
    if (Write* waiting = _waiting(shape, Write::Delete, board))
        m_writes.end(waiting, End::Dropped);
    LOG_WARN << "Shape" << shape << "was erased, and is stored again as" << externalId << "; deleting it";
    _sendDeletion(board, { { shape, externalId, QJsonObject(), {}, false } }, false);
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
        for (Write* write : m_writes.inFlightWith(externalId))
            for (Write::Shape& shape : write->shapes)
                if (shape.externalId == externalId)
                    shape.recordGone = true;
        if (Write* retry = m_writes.retryOfRecord(externalId)) {
            LOG_INFO << "Change" << retry->retryKey() << "dropped: item" << text << "was deleted";
            m_writes.end(retry, End::Dropped);
        }
        // Deleted already: a deletion of it waiting to be tried again is done.
        m_retries.forget(QByteArrayLiteral("delete:") + externalId);
        m_updates.forget(externalId);
    }
    // The shapes whose every record this hub knew to stand is gone (erased by another hub, or
    // undone): a creation of one still to be tried again would bring it back.
    for (const ShapeRecords::Key& erased : m_settling.records().gone(externalIds))
        _forgetCreation(erased.first, erased.second);
}

void LocalChanges::deletedElsewhere(const QUuid& shape)
{
    const BoardKey board = m_board.openBoard();
    if (Write* waiting = m_writes.waitingOf(shape); waiting && waiting->board == board)
        m_writes.end(waiting, End::Dropped);
    // A shape of this hub's whose creation is still on its way, or waits to be tried again: that
    // hub deletes the record it knows of it, or the first one announced, but not one stored after
    // that. So the creation is not tried again, and one on its way has its record deleted here
    // when it comes (or, should it fail, the record it may still make once it is announced). A
    // picture or document being stored is only hidden meanwhile, and goes with its record.
    WhiteboardCanvas* whiteboard = m_target.whiteboard();
    if (const Write* creating = m_writes.creationOf(shape);
        creating && creating->board == board && !(whiteboard && whiteboard->getShape(shape))) {
        LOG_INFO << "Shape" << shape << "was erased by another hub while it was being stored";
        _wait(Write::Delete, shape, board);
    }
    _forgetCreation(shape, board);
}

// ---- uploads ----------------------------------------------------------------------------------

void LocalChanges::cancelUpload(const QByteArray& id)
{
    const QUuid shape(id);
    const bool stopped = m_store.persistence() && m_store.persistence()->cancelUpload(id);
    if (WhiteboardCanvas* whiteboard = m_target.whiteboard()) {
        if (IShape* item = whiteboard->getShape(shape)) {
            item->setCurrentState(MoxelTypes::Drawing);
            whiteboard->deleteItem(item, false);
        }
    }
    if (Write* waiting = m_writes.waitingOf(shape))
        m_writes.end(waiting, End::Dropped);
    if (Write* creating = m_writes.creationOf(shape)) {
        if (stopped) {
            // Stopped before its item's addition: nothing was stored, and nothing more is reported.
            LOG_INFO << "Upload of" << shape << "cancelled";
            m_writes.end(creating, End::Dropped);
        } else {
            // Its item's addition is on its way: the record it makes goes when its answer comes,
            // and shows nowhere.
            LOG_INFO << "Cancelled after its upload:" << shape << "is deleted once it is stored";
            if (m_cancelled.size() >= maxBoardGone)
                m_cancelled.clear();
            m_cancelled.insert(shape);
            m_settling.records().erased(shape, creating->board, QByteArray());
            _wait(Write::Delete, shape, creating->board);
        }
    } else if (Write* queued = m_writes.retryOf(shape.toString().toUtf8()); queued && queued->kind == Write::Create) {
        // Refused, or unanswered: an earlier attempt may still be stored, and its record goes
        // when it is known.
        m_settling.records().erased(shape, queued->board, QByteArray());
        m_writes.end(queued, End::Dropped);
    }
    m_lock.endUploadHold(id);
}

void LocalChanges::uploadFailed(quint64 request, const QByteArray& id)
{
    LOG_WARN << "Picture" << id << "could not be uploaded";
    Write* write = m_writes.answered(request);
    if (!write) {
        cancelUpload(id);
        return;
    }
    m_retries.answered(false);
    giveUp(write, Write::Cause::UploadFailed);
}

// ---- changes waiting for their records --------------------------------------------------------

bool LocalChanges::sendWaitingFor(const QUuid& id, const QByteArray& externalId, IShape* shape)
{
    Write* write = m_writes.waitingOf(id);
    if (!write)
        return false;
    if (write->kind == Write::Delete) {
        m_unrecordedErasures.remove(id);
        LOG_WARN << "Shape" << id << "was erased before its record" << externalId << "was known: deleting it";
        const BoardKey board = write->board;
        m_writes.end(write, End::Dropped);
        m_settling.records().erased(id, board, externalId);
        _sendDeletion(board, { { id, externalId, QJsonObject(), {}, false } }, false);
        return true;
    }
    const QJsonObject kept = write->first().state;
    // A creation of the shape still tried again keeps an older state than the change sent now.
    const auto overtake = [this, &id] {
        if (Write* creation = m_writes.creationOf(id))
            creation->overtaken = true;
    };
    // The board was left and shown again before the service stored the shape: the board read
    // does not hold it, and the change kept when it was left goes; the shape is shown as created.
    if (!shape && !kept.isEmpty()) {
        overtake();
        m_writes.unplace(write);
        write->first().externalId = externalId;
        _sendKept(write);
        return false;
    }
    if (shape && shape->model()) {
        LOG_INFO << "Shape" << id << "was changed before its record" << externalId << "was known: sending the change";
        overtake();
        shape->setExternalId(externalId);
        shape->model()->setExternalId(externalId);
        if (kept.isEmpty()) {
            m_writes.end(write, End::Dropped);
            _update(new CanvasItem(shape->model()));
        } else {
            m_writes.unplace(write);
            write->first().externalId = externalId;
            _sendKept(write);
        }
    } else {
        m_writes.end(write, End::Dropped);
    }
    return true;
}

bool LocalChanges::sendWaitingOn(const QUuid& shape, const BoardKey& board, const QByteArray& externalId)
{
    if (shape.isNull() || externalId.isEmpty())
        return false;
    if (Write* erasure = _waiting(shape, Write::Delete, board)) {
        m_unrecordedErasures.remove(shape);
        m_writes.end(erasure, End::Dropped);
        m_settling.records().erased(shape, board, externalId);
        LOG_INFO << "Deleting" << shape << "on board" << board.second << "now that the service has stored it";
        _sendDeletion(board, { { shape, externalId, QJsonObject(), {}, false } }, false);
        return true;
    }
    // A creation of it waiting to be tried again (its board left): the service holds it now, and
    // the state kept for it goes to that record instead; a change made since, which waited for the
    // record, goes after it.
    bool created = false;
    if (Write* queued = m_writes.retryOf(shape.toString().toUtf8()); queued && queued->kind == Write::Create && queued->board == board) {
        const QJsonObject kept = queued->first().state;
        LOG_INFO << "Creation of" << shape << "not tried again: the service holds it as" << externalId;
        m_writes.end(queued, End::Stored);
        if (!kept.isEmpty())
            _updateFromKept(shape, board, kept, externalId);
        created = true;
    }
    Write* waiting = _waiting(shape, Write::Update, board);
    if (!waiting)
        return created;
    LOG_INFO << "Sending the change of" << shape << "on board" << board.second << "now that the service has stored it";
    m_writes.unplace(waiting);
    waiting->first().externalId = externalId;
    _sendKept(waiting);
    return true;
}

bool LocalChanges::_erasureOfNothing(const QUuid& shape, const BoardKey& board)
{
    const auto found = m_unrecordedErasures.constFind(shape);
    if (found == m_unrecordedErasures.constEnd())
        return false;
    if (m_clock.elapsed() - found.value() < m_lateStoreWindowMs) {
        _checkForTwinLater(board);
        return false;
    }
    m_unrecordedErasures.erase(found);
    return true;
}

void LocalChanges::recordsRead(const BoardKey& board, const CanvasItemsMap& items)
{
    for (Write* waiting : m_writes.waiting()) {
        if (waiting->board != board)
            continue;
        const QUuid shape = waiting->first().id;
        const CanvasItem* item = items.value(shape);
        QByteArray record = m_settling.records().standing(shape, board);
        if (record.isEmpty() && item)
            record = item->externalId();
        if (record.isEmpty()) {
            if (waiting->kind == Write::Delete && _erasureOfNothing(shape, board)) {
                LOG_INFO << "The erasure of" << shape << "on board" << board.second << "goes: no record of it was stored";
                m_writes.end(waiting, End::Dropped);
            }
            continue;
        }
        LOG_INFO << "The board's answer names record" << record << "of" << shape << ", whose change waited for it";
        // A shape on show takes its record first: the change goes to it, and the shape shows it.
        WhiteboardCanvas* whiteboard = m_target.whiteboard();
        if (IShape* shown = whiteboard && board == m_board.openBoard() ? whiteboard->getShape(shape) : nullptr;
            shown && shown->externalId().isEmpty()) {
            shown->setExternalId(record);
            if (shown->model())
                shown->model()->setExternalId(record);
        }
        sendWaitingOn(shape, board, record);
    }
}

void LocalChanges::deletionAnnounced(const QStringList& externalIds)
{
    for (const QString& externalId : externalIds) {
        m_withdrawn.remove(externalId.toUtf8());
        m_givenUp.announced(externalId.toUtf8());
    }
}

// ---- giving up --------------------------------------------------------------------------------

int LocalChanges::_shapeType(const Write::Shape& shape) const
{
    if (const QJsonValue type = shape.state.value(QStringLiteral("type")); type.isDouble())
        return type.toInt();
    WhiteboardCanvas* whiteboard = m_target.whiteboard();
    if (ShapeModel* model = whiteboard ? whiteboard->getShapeModel(shape.id) : nullptr)
        return model->type();
    return MoxelTypes::None;
}

void LocalChanges::giveUp(Write* write, Write::Cause cause)
{
    static const char* const causes[] = { "refused at every attempt", "too many changes wait to be stored",
                                          "its board was deleted", "nothing could be sent", "its upload failed",
                                          "the program ends" };
    LOG_CRITICAL << qPrintable(QStringLiteral("Not stored, given up (%1): %2").arg(QLatin1String(causes[int(cause)]), write->describe()));
    const BoardKey board = write->board;
    const Write::Kind kind = write->kind;
    const QList<Write::Shape> shapes = write->shapes;
    QList<int> types;
    for (const Write::Shape& shape : shapes)
        types.append(_shapeType(shape));
    // Out of every place first: what follows finds it gone.
    m_writes.end(write, End::GivenUp);
    for (int i = 0; i < shapes.size(); ++i) {
        const Write::Shape& shape = shapes.at(i);
        const QByteArray idText = shape.id.toString().toUtf8();
        // What the write held goes.
        if (kind == Write::Create) {
            m_lock.endUploadHold(idText);
            if (cause == Write::Cause::BoardGone) {
                // A workspace's shapes, bounded all the same.
                if (m_boardGone.size() >= maxBoardGone)
                    m_boardGone.clear();
                m_boardGone.insert(shape.id);
            }
            // A change of it waiting for its record goes with it; an erasure of it leaves nothing to
            // store, and a record of it stored late all the same goes when it is known.
            if (Write* waiting = m_writes.waitingOf(shape.id)) {
                if (waiting->kind == Write::Delete) {
                    m_settling.records().erased(shape.id, waiting->board, QByteArray());
                    m_writes.end(waiting, End::Dropped);
                } else {
                    LOG_WARN << "The change of" << shape.id << "is lost with its creation";
                    m_writes.end(waiting, End::GivenUp);
                }
            }
        } else if (kind == Write::Update) {
            // Another hub's announcement of the record held behind this hub's writes is the record
            // as it stands.
            if (qint64 newest = 0; m_updates.givenUp(shape.externalId, &newest))
                emit overlappingWritesAnswered(shape.externalId, newest);
        }
        emit writeFailed(QString::fromUtf8(idText));
        // The shape as the service holds it, and the person told.
        switch (cause) {
        case Write::Cause::Ending:
            break;
        case Write::Cause::UploadFailed:
            // Nothing was stored: the picture goes, and the upload's own message tells.
            cancelUpload(idText);
            break;
        case Write::Cause::BoardGone:
            emit notStored(kind, types.at(i), cause);
            break;
        default:
            m_givenUp.putBack(board, shape.id, shape.externalId);
            emit notStored(kind, types.at(i), cause);
            break;
        }
    }
}
