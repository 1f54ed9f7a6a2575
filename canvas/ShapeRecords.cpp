/*
 * Keeps which service records stand for each shape on its board, and picks the ones to delete when
 * a shape has several. A shape's first record sits in m_heard; a second one, or any record of a
 * shape created again, goes to m_records, where _settle gives each a deletion state. A settle
 * leaves one record Kept and returns the others, marked Sent, for the caller to delete or to hand
 * to defer until takeDeferred. Deletions told by the service come in through gone, which also
 * fills m_deleted, the set heard checks before it takes a record.
 */
#include "canvas/ShapeRecords.h"

#include "app/Logging.h"

#include <algorithm>

ShapeRecords::Settled ShapeRecords::heard(const QUuid& shape, const BoardKey& board, const QByteArray& externalId,
                                          qint64 creationTs)
{
    if (shape.isNull() || externalId.isEmpty() || board.second.isEmpty())
        return {};
    if (m_deleted.contains(externalId)) {
        LOG_INFO << "Record" << externalId << "of shape" << shape << "is deleted: it is not taken as standing";
        return {};
    }
    const Key key { shape, board };
    // A shape in m_records never goes back to m_heard, so its key is in one of the two maps at a
    // time. A shape created again is settled from its first record on, which is then returned as
    // kept with nothing to delete.
    if (m_records.contains(key) || m_createdAgain.contains(shape))
        return _settle(shape, board, externalId, creationTs);
    const auto first = m_heard.constFind(key);
    if (first == m_heard.cend()) {
        // Every record heard is one entry: a workspace's items, bounded all the same.
        if (m_heard.size() >= maxRecords) {
            // Both maps are emptied together, as each entry of one leads to the other. A shape
            // forgotten here takes its next record as its first.
            m_heard.clear();
            m_heardShapes.clear();
        }
        m_heard.insert(key, { board, externalId, creationTs });
        m_heardShapes.insert(externalId, key);
        return {};
    }
    // The same record again (an undo brought it back, or it was loaded again) is no second one.
    if (first->externalId == externalId)
        return {};
    // The reverse entry goes first: the iterator points into m_heard, and take removes what it
    // points to. The old record enters m_records as Kept, so _settle weighs both: with A stored at
    // 100 and B at 200, A is kept and B returned for deletion.
    m_heardShapes.remove(first->externalId);
    m_records[key].append(Known { m_heard.take(key) });
    return _settle(shape, board, externalId, creationTs);
}

ShapeRecords::Settled ShapeRecords::announced(const QUuid& shape, const BoardKey& board, const QByteArray& externalId,
                                              qint64 creationTs)
{
    // The id must leave m_deleted before heard checks it, or a record brought back would be turned
    // away and its Done or Gone entry would not become Kept again.
    m_deleted.remove(externalId);
    return heard(shape, board, externalId, creationTs);
}

ShapeRecords::Settled ShapeRecords::_settle(const QUuid& shape, const BoardKey& board, const QByteArray& externalId,
                                            qint64 creationTs)
{
    if (externalId.isEmpty() || board.second.isEmpty())
        return {};
    if (const auto heard = m_heard.constFind({ shape, board }); heard != m_heard.cend()) {
        m_heardShapes.remove(heard->externalId);
        m_heard.erase(heard);
    }
    QList<Known>& known = m_records[{ shape, board }];
    bool restored = false;
    for (Known& one : known) {
        if (one.record.externalId != externalId)
            continue;
        // Kept, Deferred or Sent: the record is known already and hearing it again decides
        // nothing. Done or Gone means it was deleted and now stands again, so it competes to be
        // kept like a new one.
        if (one.deletion != Known::Done && one.deletion != Known::Gone)
            return {};
        one.deletion = Known::Kept;
        restored = true;
    }
    if (!restored)
        known.append(Known { Record { board, externalId, creationTs } });
    // Equal times fall back to the id, so the order in which a hub heard the records does not
    // matter: ids b and a, both stored at 100, sort as a, b.
    std::sort(known.begin(), known.end(), [](const Known& a, const Known& b) {
        return a.record.creationTs != b.record.creationTs ? a.record.creationTs < b.record.creationTs
                                                          : a.record.externalId < b.record.externalId;
    });
    // The record kept is the first stored of those that stand.
    const auto first = std::find_if(known.cbegin(), known.cend(), [](const Known& one) { return one.deletion == Known::Kept; });
    if (first == known.cend())
        return {};
    Settled settled;
    settled.settled = true;
    settled.restored = restored;
    settled.kept = first->record;
    // Only Kept records turn to Sent, so no deletion is returned twice. If A (100) is kept with B
    // (200) Sent and C (50) arrives, C is kept, A alone is returned, and B stays Sent.
    for (Known& other : known) {
        if (other.deletion != Known::Kept || other.record.externalId == settled.kept.externalId)
            continue;
        other.deletion = Known::Sent;
        settled.toDelete.append(other.record);
    }
    return settled;
}

QByteArray ShapeRecords::standing(const QUuid& shape, const BoardKey& board) const
{
    const Key key { shape, board };
    if (const auto heard = m_heard.constFind(key); heard != m_heard.cend())
        return heard->externalId;
    const auto known = m_records.constFind(key);
    if (known == m_records.cend())
        return QByteArray();
    // At most one record is Kept here, since a settle leaves one and gone only takes away. Once
    // that one is Gone the result is empty, even if others are still Sent or Deferred.
    const auto kept = std::find_if(known->cbegin(), known->cend(), [](const Known& one) { return one.deletion == Known::Kept; });
    return kept == known->cend() ? QByteArray() : kept->record.externalId;
}

