// LocalChanges, continued: the service's answers to the writes, each found by its request number,
// and the end each answer gives its write (stored, tried again, looked up, or given up).
#include "canvas/LocalChanges.h"

#include "app/Logging.h"
#include "canvas/BoardSharedModel.h"
#include "canvas/ItemsDisposal.h"
#include "canvas/OpenBoard.h"
#include "canvas/ServiceWrites.h"
#include "canvas/UndoRedoLock.h"
#include "canvas/WhiteboardTarget.h"
#include "canvas/models/CanvasItem.h"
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
#include <QJsonDocument>
#include <QTimer>
#include <QUrl>

#include <algorithm>

namespace {

bool carriesUpload(int type)
{
    return type == MoxelTypes::Image || type == MoxelTypes::OfficeDocument;
}

} // namespace

using Write = ServiceWrite;
using End = ServiceWrites::End;

// ---- the persistence's answers ----------------------------------------------------------------

ServiceWrite* LocalChanges::_answered(quint64 request, Write::Kind kind, const char* answer)
{
    Write* write = m_writes.inFlight(request);
    if (!write || write->kind != kind || write->lookingUp) {
        LOG_WARN << answer << request << "belongs to no write of this hub's";
        return nullptr;
    }
    m_writes.unplace(write);
    return write;
}

void LocalChanges::itemCreated(quint64 request, const QByteArray& externalId, qlonglong creationTs)
{
    Write* write = _answered(request, Write::Create, "Creation answer");
    if (!write)
        return;
    m_retries.answered(true);
    _created(write, externalId, creationTs);
}

