#pragma once

#include "canvas/BoardKey.h"

#include <QtGlobal>

// One opening of a board: the board, and the number of that opening. Every opening is a visit of
// its own, also of a board shown before: what was asked for or received during one visit is
// never taken for another.
struct BoardVisit
{
    BoardKey board;
    quint64 number = 0;

    bool isNone() const { return number == 0; }
    bool operator==(const BoardVisit& other) const { return number == other.number && board == other.board; }
    bool operator!=(const BoardVisit& other) const { return !(*this == other); }
};

// The visits of the boards the hub shows, one at a time, and the one place that decides what
// becomes of what arrives for a visit: an answer to a request, an error, another hub's event held
// during a load, an undo's answer, a live command. Whatever carries the visit it belongs to asks
// fateOf when it arrives; only what belongs to the visit on show changes the board on show. What
// belongs to another visit is dropped, or kept for its board (a write's state, to be stored
// there), never shown. GUI thread only.
class BoardVisits
{
public:
    enum class Fate {
        // Its visit is the one on show.
        Current,
        // Its board is on show again, in a later visit: it saw the board as it was then.
        EarlierVisit,
        // Its board is not on show (another board is, or none).
        BoardLeft,
        // It belongs to no visit (asked for no board on show).
        None
    };

    // A new visit of board, the one on show from now on.
    BoardVisit begin(const BoardKey& board);
    // No board is on show any more.
    void end() { m_current = BoardVisit(); }

    const BoardVisit& current() const { return m_current; }
    bool isCurrent(const BoardVisit& visit) const { return !visit.isNone() && visit == m_current; }
    Fate fateOf(const BoardVisit& visit) const;

private:
    BoardVisit m_current;
    quint64 m_lastNumber = 0;
};
