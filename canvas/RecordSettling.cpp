/*
 * Hands each record named for a shape to ShapeRecords and acts on the result. heard, announced and
 * stored differ only in the ShapeRecords method they call; all three end in _settle, which deletes
 * or defers the later records and moves the shape on show to the record kept. Deferred deletions
 * are sent from undoStatusShown.
 */
#include "canvas/RecordSettling.h"

#include "app/Logging.h"
#include "canvas/OpenBoard.h"
#include "canvas/WhiteboardTarget.h"
#include "canvas/realtime/BoardRoom.h"
#include "whiteboard/WhiteboardCanvas.h"
#include "whiteboard/items/IShape.h"
#include "whiteboard/realtime/MoxelAPIRealTimeListener.h"
#include "whiteboard/shapes/ShapeModel.h"

RecordWrites::~RecordWrites() = default;

RecordSettling::RecordSettling(const OpenBoard& board, const WhiteboardTarget& target, const BoardRoom& room,
                               RecordWrites& writes)
    : m_board(board)
    , m_target(target)
    , m_room(room)
    , m_writes(writes)
{
}

void RecordSettling::heard(const QUuid& shape, const BoardKey& board, const QByteArray& externalId, qint64 creationTs)
{
    _settle(shape, m_records.heard(shape, board, externalId, creationTs));
}

void RecordSettling::announced(const QUuid& shape, const BoardKey& board, const QByteArray& externalId, qint64 creationTs)
{
    _settle(shape, m_records.announced(shape, board, externalId, creationTs));
}

void RecordSettling::stored(const QUuid& shape, const BoardKey& board, const QByteArray& externalId, qint64 creationTs)
{
    _settle(shape, m_records.stored(shape, board, externalId, creationTs));
}

void RecordSettling::showServiceRecord(IShape* shape, const QByteArray& externalId, qint64 creationTs)
{
    ShapeModel* model = shape ? shape->model() : nullptr;
    const BoardKey board = m_board.openBoard();
    // Needs externalId to be known to m_records for the open board already, and the record now
    // shown to be unknown there. A shape that shows no record yet is left as it is.
    if (!model || externalId.isEmpty() || model->externalId() == externalId || model->externalId().isEmpty()
        || m_records.knows(model->uuid(), board, model->externalId()) || !m_records.knows(model->uuid(), board, externalId))
        return;
    LOG_INFO << "Shape" << model->uuid() << "shows record" << externalId << "in place of" << model->externalId()
             << ", which only live commands named";
    shape->setExternalId(externalId);
    model->setExternalId(externalId);
    model->setCreationDate(double(creationTs));
}

bool RecordSettling::_maySettle(const BoardKey& board) const
{
    // Without a whiteboard, or for a board that is not open, the redo state cannot be read, so the
    // answer is no and the deletion waits.
    WhiteboardCanvas* whiteboard = m_target.whiteboard();
    return whiteboard && board == m_board.openBoard() && !whiteboard->redoEnabled();
}

void RecordSettling::_settle(const QUuid& shape, const ShapeRecords::Settled& settled)
{
    if (!settled.settled)
        return;
    const ShapeRecords::Record& kept = settled.kept;
    // A deletion now would be a step of the board's undo history: while an undo is under way there
    // (something left to redo, or a record just brought back by one) it would take the person's
    // redo, and the next undo would only bring the record back. It waits, shown nowhere.
    if (!settled.toDelete.isEmpty() && (settled.restored || !_maySettle(settled.toDelete.first().board))) {
        LOG_INFO << "Shape" << shape << "is stored twice; the later records" << settled.toDelete.size()
                 << "wait to be deleted until no undo is under way on board" << settled.toDelete.first().board.second;
        // The list waits or goes as a whole: one restored record, or a first record whose board
        // may not settle, defers all of it.
        m_records.defer(shape, settled.toDelete);
    } else {
        for (const ShapeRecords::Record& other : settled.toDelete) {
            LOG_WARN << "Shape" << shape << "is stored twice, as" << kept.externalId << "and" << other.externalId
                     << "; deleting the later record";
            m_writes.deleteLaterRecord(other.board, shape, other.externalId);
        }
    }
    // The shape on the open board goes on under the record kept, with its present state.
    WhiteboardCanvas* whiteboard = m_target.whiteboard();
    // Reached after a deferral too: the shape moves to the kept record even while the later ones
    // still wait to be deleted.
    IShape* item = whiteboard && kept.board == m_board.openBoard() ? whiteboard->getShape(shape) : nullptr;
    ShapeModel* model = item ? item->model() : nullptr;
    // Stopping when the kept record is already shown avoids announcing and rewriting it again each
    // time the same pair is settled.
    if (!model || model->externalId() == kept.externalId || model->externalId().isEmpty())
        return;
    // A shape showing B when A is kept takes A's id and creation time here, on both item and
    // model. This comes before the rewrite, which is given only the model and so must find the
    // kept id in it.
    item->setExternalId(kept.externalId);
    model->setExternalId(kept.externalId);
    model->setCreationDate(double(kept.creationTs));
    // Without a listener nothing is announced, but the rewrite below still takes place.
    if (MoxelAPIRealTimeListener* listener = m_room.listener())
        listener->sendExternalId(model->id(), kept.externalId);
    m_writes.rewriteToKeptRecord(model);
}

void RecordSettling::undoStatusShown(const BoardKey& board, bool redoEnabled)
{
    // A status for a board that is not open releases nothing; its deferred records go on waiting.
    if (redoEnabled || board != m_board.openBoard())
        return;
    for (const auto& [shape, record] : m_records.takeDeferred(board)) {
        LOG_INFO << "No undo under way on board" << board.second << ": deleting" << record.externalId
                 << ", a later record of shape" << shape;
        m_writes.deleteLaterRecord(board, shape, record.externalId);
    }
}
