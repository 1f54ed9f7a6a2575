/*
 * Numbers visits from 1 and judges later arrivals against the current one.
 */
#include "canvas/BoardVisits.h"

BoardVisit BoardVisits::begin(const BoardKey& board)
{
    m_current = { board, ++m_lastNumber };
    return m_current;
}

BoardVisits::Fate BoardVisits::fateOf(const BoardVisit& visit) const
{
    if (visit.isNone())
        return Fate::None;
    if (visit == m_current)
        return Fate::Current;
    // With board A as visit 1, B as 2 and A again as 3, visit 1 is EarlierVisit and 2 is
    // BoardLeft.
    if (!m_current.isNone() && visit.board == m_current.board)
        return Fate::EarlierVisit;
    return Fate::BoardLeft;
}
