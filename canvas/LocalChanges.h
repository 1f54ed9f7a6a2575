#pragma once

#include "canvas/BoardKey.h"
#include "canvas/ServiceWrite.h"
#include "canvas/RecordSettling.h"
#include "canvas/RecordUpdates.h"
#include "canvas/models/CanvasItem.h"

#include <QByteArray>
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
class CanvasItem;
class IShape;
class MediaUploads;
class OpenBoard;
class ShapeModel;
class UndoRedoLock;
class WhiteboardTarget;
class WriteRetryQueue;
class WritesInFlight;

// The open board's changes made here, on their way to the service. Each change the user makes is a
// write (ServiceWrite) sent through the persistence under a request number, and every answer finds
// its write by that number: nothing is paired by order. A write carries its shapes' states, so it
// can be sent again once the board has gone; a change of an item the service has not confirmed yet
// waits for the item's id; a refused write goes to the retry queue. Changes applied for the service
// or another hub only replace the board's copy. GUI thread only.
class LocalChanges : public QObject, private RecordWrites
{
    Q_OBJECT

public:
    // The open board's shared model holds the changes (this part writes them to the service
    // itself, so that each write has its number); the whiteboard shows the service's answers, the
    // board's room tells other hubs of stored pictures and documents, the uploads give their
    // addresses.
    LocalChanges(const OpenBoard& board, const WhiteboardTarget& target, const BoardSharedModel& sharedModel,
                 const BoardPersistence& persistence, const BoardRoom& room, WriteRetryQueue& retries,
                 WritesInFlight& inFlight, UndoRedoLock& lock, const MediaUploads& uploads);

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
    // record's deletion would take it.
    void itemGone(quint64 request);
    // A creation found its board deleted: nothing is tried again, and the changes that waited for
    // its record go with it.
    void creationBoardGone(quint64 request);
    void itemDeleted(quint64 request);
    void deleteFailed(quint64 request);
    // A board's answer (or its error): true when it answers a look-up of a creation that may have
    // been stored already (the items are then this part's, and go).
    bool lookUpAnswered(quint64 request, const BoardKey& board, const CanvasItemsMap& items);
    bool lookUpFailed(quint64 request, int error);

    // The upload of a picture or document before its item is added, cancelled or failed.
    void cancelUpload(const QByteArray& id);
    void uploadFailed(quint64 request, const QByteArray& id);

    // The service announced the creation of an item that was changed or removed here before its
    // own answer came (another hub's view of it): the waiting change goes now under externalId.
    // False when no change of id waits.
    bool sendWaitingFor(const QUuid& id, const QByteArray& externalId, IShape* shape);
    // The same for the creation of an item on a board this hub does not show now: a change or
    // removal made there before the hub left it goes now under externalId, to that board, from
    // the shape's kept state. False when none of the shape on that board waits.
    bool sendWaitingOn(const QUuid& shape, const BoardKey& board, const QByteArray& externalId);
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
    // The creation of a shape made here is given up (the retry queue's attempts are spent, its
    // board may be gone for good): a change of it waiting for its record goes with it, and an
    // erasure of it deletes only a record stored late all the same.
    void creationGivenUp(const QUuid& shape);
    // Records the service deleted (its answer, or its announcement). A change of one of them that
    // waits to be tried again is dropped, and one in flight is not tried again.
    void recordsGone(const QStringList& externalIds);
    // The boards of the second records deleted here: an undo there brings one back, and a hub
    // whose connection was lost meanwhile hears of it only from the board's answer.
    QList<BoardKey> boardsOfDeletedRecords() const { return m_settling.records().boardsOfSettledAway(); }
    // The connection was lost: an undo may have brought back a deleted record unannounced, and the
    // boards' answers asked for from now on tell which records stand.
    void deletionsMayBeUndone() { m_settling.records().deletionsMayBeUndone(); }

    int pendingUpdateCount() const;
    // The shapes whose changes wait for their records.
    QList<QUuid> waitingShapes() const { return m_waiting.keys(); }
    int pendingDeletionCount() const;

