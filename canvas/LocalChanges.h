#pragma once

#include "canvas/BoardKey.h"
#include "canvas/GivenUpWrites.h"
#include "canvas/RecordSettling.h"
#include "canvas/RecordUpdates.h"
#include "canvas/ServiceWrite.h"
#include "canvas/WriteRetryQueue.h"
#include "canvas/models/CanvasItem.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUuid>

class BoardPersistence;
class BoardRoom;
class BoardSharedModel;
class IShape;
class MediaUploads;
class OpenBoard;
class ServiceWrites;
class ShapeModel;
class UndoRedoLock;
class WhiteboardTarget;

// The open board's changes made here, on their way to the service. Each change the person makes is
// a write (ServiceWrite, kept by ServiceWrites from its making to its end) sent through the
// persistence under a request number, and every answer finds its write by that number: nothing is
// paired by order. A write carries its shapes' states, so it can be sent again once the board has
// gone; a change of an item the service has not confirmed yet waits for the item's id; a refused
// write goes to the retry queue, which hands it back here when its turn comes. Every write ends
// here, stored or given up; a write is given up in giveUp alone. Changes applied for the service or
// another hub only replace the board's copy. GUI thread only.
class LocalChanges : public QObject, private RecordWrites, public RetryWriter
{
    Q_OBJECT

public:
    // The open board's shared model holds the changes (this part writes them to the service
    // itself, so that each write has its number); the whiteboard shows the service's answers, the
    // board's room tells other hubs of stored pictures and documents, the uploads give their
    // addresses, the writes keep every write.
    LocalChanges(const OpenBoard& board, const WhiteboardTarget& target, const BoardSharedModel& sharedModel,
                 const BoardPersistence& persistence, const BoardRoom& room, ServiceWrites& writes,
                 WriteRetryQueue& retries, UndoRedoLock& lock, const MediaUploads& uploads);

    // The whiteboard's reports (there is a shared model); notify: the user's change, to be
    // written.
    void created(ShapeModel* model, bool notify);
    void changed(const QUuid& id, ShapeModel* model, bool notify);
    // A resize of a shape the board does not hold yet creates it.
    void resized(const QUuid& id, ShapeModel* model, bool notify);
    void removed(const QUuid& id, bool notify);
    void removedMany(const QList<QUuid>& ids, bool notify);
    void transformedMany(const QList<QUuid>& ids, const QList<ShapeModel*>& models, bool notify);

    // The persistence's answers, each naming the request of its write; an answer of no write of
    // this hub's (one sent before the persistence was set, say) is dropped with a log line.
    void itemCreated(quint64 request, const QByteArray& externalId, qlonglong creationTs);
    void createFailed(quint64 request);
    void itemUpdated(quint64 request, qlonglong lastModificationTs);
    void updateFailed(quint64 request);
    // An update found the item's record gone: nothing is tried again, and the shape goes as the
    // record's deletion would take it. A batch's answer names none of its items: each is tried
    // again alone.
    void itemGone(quint64 request);
    // A creation found its board deleted: nothing is tried again, and the changes that waited for
    // its record go with it.
    void creationBoardGone(quint64 request);
    // The service no longer holds the board (a read of it found none): an erasure of it waiting
    // for a record goes, and a change waiting for one is given up.
    void boardDeleted(const QByteArray& boardId);
    void itemDeleted(quint64 request);
    void deleteFailed(quint64 request);
    // A board's answer (or its error): true when it answers a look-up of a creation that may have
    // been stored already, or a read of what the service holds of shapes given up (the items are
    // then this part's, and go).
    bool lookUpAnswered(quint64 request, const BoardKey& board, CanvasItemsMap& items);
    bool lookUpFailed(quint64 request, int error);

    // Cancel pressed on a picture or document being stored: nothing of it stays, here or at the
    // service. Its upload is stopped; once the upload is through, its item's addition goes on and
    // the record it makes is deleted when its answer comes (its announcement shows nothing).
    void cancelUpload(const QByteArray& id);
    // The upload of a picture failed: it goes, and the upload's own message tells.
    void uploadFailed(quint64 request, const QByteArray& id);
    // Whether the record is one that a cancelled picture's or document's addition made and that was
    // deleted for it: its creation's announcement shows nothing (until its deletion is announced).
    bool withdrawn(const QByteArray& externalId) const { return m_withdrawn.contains(externalId); }
    // The service announced the deletion of these records.
    void deletionAnnounced(const QStringList& externalIds);
    // The service announced a change of the record: a shape given up is not put back over it.
    void recordAnnounced(const QByteArray& externalId) { m_givenUp.announced(externalId); }

