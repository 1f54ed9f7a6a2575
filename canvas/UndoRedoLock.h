#pragma once

#include "canvas/BoardKey.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>

class BoardPersistence;
class BoardSessions;
class ServiceWrites;
class ShapeModel;
class WhiteboardTarget;

// The undo/redo lock this hub holds on its boards at the service, counted per board: the
// whiteboard takes it while the user acts, and each picture or document upload holds it until
// its item is stored. Also the undo and redo requests, each filed with the board sessions for the
// visit it was asked in: an answer that comes once the hub has left that visit changes nothing
// shown. An undo or redo pressed while this hub's writes of the board are under way (sent, behind
// another, or waiting for a retry) waits until they are all stored or given up, so that the
// service undoes what the person last did; those pressed meanwhile follow in order, and the
// buttons are disabled until they are sent. Leaving the visit drops them. GUI thread only.
class UndoRedoLock : public QObject
{
    Q_OBJECT

public:
    // The persistence holds the lock on the open board, the whiteboard shows an upload in progress.
    UndoRedoLock(BoardSessions& sessions, const WhiteboardTarget& target, const BoardPersistence& persistence,
                 ServiceWrites& writes);

    int holds(const BoardKey& board) const { return m_holds.value(board); }
    void lock();
    void unlock();
    // Every hold of board goes, whoever took it.
    void releaseAll(const BoardKey& board);

    // A hold for the upload of model's picture or document, until endUploadHold of its id.
    void startUploadHold(ShapeModel* model);
    // False when id holds none (a hold ends once, by its own item's answer).
    bool endUploadHold(const QByteArray& id);
    // The uploads of a board being left hold nothing any more.
    void forgetUploadHolds() { m_uploadHolds.clear(); }

    void undo();
    void redo();
    // An undo or redo waits for the board's writes.
    bool waiting() const { return !m_waiting.isEmpty(); }
    // The undo/redo availability the service gives for the board on show: the whiteboard's buttons
    // show it, both disabled while an undo or redo waits.
    void showAvailability(bool undoEnabled, bool redoEnabled);
    bool undoShown() const { return m_undoEnabled; }
    bool redoShown() const { return m_redoEnabled; }
    // The visit they were pressed in ends: those waiting are not sent.
    void dropWaiting();
    // The answer to an undo or redo request: failed, or nothing left to undo or redo.
    void answered(quint64 request, bool failed, bool nothingLeft, bool isUndo);

signals:
    // The service could not perform an undo or redo (not "nothing to undo").
    void undoRedoFailed();
    // The visit on show has nothing left to undo (isUndo) or to redo.
    void nothingLeftToDo(bool isUndo);

private:
    // Sends the undo (or redo) now, or keeps it until the board's writes are through.
    void _ask(bool isUndo);
    void _send(bool isUndo);
    // No write of board is under way any more: what waited goes, in the order it was pressed.
    void _boardSettled(const BoardKey& board);
    void _applyAvailability();

    BoardSessions& m_sessions;
    const WhiteboardTarget& m_target;
    const BoardPersistence& m_store;
    ServiceWrites& m_writes;
    QHash<BoardKey, int> m_holds;
    // The undos (true) and redos waiting, in the order pressed, and their board.
    QList<bool> m_waiting;
    BoardKey m_waitingBoard;
    bool m_undoEnabled = false;
    bool m_redoEnabled = false;
    QSet<QByteArray> m_uploadHolds;
};
