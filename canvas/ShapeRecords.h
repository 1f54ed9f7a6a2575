#pragma once

#include "canvas/BoardKey.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QPair>
#include <QSet>
#include <QStringList>
#include <QUuid>


// The records this hub knows of each shape, whoever made them, by the service's word only (an
// announcement, a creation's answer, a board's answer): a shape has one record on its board, but a
// creation sent again after its deadline, whose first attempt was stored all the same, leaves two.
// Every hub that learns of both settles them, so that two never stay even when the hub that made
// them is gone: it keeps the record stored first (the earlier creation time, then the lower id) and
// deletes the others. A record known only from another hub's live commands has no service time
// and is no part of this until the service names it. Settling never takes a person's undo: the
// later records of a shape whose records an undo brought back wait (deferred, shown nowhere) until
// no undo is under way on their board. Also the records the service deleted, and the shapes erased
// on this hub. Only the bookkeeping: the caller sends the deletions and shows the shape under the
// record kept. GUI thread only.
class ShapeRecords
{
public:
    using Key = QPair<QUuid, BoardKey>;

    struct Record
    {
        BoardKey board;
        QByteArray externalId;
        qint64 creationTs = 0;
    };

    // What learning of a record decided for its shape: nothing (a record known already, or one
    // known deleted), or the record kept and the others to delete now.
    struct Settled
    {
        bool settled = false;
        Record kept;
        QList<Record> toDelete;
        // A record of the shape came back (an undo brought it): an undo is under way on the board.
        bool restored = false;
    };

    // The creation of the shape was sent more than once (a retry): the service may hold two records.
    void createdAgain(const QUuid& shape) { m_createdAgain.insert(shape); }

    // A record of the shape that this hub learned of (announced, answered, or read with a board).
    // A record known deleted is not heard again (a board's answer read before its deletion, or a
    // shape still shown under it until the deletion reaches the board, says nothing new): it
    // stands again only when its creation is announced again.
    Settled heard(const QUuid& shape, const BoardKey& board, const QByteArray& externalId, qint64 creationTs);
    // The service announced the creation of the record (another hub's, or an undo's that brings a
    // deleted one back): it stands, and is heard as above.
    Settled announced(const QUuid& shape, const BoardKey& board, const QByteArray& externalId, qint64 creationTs);
    // The record the service stored of a shape made here (its creation's answer, or a look-up of
    // its board): it stands, and is heard as above.
    Settled stored(const QUuid& shape, const BoardKey& board, const QByteArray& externalId, qint64 creationTs)
    {
        return announced(shape, board, externalId, creationTs);
    }
    // Whether the service named the record of the shape on the board (and it is not known deleted).
    bool knows(const QUuid& shape, const BoardKey& board, const QByteArray& externalId) const;

    // Later records whose deletion waits until no undo is under way on their board: shown nowhere
    // meanwhile.
    void defer(const QUuid& shape, const QList<Record>& records);
    // The deferred records of the board, now to be deleted (noted as sent).
    QList<QPair<QUuid, Record>> takeDeferred(const BoardKey& board);
    // The deferred records of the shape, whose deletion goes with the shape's erasure (noted as sent).
    QList<Record> takeDeferredOf(const QUuid& shape, const BoardKey& board);

    // The record of the shape on the board known to stand (heard, or kept by a settle); empty when
    // none is known.
    QByteArray standing(const QUuid& shape, const BoardKey& board) const;
    // Whether settling deletes the record (a later one than the record kept).
    bool settledAway(const QUuid& shape, const BoardKey& board, const QByteArray& externalId) const;

    // Records the service deleted (its answer, or its announcement). Returns the shapes whose every
    // record known to stand is gone with them (erased, or undone).
    QList<Key> gone(const QStringList& externalIds);
    // The boards of the second records deleted by settling.
    QList<BoardKey> boardsOfSettledAway() const;
    // The connection was lost: an undo may have brought back a deleted record unannounced.
    void deletionsMayBeUndone() { m_deleted.clear(); }

    // The shape on the board is erased on this hub (by the user, or by another hub while this hub
    // stored it); externalId, when there is one, is a record of it deleted for that.
    void erased(const QUuid& shape, const BoardKey& board, const QByteArray& externalId);
    // Whether the record is one of an erased shape stored after the erasure under another id than
    // those deleted for it (a creation that reached the service late): it is noted as deleted, and
    // is to be deleted. A record deleted for the erasure that comes back (an undo or a redo) is not.
    bool erasedAgain(const QUuid& shape, const BoardKey& board, const QByteArray& externalId);

private:
    // A record known of a shape that has, or may have, more than one.
    struct Known
    {
        Record record;
        // Its deletion as a second record: none, waiting for no undo to be under way, sent, or
        // done (a record done with that comes again was restored, by an undo: it waits again); or
        // deleted otherwise (erased), which leaves it out of what is kept until it comes again.
        enum Deletion { Kept, Deferred, Sent, Done, Gone };
        Deletion deletion = Kept;
    };

    // Another record of the shape on the board is known: every one but the first stored is to be
    // deleted (once).
    Settled _settle(const QUuid& shape, const BoardKey& board, const QByteArray& externalId, qint64 creationTs);

    // Records remembered, at most: beyond, the memory starts again.
    static constexpr int maxRecords = 200000;

    QSet<QUuid> m_createdAgain;
    // Of each shape (on its board) that has, or may have, more than one record: the records known.
    QHash<Key, QList<Known>> m_records;
    // The first record heard of every other shape, to tell a second one when it comes, and which
    // shape each of them is (a record deleted is forgotten: its shape may come back under another
    // record, as a service's undo may bring it).
    QHash<Key, Record> m_heard;
    QHash<QByteArray, Key> m_heardShapes;
    // Records the service deleted, until their creation is announced again.
    QSet<QByteArray> m_deleted;
    // Shapes erased on this hub, with the records of them deleted for that.
    QHash<Key, QSet<QByteArray>> m_erased;
};