    // Whether the item's writes from here are not settled: more than one update of it has been on
    // its way (or behind one) since none was and not all of them are answered, or one waits to be
    // tried again. Another hub's announcement of it waits meanwhile.
    bool overlapping(const QByteArray& externalId) const { return m_updates.met(externalId); }
    // An update of the item is given up: what waited for it goes (the service's record stands).
    void updateGivenUp(const QByteArray& externalId);

signals:
    // A change that could not be stored and is given up.
    void writeFailed(QString id);
    // Every update of the item sent here is answered, some of them refused and tried again, sent
    // beside a retry, or kept behind another: the answers could not say which state each stored (a
    // batch's names no version). newestVersion: the newest version they gave (0 when none did).
    void overlappingWritesAnswered(QByteArray externalId, qint64 newestVersion);
    // The service stored a change made here: the board has changes.
    void changeStored();

private:
    void _apply(ShapeModel* model, bool notify);
    void _update(CanvasItem* item);
    void _updateMany(const QList<CanvasItem*>& items);
    void _removeMany(const QList<QUuid>& ids);
    // The shape as the item holds it now.
    static QJsonObject _stateOf(const CanvasItem* item);
    // A change of the shape waits for its record (an erasure replaces a change).
    void _wait(ServiceWrite::Kind kind, const QUuid& id, const BoardKey& board, const QJsonObject& state = QJsonObject());
    const ServiceWrite* _waiting(const QUuid& id, ServiceWrite::Kind kind, const BoardKey& board) const;
    // A write sent as request: in flight from now on (0: nothing was sent, it is lost).
    void _sent(ServiceWrite write, quint64 request);
    // Sends an update of a shape no longer on the whiteboard, from its kept state.
    void _updateFromKept(const QUuid& id, const BoardKey& board, const QJsonObject& kept, const QByteArray& externalId);
    // Deletes the records on board, one by one's own request or all in one batch.
    void _sendDeletion(const BoardKey& board, const QList<ServiceWrite::Shape>& records, bool batch);
    // The records of the shapes an erasure deletes: the one each shows, and its later records whose
    // settling waits.
    QList<ServiceWrite::Shape> _erasing(const QUuid& id, const BoardKey& board, const QByteArray& externalId);
    // An update of the record is sent now, or waits behind one on its way.
    void _sendUpdate(const ServiceWrite& update, CanvasItem* item);
    // The update of the record that waited behind another goes, once none of it is on its way.
    void _sendNextUpdate(const QByteArray& externalId);
    // The update of each record the write carries is answered (version: the one answered, 0 for
    // none); false when another update of the record had been on its way with it.
    bool _updateAnswered(const QByteArray& externalId, qint64 version);
    // The user erased a shape whose creation waits to be tried again: the retry would store it
    // again, so it is not sent; one already on its way is deleted once it is stored.
    void _forgetCreation(const QUuid& id, const BoardKey& board);
    // A creation found its board deleted: the shape has nowhere to be stored, nothing is tried
    // again, and the changes that waited for its record go with it.
    void _boardGone(const QUuid& id);
    // A creation of this hub's is stored as externalId (its answer; or a look-up that found it,
    // with the state it holds, which may be older than the one the write carries).
    void _created(const ServiceWrite& write, const QByteArray& externalId, qlonglong creationTs,
                  const QJsonObject& stored = QJsonObject());
    // A creation's answer says nothing of whether it was stored: it is tried again (looked up
    // first), unless the shape is gone or its record known.
    void _creationUnanswered(ServiceWrite write);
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
    WriteRetryQueue& m_retries;
    WritesInFlight& m_inFlight;
    UndoRedoLock& m_lock;
    const MediaUploads& m_uploads;
    // The changes made here of shapes the service has not confirmed yet (Waiting writes), one per
    // shape, with their board and, for a change, the state the person made.
    QHash<QUuid, ServiceWrite> m_waiting;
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
};
