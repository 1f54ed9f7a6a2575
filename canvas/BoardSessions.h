#pragma once

#include "canvas/BoardKey.h"
#include "canvas/BoardSession.h"

#include <QHash>
#include <QSet>
#include <QString>

#include <memory>

class SharedModel;

// The boards the hub shows, one visit (BoardSession) at a time, and the one place that decides what
// becomes of what arrives for a visit. Every request asked for a visit (a load of its board, an
// undo or redo) is filed by the visit under the number the persistence gave it (and kept here with
// its visit once the visit has ended, until its answer); its answer or error asks fateOf, and only
// an answer of the visit on show changes the board on show (of a load, only its last request). A
// live command asks admitsCommand, another hub's event fateOfEvent. Whatever waited for a visit's
// load waits in the board's one queue of held updates, which goes as the visit ends. Also the one
// record of which board is on show. GUI thread only.
class BoardSessions
{
public:
    enum class Fate {
        // Its visit is the one on show.
        Current,
        // A load of the visit on show asked for again since: its last request is the one shown.
        Superseded,
        // Its board is on show again, in a later visit: it saw the board as it was then.
        EarlierVisit,
        // Its board is not on show (another board is, or none).
        BoardLeft,
        // It belongs to no visit: asked for a board's records only, or never asked by this hub.
        None
    };
    // What a request was asked for.
    enum class Asked { Load, Records, Undo };

    BoardSessions() = default;
    BoardSessions(const BoardSessions&) = delete;
    BoardSessions& operator=(const BoardSessions&) = delete;
    ~BoardSessions();

    // A new visit of board with its shared model, the one on show from now on; host hears it begin
    // and end. One still on show ends first, left.
    BoardSession& begin(const BoardKey& board, std::unique_ptr<SharedModel> sharedModel, VisitHost* host);
    // No board is on show any more: the visit ends as ending says, with all it held.
    void end(BoardSession::Ending ending);

    BoardSession* current() const { return m_current.get(); }
    // The board on show; none without one.
    BoardKey openBoard() const { return m_current ? m_current->board() : BoardKey(); }
    bool shows(const BoardKey& board) const { return m_current && m_current->board() == board; }

    // A request asked now: a load or undo of the visit on show, which the visit files itself, or a
    // load of a board's records (or one asked with no board on show), which belongs to no visit.
    void file(quint64 request, Asked asked);
    // What becomes of an answer or error of the request; it stays filed (another answer of it
    // may follow: a load's undo/redo status before its items).
    Fate fateOf(quint64 request) const;
    // The same, for the request's last answer: it is forgotten.
    Fate answered(quint64 request);
    // Whether the request is filed and unanswered.
    bool isPending(quint64 request) const;
    // What becomes of another hub's event of a workspace that names no board (a deletion of items,
    // a change of the workspace or of its hubs): Current when a board of it is on show, else None.
    Fate fateOfEvent(const QString& workspaceId) const;
    // The same for an item's creation or update, which names its board: Current when that board
    // is on show, BoardLeft when another board of the workspace is (or the item names none).
    Fate fateOfEvent(const QString& workspaceId, const QString& boardId) const;
    // Whether a live command that names board (empty: none) counts now for the board on show: one
    // that names it at once, one that names none only once the room's join is confirmed
    // (joinConfirmed); one of another board, or with no board on show, never.
    bool admitsCommand(const QString& board, bool joinConfirmed) const;

private:
    std::unique_ptr<BoardSession> m_current;
    quint64 m_lastNumber = 0;
    // The unanswered requests of visits that ended, with their visit; those of no visit.
    QHash<quint64, BoardVisit> m_ofEndedVisits;
    QSet<quint64> m_ofNoVisit;
};