void LocalChanges::_created(Write* write, const QByteArray& externalId, qlonglong creationTs, const QJsonObject& stored)
{
    const QUuid id = write->first().id;
    const QByteArray idText = id.toString().toUtf8();
    const BoardKey createdOn = write->board;
    // The states the person made: the newest (kept when its board was left) and those its attempts
    // sent. A record found by a look-up holds one of those, unless another hub changed it since.
    const QJsonObject kept = write->first().state;
    const QList<QJsonObject> sent = write->first().sent;
    const bool storedOurs = !stored.isEmpty() && std::any_of(sent.cbegin(), sent.cend(), [&stored](const QJsonObject& one) {
        return !WriteRetryQueue::differ(one, stored);
    });
    m_writes.end(write, End::Stored);
    m_settling.stored(id, createdOn, externalId, creationTs);
    // Removed here before the service had stored it: the deletion goes now, to its own board.
    if (Write* waiting = m_writes.waitingOf(id); waiting && waiting->kind == Write::Delete) {
        const BoardKey board = waiting->board;
        m_writes.end(waiting, End::Dropped);
        m_settling.records().erased(id, board, externalId);
        // A picture or document erased (or cancelled) while it was being stored: its upload is over.
        m_lock.endUploadHold(idText);
        // Cancelled: the record shows nowhere, its creation's announcement included.
        if (m_cancelled.remove(id) && !externalId.isEmpty()) {
            if (m_withdrawn.size() >= maxBoardGone)
                m_withdrawn.clear();
            m_withdrawn.insert(externalId);
        }
        if (!externalId.isEmpty()) {
            LOG_INFO << "Deleting" << id << "now that the service has stored it";
            _sendDeletion(board, { { id, externalId, QJsonObject(), {}, false } }, false);
        }
        return;
    }
    WhiteboardCanvas* whiteboard = m_target.whiteboard();
    // Changed here before the service had stored it, on a board since left (or emptied for a
    // switch): the kept state goes.
    if (Write* waiting = m_writes.waitingOf(id);
        waiting && (waiting->board != m_board.openBoard() || !whiteboard || !whiteboard->getShapeModel(id))) {
        m_writes.unplace(waiting);
        waiting->first().externalId = externalId;
        _sendKept(waiting);
        return;
    }
    ShapeModel* model = whiteboard && createdOn == m_board.openBoard() ? whiteboard->getShapeModel(id) : nullptr;
    if (!model) {
        // Erased once the service had named its record (and deleted under it), or on a board left
        // meanwhile: nothing to show. A retry found stored by its look-up holds one of its
        // attempts' states: the shape as it was kept goes to it, but not over another hub's change
        // of it (shown by the board's next load). That the kept state differs from what the
        // attempts sent is no sign of this person's change: it is the shape as shown, which may
        // show another hub's live change half-way (this person's changes wait for the record on
        // their own).
        m_lock.endUploadHold(idText);
        if (!stored.isEmpty() && !kept.isEmpty() && !write->overtaken && createdOn != m_board.openBoard()
            && WriteRetryQueue::differ(kept, stored) && storedOurs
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
    if (carriesUpload(model->type())) {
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
    // written when it comes). So does the shape as shown when the record a look-up found holds an
    // earlier attempt of it. A record found changed otherwise holds another hub's change, made
    // since: it is shown, never written over, whatever the shape shows (it may show another hub's
    // live change half-way; this person's changes wait for the record on their own).
    SharedModel* sharedModel = m_shared.sharedModel();
    Write* waiting = m_writes.waitingOf(id);
    const bool changedMeanwhile = waiting || (storedOurs && WriteRetryQueue::changedSince(*model, stored));
    if (changedMeanwhile && sharedModel && sharedModel->contains(id)) {
        LOG_INFO << "Sending the change of" << id << "now that the service has stored it";
        if (!waiting || waiting->first().state.isEmpty()) {
            if (waiting)
                m_writes.end(waiting, End::Dropped);
            _update(new CanvasItem(model));
        } else {
            m_writes.unplace(waiting);
            waiting->first().externalId = externalId;
            _sendKept(waiting);
        }
    } else if (!stored.isEmpty() && WriteRetryQueue::changedSince(*model, stored)) {
        LOG_INFO << "The record" << externalId << "of" << id << "was changed by another hub since it was stored: shown";
        const qint64 version = qint64(stored.value(QStringLiteral("modificationDate")).toDouble());
        whiteboard->updateItemWithInfo(QString::fromUtf8(externalId), QJsonDocument(stored), version);
    }
    emit changeStored();
}

void LocalChanges::createFailed(quint64 request)
{
    Write* write = _answered(request, Write::Create, "Creation error");
    if (!write)
        return;
    const QUuid id = write->first().id;
    WhiteboardCanvas* whiteboard = m_target.whiteboard();
    ShapeModel* model = whiteboard && write->board == m_board.openBoard() ? whiteboard->getShapeModel(id) : nullptr;
    // A picture or document stays as being stored, its Cancel at hand, while it is tried again.
    if (model && !carriesUpload(model->type()))
        model->setCurrentState(MoxelTypes::Drawed);
    else if (!model)
        m_lock.endUploadHold(id.toString().toUtf8());
    _creationUnanswered(write);
    m_retries.answered(false);
}

void LocalChanges::_creationUnanswered(Write* write)
{
    const QUuid id = write->first().id;
    const BoardKey board = write->board;
    if (Write* waiting = m_writes.waitingOf(id); waiting && waiting->kind == Write::Delete) {
        // Erased meanwhile: it is not created again, but the failed creation may have been stored
        // all the same, and the record that then comes (announced, or read with a board) goes.
        m_settling.records().erased(id, waiting->board, QByteArray());
        m_writes.end(waiting, End::Dropped);
        m_writes.end(write, End::Dropped);
        m_lock.endUploadHold(id.toString().toUtf8());
        return;
    }
    // The failed creation may have been stored all the same (its answer came too late).
    m_settling.records().createdAgain(id);
    // Unless the service is known to hold it already (an earlier attempt stored late, heard
    // meanwhile): created again, it would come back after another hub erased that record. What
    // changed since goes to that record.
    if (const QByteArray standing = m_settling.records().standing(id, board); !standing.isEmpty()) {
        LOG_INFO << "Creation of" << id << "not sent again: the service holds it as" << standing;
        const QJsonObject kept = write->first().state;
        const bool changedSince = write->attempts > 1 && !kept.isEmpty() && !write->overtaken;
        m_writes.end(write, End::Stored);
        m_lock.endUploadHold(id.toString().toUtf8());
        // A retry's kept state carries the changes made since the creation; the first attempt's
        // changes wait as pending updates.
        if (!sendWaitingOn(id, board, standing) && changedSince)
            _updateFromKept(id, board, kept, standing);
        return;
    }
    // Its board's record of it is looked up before it is created again.
    write->mayBeStored = true;
    write->lookingUp = false;
    m_retries.queue(write);
}

bool LocalChanges::lookUpAnswered(quint64 request, const BoardKey& board, CanvasItemsMap& items)
{
    if (m_givenUp.answered(request, board, items)) {
        ItemsDisposal::dispose(items);
        return true;
    }
    Write* write = m_writes.inFlight(request);
    if (!write || !write->lookingUp)
        return false;
    m_writes.unplace(write);
    const QUuid id = write->first().id;
    CanvasItem* stored = board == write->board ? items.value(id) : nullptr;
    const QByteArray externalId = stored ? stored->externalId() : QByteArray();
    const qlonglong creationTs = stored && stored->model() ? qlonglong(stored->model()->creationDate()) : 0;
    QJsonObject storedState;
    if (stored && stored->model())
        stored->model()->toJson(storedState);
    ItemsDisposal::dispose(items);
    m_retries.answered(true);
    if (!externalId.isEmpty()) {
        LOG_INFO << "Creation of" << id << "was stored after its deadline as" << externalId << ": not sent again";
        _created(write, externalId, creationTs, storedState);
    } else if (Write* erasure = _waiting(id, Write::Delete, write->board)) {
        // Erased while it was looked up: there is nothing to create.
        m_settling.records().erased(id, write->board, QByteArray());
        m_writes.end(erasure, End::Dropped);
        m_writes.end(write, End::Dropped);
        m_lock.endUploadHold(id.toString().toUtf8());
    } else {
        LOG_INFO << "Creation of" << id << "has no record on board" << write->board.second << ": sending it again";
        write->lookingUp = false;
        write->mayBeStored = false;
        _checkForTwinLater(write->board);
        resend(write);
    }
    return true;
}

bool LocalChanges::lookUpFailed(quint64 request, int error)
{
    if (m_givenUp.failed(request, error))
        return true;
    Write* write = m_writes.inFlight(request);
    if (!write || !write->lookingUp)
        return false;
    m_writes.unplace(write);
    // No board to look on (404): it was deleted meanwhile, and the shape has nowhere to be stored.
    if (error == 404) {
        m_retries.answered(true);
        giveUp(write, Write::Cause::BoardGone);
        return true;
    }
    write->lookingUp = false;
    m_retries.queue(write);
    m_retries.answered(false);
    return true;
}

void LocalChanges::_checkForTwinLater(const BoardKey& board)
{
    if (m_twinChecks.contains(board))
        return;
    m_twinChecks.insert(board);
    QTimer::singleShot(m_lateStoreWindowMs, this, [this, board] {
        if (!m_twinChecks.remove(board))
            return;
        LOG_INFO << "Reading board" << board.second << "once more: a creation may have been stored late";
        emit recordsToRead(board);
    });
}

void LocalChanges::itemUpdated(quint64 request, qlonglong lastModificationTs)
{
    Write* write = _answered(request, Write::Update, "Update answer");
    if (!write)
        return;
    m_retries.answered(true);
    emit changeStored();
    // A batch's answer names no version.
    const qint64 version = write->bulk ? 0 : lastModificationTs;
    const QList<Write::Shape> shapes = write->shapes;
    const BoardKey board = write->board;
    const bool bulk = write->bulk;
    m_writes.end(write, End::Stored);
    QList<bool> alone;
    for (const Write::Shape& shape : shapes)
        alone.append(_updateAnswered(shape.externalId, version));
    for (const Write::Shape& shape : shapes)
        _sendNextUpdate(shape.externalId);
    WhiteboardCanvas* whiteboard = m_target.whiteboard();
    if (!whiteboard || bulk || board != m_board.openBoard())
        return;
    const Write::Shape& written = shapes.first();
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
    if (Write* write = _answered(request, Write::Update, "Update error"))
        _tryAgain(write);
}

void LocalChanges::_tryAgain(Write* write)
{
    QList<Write*> retries;
    QList<QByteArray> answered;
    if (!write->isBatch() && !write->first().recordGone) {
        retries.append(write);
    } else {
        for (const Write::Shape& shape : qAsConst(write->shapes)) {
            if (shape.recordGone) {
                LOG_INFO << "Update of item" << shape.externalId << "failed; the item was deleted meanwhile";
                answered.append(shape.externalId);
                continue;
            }
            Write* one = m_writes.make(Write::Update, write->board, { shape });
            one->attempts = write->attempts;
            retries.append(one);
        }
        m_writes.end(write, End::Dropped);
    }
    for (const QByteArray& externalId : qAsConst(answered))
        _updateAnswered(externalId, 0);
    for (Write* retry : qAsConst(retries)) {
        // Tried again with the state the person last let the shape go in (the last one sent,
        // while any update of it is on its way or unanswered): never an older one after it. One
        // that waited behind this one is newer still, and goes instead.
        Write::Shape& shape = retry->first();
        const QByteArray externalId = shape.externalId;
        shape.state = m_updates.failed(externalId, shape.state);
        m_retries.queue(retry);
        _updateAnswered(externalId, 0);
        _sendNextUpdate(externalId);
    }
    m_retries.answered(false);
}

void LocalChanges::boardDeleted(const QByteArray& boardId)
{
    for (Write* waiting : m_writes.waiting()) {
        if (waiting->board.second != boardId)
            continue;
        const QUuid shape = waiting->first().id;
        m_unrecordedErasures.remove(shape);
        if (waiting->kind == Write::Delete) {
            LOG_INFO << "The erasure of" << shape << "goes with its board" << boardId;
            m_writes.end(waiting, End::Dropped);
        } else {
            giveUp(waiting, Write::Cause::BoardGone);
        }
    }
}

void LocalChanges::creationBoardGone(quint64 request)
{
    Write* write = _answered(request, Write::Create, "Creation answer");
    if (!write)
        return;
    m_retries.answered(true);
    giveUp(write, Write::Cause::BoardGone);
}

void LocalChanges::itemGone(quint64 request)
{
    Write* write = _answered(request, Write::Update, "Update answer");
    if (!write)
        return;
    // A batch's answer names none of its items: some of them may still be held. Each is sent again
    // alone, and its own answer says.
    if (write->isBatch()) {
        LOG_INFO << "A batch update found items gone: its" << write->shapes.size() << "items are sent again one by one";
        _tryAgain(write);
        return;
    }
    // The write is settled, a retry included: there is nothing left to change.
    m_retries.answered(true);
    const QList<Write::Shape> shapes = write->shapes;
    const BoardKey board = write->board;
    m_writes.end(write, End::Dropped);
    for (const Write::Shape& shape : shapes) {
        if (Write* retry = m_writes.retryOfRecord(shape.externalId))
            m_writes.end(retry, End::Dropped);
        if (Write* behind = m_writes.behindOf(shape.externalId))
            m_writes.end(behind, End::Dropped);
        _updateAnswered(shape.externalId, 0);
        m_updates.forget(shape.externalId);
        // Its deletion's announcement takes the shape too; this one may have been missed.
        if (WhiteboardCanvas* whiteboard = m_target.whiteboard(); whiteboard && board == m_board.openBoard())
            whiteboard->deleteItemById(shape.externalId);
    }
}

void LocalChanges::itemDeleted(quint64 request)
{
    Write* write = _answered(request, Write::Delete, "Deletion answer");
    if (!write)
        return;
    m_retries.answered(true);
    const QStringList externalIds = write->externalIds();
    m_writes.end(write, End::Stored);
    recordsGone(externalIds);
    emit changeStored();
}

void LocalChanges::deleteFailed(quint64 request)
{
    Write* write = _answered(request, Write::Delete, "Deletion error");
    if (!write)
        return;
    if (!write->isBatch()) {
        m_retries.queue(write);
    } else {
        for (const Write::Shape& shape : qAsConst(write->shapes)) {
            Write* one = m_writes.make(Write::Delete, write->board, { shape });
            one->attempts = write->attempts;
            m_retries.queue(one);
        }
        m_writes.end(write, End::Dropped);
    }
    m_retries.answered(false);
}

bool LocalChanges::_updateAnswered(const QByteArray& externalId, qint64 version)
{
    const RecordUpdates::Answer answer = m_updates.answered(externalId, version);
    if (answer.met)
        emit overlappingWritesAnswered(externalId, answer.newest);
    return answer.alone;
}

