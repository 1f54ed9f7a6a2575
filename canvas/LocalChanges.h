#pragma once

#include "canvas/BoardKey.h"
#include "canvas/ShapeRecords.h"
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
class OpenBoard;
class ShapeModel;
class UndoRedoLock;
class WhiteboardTarget;
class WriteRetryQueue;
class WritesInFlight;

// The open board's changes made here, on their way to the service. The user's changes are stored
// through the shared model and each write is remembered until its answer, with its shape's state,
// so that it can be sent again once the board has gone; a change of an item the service has not
// confirmed yet waits for the item's id; a refused write goes to the retry queue. Changes applied
// for the service or another hub only replace the board's copy. GUI thread only.
class LocalChanges : public QObject
{
    Q_OBJECT

public:
    // The open board's shared model stores the changes through the persistence; the whiteboard shows
    // the service's answers, the board's room tells other hubs of stored pictures and documents.
    LocalChanges(const OpenBoard& board, const WhiteboardTarget& target, const BoardSharedModel& sharedModel,
                 const BoardPersistence& persistence, const BoardRoom& room, WriteRetryQueue& retries,
                 WritesInFlight& inFlight, UndoRedoLock& lock);

    // The whiteboard's reports (there is a shared model); notify: the user's change, to be
    // written.
    void created(ShapeModel* model, bool notify);
    void changed(const QUuid& id, ShapeModel* model, bool notify);
    // A resize of a shape the board does not hold yet creates it.
    void resized(const QUuid& id, ShapeModel* model, bool notify);
    void removed(const QUuid& id, bool notify);
    void removedMany(const QList<QUuid>& ids, bool notify);
    void transformedMany(const QList<QUuid>& ids, const QList<ShapeModel*>& models, bool notify);

    // The persistence's answers.
    void itemCreated(const QByteArray& id, const QByteArray& externalId, qlonglong creationTs);
    void createFailed(const QByteArray& id);
    // An empty id answers the first bulk write.
    void itemUpdated(const QByteArray& id, qlonglong lastModificationTs);
    void updateFailed(const QByteArray& id);
    // An update found the item's record gone: nothing is tried again, and the shape goes as the
    // record's deletion would take it.
    void itemGone(const QByteArray& id);
    // A creation found its board deleted: nothing is tried again, and the changes that waited for
    // its record go with it.
    void creationBoardGone(const QByteArray& id);
    void itemDeleted(const QByteArray& id);
    void deleteFailed(const QByteArray& id);

    // The upload of a picture or document before its item is added.
    void uploadProgress(const QByteArray& id, double percent);
    void pictureUploaded(const QByteArray& id, const QString& url);
    void documentUploaded(const QByteArray& id, const QString& url);
    void cancelUpload(const QByteArray& id);
    void uploadFailed(const QByteArray& id);

    // The service announced the creation of an item that was changed or removed here before its
    // own answer came (another hub's view of it): the waiting change goes now under externalId.
    // False when no change of id waits.
    bool sendWaitingFor(const QString& id, const QByteArray& externalId, IShape* shape);
    // The same for the creation of an item on a board this hub does not show now: a change or
    // removal made there before the hub left it goes now under externalId, to that board, from
    // the shape's kept state. False when none of the shape on that board waits.
    bool sendWaitingOn(const QUuid& shape, const BoardKey& board, const QByteArray& externalId);
    // Keeps the state of the open board's shapes that still wait for a write, before they go.
    void keepWaitingShapes();
    // The service names a second record of a shape the open board shows under another one (a
    // creation retried after its deadline that was stored all the same): both are records heard.
    void secondRecord(IShape* shape, const QByteArray& externalId, qlonglong creationTs);
    // A record of a shape that this hub learned of (announced, answered, or read with a board),
    // whoever made it. A shape has one record on its board; one stored twice (a creation sent
    // again after its deadline, whose first one was stored all the same) is settled by every hub
    // that learns of both, so that two never stay, even when the hub that made it is gone: each
    // keeps the record stored first (the earlier creation time, then the lower id), deletes the
    // others, and shows the shape under that one.
    // A record known deleted is not heard again (a board's answer read before its deletion, or a
    // shape still shown under it until the deletion reaches the board, says nothing new): it
    // stands again only when its creation is announced again (recordAnnounced).
    void recordHeard(const QUuid& shape, const BoardKey& board, const QByteArray& externalId, qlonglong creationTs);
    // The service announced the creation of a record (another hub's, or an undo's that brings a
    // deleted one back): it stands, and is heard as above.
    void recordAnnounced(const QUuid& shape, const BoardKey& board, const QByteArray& externalId, qlonglong creationTs);
    // Whether the record is one that settling a shape stored twice deletes (a later one than the
    // record kept): it is shown nowhere, whatever announces it.
    bool settledAway(const QUuid& shape, const BoardKey& board, const QByteArray& externalId) const;
    // A record the service stored of a shape made here (its creation's answer). A shape whose
    // creation was sent again may be stored twice: its records are settled as above.
    void recordStored(const QUuid& shape, const BoardKey& board, const QByteArray& externalId, qlonglong creationTs);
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
    QList<BoardKey> boardsOfDeletedRecords() const { return m_records.boardsOfSettledAway(); }
    // The connection was lost: an undo may have brought back a deleted record unannounced, and the
    // boards' answers asked for from now on tell which records stand.
    void deletionsMayBeUndone() { m_records.deletionsMayBeUndone(); }