    // The service announced the creation of an item that was changed or removed here before its
    // own answer came (another hub's view of it): the waiting change goes now under externalId.
    // False when no change of id waits.
    bool sendWaitingFor(const QUuid& id, const QByteArray& externalId, IShape* shape);
    // The same for the creation of an item on a board this hub does not show now: a change or
    // removal made there before the hub left it goes now under externalId, to that board, from
    // the shape's kept state. False when none of the shape on that board waits.
    bool sendWaitingOn(const QUuid& shape, const BoardKey& board, const QByteArray& externalId);
    // A board's answer names records: a change made here of a shape whose record was not known goes
    // now to the record that stands of it (or the one the answer holds).
    void recordsRead(const BoardKey& board, const CanvasItemsMap& items);
    // Keeps the state of the open board's shapes that still wait for a write, before they go.
    void keepWaitingShapes();
    // The records of each shape as the service names them, and their settling (a record that only
    // another hub's live command named takes no part until the service names it).
    RecordSettling& settling() { return m_settling; }
    // A record of a shape erased on this hub that the service stored after the erasure under
    // another id than those deleted here (a creation sent again by the hub that drew it, or one
    // stored after its deadline): the record is deleted, and true says that it is not to be
    // shown. A record deleted here that comes back (an undo or a redo) stands.
    bool deleteErased(const QUuid& shape, const BoardKey& board, const QByteArray& externalId);
    // The same for a board's answer: such records are deleted and taken out of items.
    void dropErased(const BoardKey& board, CanvasItemsMap& items);
    // Another hub deleted the shape of the open board (its live command): a change of it or an
    // erasure made here that waits for its record goes, as that hub sees to the record (it may
    // never come: a text box its hub dropped unwritten). A creation of it made here is not tried
    // again, and the record of one on its way is deleted when it comes.
    void deletedElsewhere(const QUuid& shape);
    // Records the service deleted (its answer, or its announcement). A change of one of them that
    // waits to be tried again is dropped, and one in flight is not tried again.
    void recordsGone(const QStringList& externalIds);
    // The boards of the second records deleted here: an undo there brings one back, and a hub
    // whose connection was lost meanwhile hears of it only from the board's answer.
    QList<BoardKey> boardsOfDeletedRecords() const { return m_settling.records().boardsOfSettledAway(); }
    // The connection was lost: an undo may have brought back a deleted record unannounced, and the
    // boards' answers asked for from now on tell which records stand.
    void deletionsMayBeUndone() { m_settling.records().deletionsMayBeUndone(); }

    // How long after a creation was sent again the service may still store its first attempt (that
    // attempt was cut off at its deadline, and the service ends a request it holds within its own
    // time-out); then its board is read once more, and a twin found is settled.
    void setLateStoreWindow(int ms) { m_lateStoreWindowMs = ms; }
    static constexpr int defaultLateStoreWindowMs = 30000;
    // Boards to be read once more for creations sent again, or for shapes given up.
    int readsPending() const { return m_twinChecks.size() + m_givenUp.pending(); }

    int pendingUpdateCount() const;
    // The shapes whose changes wait for their records.
    QList<QUuid> waitingShapes() const;
    int pendingDeletionCount() const;

    // Whether the item's writes from here are not settled: more than one update of it has been on
    // its way (or behind one) since none was and not all of them are answered, or one waits to be
    // tried again. Another hub's announcement of it waits meanwhile.
    bool overlapping(const QByteArray& externalId) const { return m_updates.met(externalId); }

    // The retry queue's turn: the write is sent again (looked up first when it may be stored).
    void resend(ServiceWrite* write) override;
    // The one end of a write that cannot be stored, whatever the cause: the shape is put back as
    // the service holds it (its board read again), what the write held goes (an announcement held
    // behind it, its record's overlapping writes, its upload's hold; an undo waiting for it goes
    // once nothing of the board is under way), and the person is told (notStored).
    void giveUp(ServiceWrite* write, ServiceWrite::Cause cause) override;

signals:
    // A change that could not be stored and is given up: the shape's id, or the record of a
    // deletion.
    void writeFailed(QString id);
    // The same for the person: a change of kind to a shape of shapeType (None when unknown).
    void notStored(ServiceWrite::Kind kind, int shapeType, ServiceWrite::Cause cause);
    // Every update of the item sent here is answered, some of them refused and tried again, sent
    // beside a retry, or kept behind another: the answers could not say which state each stored (a
    // batch's names no version). newestVersion: the newest version they gave (0 when none did).
    void overlappingWritesAnswered(QByteArray externalId, qint64 newestVersion);
    // The service stored a change made here: the board has changes.
    void changeStored();
    // The board's records are to be read once more (a twin of a creation sent again may be stored).
    void recordsToRead(BoardKey board);

private:
    // ---- the person's changes
    void _apply(ShapeModel* model, bool notify);
    void _update(CanvasItem* item);
    void _updateMany(const QList<CanvasItem*>& items);
    void _removeMany(const QList<QUuid>& ids);
    // The shape as the item holds it now.
    static QJsonObject _stateOf(const CanvasItem* item);
    // A change of the shape waits for its record (an erasure replaces a change).
    void _wait(ServiceWrite::Kind kind, const QUuid& id, const BoardKey& board, const QJsonObject& state = QJsonObject());
    ServiceWrite* _waiting(const QUuid& id, ServiceWrite::Kind kind, const BoardKey& board) const;
    // The user erased a shape whose creation waits to be tried again: the retry would store it
    // again, so it is not sent; one already on its way is deleted once it is stored.
    void _forgetCreation(const QUuid& id, const BoardKey& board);
    // The records of the shapes an erasure deletes: the one each shows, and its later records whose
    // settling waits.
    QList<ServiceWrite::Shape> _erasing(const QUuid& id, const BoardKey& board, const QByteArray& externalId);

