/*
 * Counts the locks held on each board, and sends the user's undo and redo requests in order once
 * the board's writes have ended. _ask sends at once or queues; ServiceWrites::boardSettled then
 * empties the queue through _boardSettled, and the outcome comes in at answered. While requests
 * wait, _applyAvailability shows both actions disabled. The queue belongs to one board, so
 * dropWaiting has to run when that board is left.
 */
#include "canvas/UndoRedoLock.h"

#include "app/Logging.h"
#include "canvas/BoardPersistence.h"
#include "canvas/BoardSessions.h"
#include "canvas/ServiceWrites.h"
#include "canvas/WhiteboardTarget.h"
#include "canvas/persistence/PersistenceAPI.h"
#include "whiteboard/WhiteboardCanvas.h"
#include "whiteboard/shapes/MoxelTypes.h"
#include "whiteboard/shapes/ShapeModel.h"

UndoRedoLock::UndoRedoLock(BoardSessions& sessions, const WhiteboardTarget& target, const BoardPersistence& persistence,
                           ServiceWrites& writes)
    : m_sessions(sessions)
    , m_target(target)
    , m_store(persistence)
    , m_writes(writes)
{
    connect(&m_writes, &ServiceWrites::boardSettled, this, &UndoRedoLock::_boardSettled);
}

void UndoRedoLock::lock()
{
    const BoardKey board = m_sessions.openBoard();
    if (board.first.isEmpty()) {
        LOG_WARN << "No board open to lock";
        return;
    }
    // Holds nest: each one is counted and passed on, and needs its own unlock, or releaseAll for
    // those left over.
    ++m_holds[board];
    if (PersistenceAPI* persistence = m_store.persistence())
        persistence->lock(board.first, board.second);
}

void UndoRedoLock::unlock()
{
    // The board open now, not the one lock was called on: the holds of a board that was left are
    // given back by releaseAll.
    const BoardKey board = m_sessions.openBoard();
    auto found = m_holds.find(board);
    if (found == m_holds.end() || found.value() <= 0) {
        LOG_INFO << "No hold of board" << board.second << "to release";
        return;
    }
    if (--found.value() == 0)
        m_holds.erase(found);
    if (PersistenceAPI* persistence = m_store.persistence())
        persistence->unlock(board.first, board.second);
}

void UndoRedoLock::releaseAll(const BoardKey& board)
{
    // Taking the count out leaves nothing for a later unlock to release again. Three holds give
    // three unlock calls, a board without any gives none.
    const int holds = m_holds.take(board);
    for (int i = 0; i < holds && m_store.persistence(); ++i)
        m_store.persistence()->unlock(board.first, board.second);
}

void UndoRedoLock::startUploadHold(ShapeModel* model)
{
    const QByteArray id = model->id();
    // One hold per model id, however often it is started, because endUploadHold releases it once.
    if (m_uploadHolds.contains(id))
        return;
    m_uploadHolds.insert(id);
    lock();
    if (WhiteboardCanvas* whiteboard = m_target.whiteboard())
        whiteboard->setActionInProgress(true);
    model->setCurrentState(MoxelTypes::Persisting);
}

bool UndoRedoLock::endUploadHold(const QByteArray& id)
{
    if (!m_uploadHolds.remove(id))
        return false;
    unlock();
    if (WhiteboardCanvas* whiteboard = m_target.whiteboard())
        whiteboard->setActionInProgress(false);
    return true;
}

void UndoRedoLock::undo()
{
    _ask(true);
}

void UndoRedoLock::redo()
{
    _ask(false);
}

void UndoRedoLock::_ask(bool isUndo)
{
    const BoardKey board = m_sessions.openBoard();
    if (!m_store.persistence())
        return;
    const int underWay = m_writes.underWayOn(board);
    // Writes waiting for a retry count as under way too. A queue holds a request back even at zero
    // writes: boardSettled comes only when the event loop turns, and a redo asked before that
    // would overtake the undo waiting.
    if (underWay == 0 && m_waiting.isEmpty()) {
        _send(isUndo);
        return;
    }
    LOG_INFO << (isUndo ? "Undo" : "Redo") << "of board" << board.second << "waits for" << underWay
             << "writes of it to be stored";
    m_waitingBoard = board;
    m_waiting.append(isUndo);
    if (m_waiting.size() == 1)
        _applyAvailability();
}

void UndoRedoLock::_send(bool isUndo)
{
    PersistenceAPI* persistence = m_store.persistence();
    if (!persistence)
        return;
    const BoardKey board = m_sessions.openBoard();
    // Redo is filed as Asked::Undo as well; answered later looks the request up by its number.
    m_sessions.file(isUndo ? persistence->undo(board.first, board.second) : persistence->redo(board.first, board.second),
                    BoardSessions::Asked::Undo);
}

void UndoRedoLock::_boardSettled(const BoardKey& board)
{
    // The signal comes for any board. If new writes have begun since, the queue stays for the next
    // signal.
    if (m_waiting.isEmpty() || board != m_waitingBoard || board != m_sessions.openBoard() || m_writes.underWayOn(board) > 0)
        return;
    // Emptied before sending, so a request made meanwhile cannot change the list being walked, and
    // the actions can be enabled again below.
    const QList<bool> waiting = std::exchange(m_waiting, {});
    for (bool isUndo : waiting)
        _send(isUndo);
    _applyAvailability();
}

void UndoRedoLock::showAvailability(bool undoEnabled, bool redoEnabled)
{
    // Stored as well as shown, so that what is told while requests wait takes effect once the
    // queue is empty.
    m_undoEnabled = undoEnabled;
    m_redoEnabled = redoEnabled;
    _applyAvailability();
}

void UndoRedoLock::_applyAvailability()
{
    if (WhiteboardCanvas* whiteboard = m_target.whiteboard()) {
        whiteboard->setUndoEnabled(m_undoEnabled && !waiting());
        whiteboard->setRedoEnabled(m_redoEnabled && !waiting());
    }
}

void UndoRedoLock::dropWaiting()
{
    if (m_waiting.isEmpty())
        return;
    LOG_INFO << m_waiting.size() << "undo or redo requests of board" << m_waitingBoard.second << "dropped: the board was left";
    m_waiting.clear();
    _applyAvailability();
}

void UndoRedoLock::answered(quint64 request, bool failed, bool nothingLeft, bool isUndo)
{
    // The session is asked first, so it hears of the answer even when there is no whiteboard.
    if (m_sessions.answered(request) != BoardSessions::Fate::Current || !m_target.whiteboard()) {
        LOG_INFO << (isUndo ? "Undo" : "Redo") << "answer" << request << "dropped: the visit it was asked in ended";
        return;
    }
    if (nothingLeft)
        emit nothingLeftToDo(isUndo);
    if (failed) {
        LOG_WARN << (isUndo ? "Undo" : "Redo") << "failed on board" << m_sessions.openBoard().second;
        emit undoRedoFailed();
    }
}