    int pendingUpdateCount() const { return m_pendingUpdates.size(); }
    int pendingDeletionCount() const { return m_pendingDeletions.size(); }

    // Whether more than one update of the item has been on its way since none was, and not all
    // of them are answered.
    bool overlapping(const QByteArray& externalId) const { return m_overlapping.contains(externalId); }

signals:
    // A change that could not be stored and is given up.
    void writeFailed(QString id);
    // Every update of the item sent here is answered, some of them sent while another was on its
    // way: the answers could not say which state each stored. newestVersion: the newest version
    // they gave (0 when none was stored).
    void overlappingWritesAnswered(QByteArray externalId, qint64 newestVersion);
    // The service stored a change made here: the board has changes.
    void changeStored();

private:
    // A shape as it was written: enough to write it again once its board has gone.
    struct Written
    {
        BoardKey board;
        QUuid id;
        QJsonObject shape;
        // Answered: another update of the item was on its way with it.
        bool overlapped = false;
    };

    // A batch write in flight: which shapes it carried (its answer names none).
    struct BulkWrite
    {
        BoardKey board;
        QList<QUuid> ids;
        QList<QJsonObject> shapes;
        QStringList externalIds;
    };

    void _apply(ShapeModel* model, bool notify);
    void _update(CanvasItem* item);
    void _updateMany(const QList<CanvasItem*>& items);
    void _removeMany(const QList<QUuid>& ids);
    Written _written(CanvasItem* item) const;
    // Sends an update of a shape no longer on the whiteboard, from its kept state.
    void _updateFromKept(const Written& kept, const QByteArray& externalId);
    void _sendDeletion(const BoardKey& board, const QByteArray& externalId);
    // An update of externalId sent, and one answered: the state last sent of it.
    void _updateSent(const QByteArray& externalId, const Written& written);
    Written _updateAnswered(const QByteArray& externalId, qint64 lastModificationTs = 0);
    // The user erased a shape whose creation waits to be tried again: the retry would store it
    // again, so it is not sent; one already on its way is deleted once it is stored.
    void _forgetCreation(const QUuid& id, const BoardKey& board);
    // A write answered: its retry (if any) is done, one write fewer in flight.
    void _answered(const QByteArray& retryKey, bool succeeded);
    // What learning of a record of the shape settled: the records to delete go (once, by this
    // hub), and the shape on show goes on under the one kept, with its present state.
    void _settle(const QUuid& shape, const ShapeRecords::Settled& settled);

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
    // Shapes changed or removed before the service confirmed them, by id text, with their board
    // (and, for a change, its state once the board has gone from the whiteboard).
    QHash<QString, BoardKey> m_pendingDeletions;
    QHash<QString, Written> m_pendingUpdates;
    // Writes in flight: by item id, by external id, and the batches in the order sent.
    QHash<QByteArray, Written> m_creates;
    QHash<QByteArray, Written> m_updates;
    // How many updates of each external id are in flight: a shape let go twice has two, answered
    // in any order. The state kept is that of the last one sent, until every one has answered, so
    // that a failure of any of them sends that state again.
    QHash<QByteArray, int> m_updateCounts;
    // Items with an update sent while another was on its way, until every one has answered, with
    // the newest version answered so far. Their answers set no version on the shape: each stores
    // one of the states sent, and which one only its announcement tells.
    QHash<QByteArray, qint64> m_overlapping;
    // Items deleted (here or by another hub) while an update of them was in flight: its failure
    // is not tried again, the deletion wins.
    QSet<QByteArray> m_deletedWhileUpdated;
    QHash<QByteArray, BoardKey> m_deletions;
    // Shapes whose creation found their board deleted: a change of them has no record to wait for.
    QSet<QString> m_boardGone;
    // The records known of each shape, settled when one is stored twice; the records the service
    // deleted; the shapes erased here. A creation of an erased shape may still reach the service
    // after the erasure (sent again by the hub that drew it, or stored after its deadline): such a
    // record is deleted once it is known, while one deleted here that comes back (an undo or a
    // redo) stands.
    ShapeRecords m_records;
    QList<BulkWrite> m_bulkUpdates;
    QList<BulkWrite> m_bulkDeletions;
};