bool ShapeRecords::settledAway(const QUuid& shape, const BoardKey& board, const QByteArray& externalId) const
{
    const auto known = m_records.constFind({ shape, board });
    // Done counts, so the answer stays true once the deletion is confirmed. Gone does not: that
    // record was the kept one when the service deleted it.
    return known != m_records.cend() && std::any_of(known->cbegin(), known->cend(), [&externalId](const Known& one) {
        return one.record.externalId == externalId
            && (one.deletion == Known::Deferred || one.deletion == Known::Sent || one.deletion == Known::Done);
    });
}

bool ShapeRecords::knows(const QUuid& shape, const BoardKey& board, const QByteArray& externalId) const
{
    if (externalId.isEmpty() || m_deleted.contains(externalId))
        return false;
    const Key key { shape, board };
    if (const auto heard = m_heard.constFind(key); heard != m_heard.cend() && heard->externalId == externalId)
        return true;
    const auto known = m_records.constFind(key);
    return known != m_records.cend() && std::any_of(known->cbegin(), known->cend(), [&externalId](const Known& one) {
        return one.record.externalId == externalId && one.deletion != Known::Done && one.deletion != Known::Gone;
    });
}

void ShapeRecords::defer(const QUuid& shape, const QList<Record>& records)
{
    for (const Record& record : records) {
        const auto known = m_records.find({ shape, record.board });
        if (known == m_records.end())
            continue;
        // Meant for the toDelete list of a settle. A record already confirmed as deleted (Done) is
        // left as it is, so it gets no second deletion.
        for (Known& one : known.value())
            if (one.record.externalId == record.externalId && one.deletion == Known::Sent)
                one.deletion = Known::Deferred;
    }
}

QList<QPair<QUuid, ShapeRecords::Record>> ShapeRecords::takeDeferred(const BoardKey& board)
{
    QList<QPair<QUuid, Record>> deferred;
    for (auto known = m_records.begin(); known != m_records.end(); ++known) {
        if (known.key().second != board)
            continue;
        for (Known& one : known.value())
            if (one.deletion == Known::Deferred) {
                // Marked as it is taken, so a second call returns nothing: the caller must send
                // what it gets.
                one.deletion = Known::Sent;
                deferred.append({ known.key().first, one.record });
            }
    }
    return deferred;
}

QList<ShapeRecords::Record> ShapeRecords::takeDeferredOf(const QUuid& shape, const BoardKey& board)
{
    QList<Record> deferred;
    // Looked up without operator[]: an empty list left behind would send the shape's next record
    // to _settle instead of m_heard.
    const auto known = m_records.find({ shape, board });
    if (known == m_records.end())
        return deferred;
    for (Known& one : known.value())
        if (one.deletion == Known::Deferred) {
            one.deletion = Known::Sent;
            deferred.append(one.record);
        }
    return deferred;
}

QList<ShapeRecords::Key> ShapeRecords::gone(const QStringList& externalIds)
{
    // Cleared before the new ids go in, so that these are remembered: with 199999 held and 2
    // coming, the set restarts with those 2.
    if (m_deleted.size() + externalIds.size() > maxRecords)
        m_deleted.clear();
    for (const QString& text : externalIds)
        m_deleted.insert(text.toUtf8());
    QList<Key> erased;
    for (const QString& text : externalIds)
        if (const auto heard = m_heardShapes.constFind(text.toUtf8()); heard != m_heardShapes.cend()) {
            erased.append(heard.value());
            // m_heard goes first, because the key passed to it lives in the entry erased next.
            m_heard.remove(heard.value());
            m_heardShapes.erase(heard);
        }
    for (auto known = m_records.begin(); known != m_records.end(); ++known) {
        bool gone = false;
        for (Known& one : known.value())
            if (externalIds.contains(QString::fromUtf8(one.record.externalId))) {
                if (one.deletion == Known::Sent || one.deletion == Known::Deferred) {
                    one.deletion = Known::Done;
                } else if (one.deletion == Known::Kept) {
                    one.deletion = Known::Gone;
                    gone = true;
                }
            }
        // Only losing the Kept record reports the shape. With A Kept and B Sent, the deletion of B
        // returns nothing, while that of A returns the key.
        if (gone && std::none_of(known->cbegin(), known->cend(), [](const Known& one) { return one.deletion == Known::Kept; }))
            erased.append(known.key());
    }
    return erased;
}

QList<BoardKey> ShapeRecords::boardsOfSettledAway() const
{
    QList<BoardKey> boards;
    for (const QList<Known>& known : m_records)
        for (const Known& one : known)
            if (one.deletion != Known::Kept && one.deletion != Known::Gone && !boards.contains(one.record.board))
                boards.append(one.record.board);
    return boards;
}

void ShapeRecords::erased(const QUuid& shape, const BoardKey& board, const QByteArray& externalId)
{
    if (shape.isNull() || board.second.isEmpty())
        return;
    // A workspace's erasures, bounded all the same.
    if (m_erased.size() >= maxRecords)
        m_erased.clear();
    // The entry is made even without an id, so that erasedAgain knows the shape as erased and
    // takes whatever record turns up later as a late one.
    QSet<QByteArray>& deleted = m_erased[{ shape, board }];
    if (!externalId.isEmpty())
        deleted.insert(externalId);
}

bool ShapeRecords::erasedAgain(const QUuid& shape, const BoardKey& board, const QByteArray& externalId)
{
    const auto found = m_erased.find({ shape, board });
    if (found == m_erased.end() || externalId.isEmpty() || found->contains(externalId))
        return false;
    // Noted at once, so a late record answers true a single time: after an erasure that deleted a,
    // a late b gives true, then false, and a gives false.
    found->insert(externalId);
    return true;
}