    // ---- sending
    // The write (in no place) sent as request: in flight from now on (0: nothing was sent, and it
    // is given up).
    void _send(ServiceWrite* write, quint64 request);
    // An update (in no place) is sent now, or waits behind one of its record on its way.
    void _sendUpdate(ServiceWrite* update, CanvasItem* item);
    // The same for an update of a shape no longer on the whiteboard, from its kept state.
    void _sendKept(ServiceWrite* update);
    void _updateFromKept(const QUuid& id, const BoardKey& board, const QJsonObject& kept, const QByteArray& externalId);
    // The update of the record that waited behind another goes, once none of it is on its way.
    void _sendNextUpdate(const QByteArray& externalId);
    // A refused update tried again after its delay; a batch's items each alone.
    void _tryAgain(ServiceWrite* write);
    // Deletes the records on board, one by one's own request or all in one batch.
    void _sendDeletion(const BoardKey& board, const QList<ServiceWrite::Shape>& records, bool batch);

    // ---- the answers
    // The update of each record the write carries is answered (version: the one answered, 0 for
    // none); false when another update of the record had been on its way with it.
    bool _updateAnswered(const QByteArray& externalId, qint64 version);
    // The write of kind that request's answer is for, taken out of flight; null (with a log line
    // naming answer) when none of this hub's is.
    ServiceWrite* _answered(quint64 request, ServiceWrite::Kind kind, const char* answer);
    // A creation of this hub's (in no place) is stored as externalId (its answer; or a look-up that
    // found it, with the state it holds, which may be older than the one the write carries).
    void _created(ServiceWrite* write, const QByteArray& externalId, qlonglong creationTs,
                  const QJsonObject& stored = QJsonObject());
    // A creation's answer says nothing of whether it was stored: it is tried again (looked up
    // first), unless the shape is gone or its record known.
    void _creationUnanswered(ServiceWrite* write);
    // A creation sent again after a look-up found no record: its first attempt may still be
    // stored, and its board is read once more when it no longer can be. An erasure waiting for the
    // record of another hub's shape has its board read the same way.
    void _checkForTwinLater(const BoardKey& board);
    // An erasure of a shape another hub made, waiting for its record: the hub that made it takes
    // the record back itself once it hears of the erasure, and may never store one. Once the
    // window of a late store has passed and a read of the board names no record of it, it goes.
    bool _erasureOfNothing(const QUuid& shape, const BoardKey& board);

    // ---- giving up
    // The shape's type, from a state of it or the whiteboard; None when neither knows it.
    int _shapeType(const ServiceWrite::Shape& shape) const;

    // What settling decides.
    void deleteLaterRecord(const BoardKey& board, const QUuid& shape, const QByteArray& externalId) override;
    void rewriteToKeptRecord(ShapeModel* model) override;

    // Shapes remembered whose board is gone, at most: beyond, the memory starts again.
    static constexpr int maxBoardGone = 200000;

    const OpenBoard& m_board;
    const WhiteboardTarget& m_target;
    const BoardSharedModel& m_shared;
    const BoardPersistence& m_store;
    const BoardRoom& m_room;
    ServiceWrites& m_writes;
    WriteRetryQueue& m_retries;
    UndoRedoLock& m_lock;
    const MediaUploads& m_uploads;
    // Each record's updates, one on its way at a time.
    RecordUpdates m_updates;
    // Shapes whose creation found their board deleted: a change of them has no record to wait for.
    QSet<QUuid> m_boardGone;
    // The records known of each shape, settled when one is stored twice; the records the service
    // deleted; the shapes erased here. A creation of an erased shape may still reach the service
    // after the erasure (sent again by the hub that drew it, or stored after its deadline): such a
    // record is deleted once it is known, while one deleted here that comes back (an undo or a
    // redo) stands.
    RecordSettling m_settling;
    // The shapes of the writes given up, put back as the service holds them.
    GivenUpWrites m_givenUp;
    // Pictures and documents cancelled while their item's addition was on its way, and the records
    // those additions made (deleted here) until their deletion is announced.
    QSet<QUuid> m_cancelled;
    QSet<QByteArray> m_withdrawn;
    // Boards to read once more for a twin of a creation sent again, when its window has passed.
    QSet<BoardKey> m_twinChecks;
    int m_lateStoreWindowMs = defaultLateStoreWindowMs;
    // Erasures of shapes another hub made that wait for their records, with when they began
    // (m_clock's milliseconds).
    QHash<QUuid, qint64> m_unrecordedErasures;
    QElapsedTimer m_clock;
};
