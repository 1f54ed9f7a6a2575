#include "canvas/UndoRedoLock.h"

#include "app/Logging.h"
#include "canvas/BoardPersistence.h"
#include "canvas/OpenBoard.h"
#include "canvas/WhiteboardTarget.h"
#include "canvas/persistence/PersistenceAPI.h"
#include "whiteboard/WhiteboardCanvas.h"
#include "whiteboard/shapes/MoxelTypes.h"
#include "whiteboard/shapes/ShapeModel.h"

UndoRedoLock::UndoRedoLock(const OpenBoard& board, const WhiteboardTarget& target, const BoardPersistence& persistence)
    : m_board(board)
    , m_target(target)
    , m_store(persistence)
{
}

void UndoRedoLock::lock()
{
    const BoardKey board = m_board.openBoard();
    if (board.first.isEmpty()) {
        LOG_WARN << "CanvasManager::onLockUndoRedo" << "No board open";
        return;
    }
    ++m_holds[board];
    if (PersistenceAPI* persistence = m_store.persistence())
        persistence->lock(board.first, board.second);
}

void UndoRedoLock::unlock()
{
    const BoardKey board = m_board.openBoard();
    auto found = m_holds.find(board);
    if (found == m_holds.end() || found.value() <= 0) {
        LOG_INFO << "CanvasManager::onUnlockUndoRedo" << "No hold of board" << board.second << "to release";
        return;
    }
    if (--found.value() == 0)
        m_holds.erase(found);
    if (PersistenceAPI* persistence = m_store.persistence())
        persistence->unlock(board.first, board.second);
}

void UndoRedoLock::releaseAll(const BoardKey& board)
{
    const int holds = m_holds.take(board);
    for (int i = 0; i < holds && m_store.persistence(); ++i)
        m_store.persistence()->unlock(board.first, board.second);
}

void UndoRedoLock::startUploadHold(ShapeModel* model)
{
    const QByteArray id = model->id();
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
    PersistenceAPI* persistence = m_store.persistence();
    if (!persistence)
        return;
    const BoardVisit visit = m_board.visits().current();
    if (const quint64 request = persistence->undo(visit.board.first, visit.board.second))
        m_undoRequests.insert(request, visit);
}

void UndoRedoLock::redo()
{
    PersistenceAPI* persistence = m_store.persistence();
    if (!persistence)
        return;
    const BoardVisit visit = m_board.visits().current();
    if (const quint64 request = persistence->redo(visit.board.first, visit.board.second))
        m_undoRequests.insert(request, visit);
}

void UndoRedoLock::answered(quint64 request, bool failed, bool nothingLeft, bool isUndo)
{
    const BoardVisit visit = m_undoRequests.take(request);
    const BoardKey board = visit.board;
    WhiteboardCanvas* whiteboard = m_target.whiteboard();
    if (!m_board.visits().isCurrent(visit) || !whiteboard) {
        LOG_INFO << (isUndo ? "Undo" : "Redo") << "answer of board" << board.second << "dropped: that visit of it ended";
        return;
    }
    if (nothingLeft) {
        if (isUndo)
            whiteboard->setUndoEnabled(false);
        else
            whiteboard->setRedoEnabled(false);
    }
    if (failed) {
        LOG_WARN << (isUndo ? "Undo" : "Redo") << "failed on board" << board.second;
        emit undoRedoFailed();
    }
}
