#pragma once

#include "canvas/BoardKey.h"
#include "canvas/ShapeRecords.h"

#include <QByteArray>
#include <QUuid>

class BoardRoom;
class IShape;
class OpenBoard;
class ShapeModel;
class WhiteboardTarget;

// What settling asks of the writes: the deletion of a later record, and the present state of a
// shape written to the record kept.
class RecordWrites
{
public:
    virtual ~RecordWrites();
    virtual void deleteLaterRecord(const BoardKey& board, const QUuid& shape, const QByteArray& externalId) = 0;
    virtual void rewriteToKeptRecord(ShapeModel* model) = 0;
};

// The records of each shape that the service names (ShapeRecords) and their settling: a shape
// stored twice keeps, on every hub, the record stored first, and the others are deleted by the
// hubs that learn of them, never while an undo is under way on their board (something left to
// redo, or a record just brought back by one): they wait, shown nowhere, until the board's status
// says nothing is left to redo. The shape on show goes on under the record kept. GUI thread only.
class RecordSettling
{
public:
    // The whiteboard shows the open board's shapes, the room tells other hubs which record a shape
    // shows; writes sends what settling decides.
    RecordSettling(const OpenBoard& board, const WhiteboardTarget& target, const BoardRoom& room, RecordWrites& writes);

    ShapeRecords& records() { return m_records; }
    const ShapeRecords& records() const { return m_records; }

    // A record the service named: heard (a board's answer, or another record of a shape shown),
    // announced (its creation, or an undo's that brings a deleted one back), or stored (the answer
    // of this hub's own creation, or its look-up). Two records of one shape are settled then.
    void heard(const QUuid& shape, const BoardKey& board, const QByteArray& externalId, qint64 creationTs);
    void announced(const QUuid& shape, const BoardKey& board, const QByteArray& externalId, qint64 creationTs);
    void stored(const QUuid& shape, const BoardKey& board, const QByteArray& externalId, qint64 creationTs);
    // A shape of the open board shown under a record that only live commands named (another hub's
    // ExternalId) and that the service has not named here: the record the service names is the one
    // it shows meanwhile (its time is known; the other's is not, and it settles nothing).
    void showServiceRecord(IShape* shape, const QByteArray& externalId, qint64 creationTs);
    // The open board's undo/redo status as the service gives it: once nothing is left to redo, the
    // later records whose deletion waited for that go.
    void undoStatusShown(const BoardKey& board, bool redoEnabled);

private:
    void _settle(const QUuid& shape, const ShapeRecords::Settled& settled);
    // Whether a later record of the board may be deleted now: the board is shown, and nothing is
    // left to redo there (a deletion now would take that away).
    bool _maySettle(const BoardKey& board) const;

    const OpenBoard& m_board;
    const WhiteboardTarget& m_target;
    const BoardRoom& m_room;
    RecordWrites& m_writes;
    ShapeRecords m_records;
};
