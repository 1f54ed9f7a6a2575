#include "canvas/BoardSessions.h"

#include "canvas/persistence/SharedModel.h"

BoardSessions::~BoardSessions()
{
    // The host ended its visit before it went; one left then ends on its own.
    if (m_current)
        m_current->forgetHost();
}

BoardSession& BoardSessions::begin(const BoardKey& board, std::unique_ptr<SharedModel> sharedModel, VisitHost* host)
{
    end(BoardSession::Ending::Left);
    m_current = std::make_unique<BoardSession>(BoardVisit { board, ++m_lastNumber }, std::move(sharedModel), host);
    return *m_current;
}

void BoardSessions::end(BoardSession::Ending ending)
{
    if (!m_current)
        return;
    m_current->setEnding(ending);
    // Its end runs while it is still the visit on show: what its host lets go of in the room
    // names its board, and the parts that drop what they held of it find it.
    delete m_current.get();
    m_current.release();
}

BoardSessions::Fate BoardSessions::fateOfEvent(const QString& workspaceId) const
{
    if (!m_current || workspaceId.isEmpty() || m_current->board().first != workspaceId.toUtf8())
        return Fate::None;
    return Fate::Current;
}

BoardSessions::Fate BoardSessions::fateOfEvent(const QString& workspaceId, const QString& boardId) const
{
    const Fate fate = fateOfEvent(workspaceId);
    if (fate == Fate::Current && (boardId.isEmpty() || m_current->board().second != boardId.toUtf8()))
        return Fate::BoardLeft;
    return fate;
}

void BoardSessions::file(quint64 request, Asked asked)
{
    if (request == 0)
        return;
    const bool forShow = asked != Asked::Records && m_current;
    m_requests.insert(request, { forShow ? m_current->visit() : BoardVisit(), forShow ? asked : Asked::Records });
    if (forShow && asked == Asked::Load)
        m_current->setLoadRequest(request);
}

BoardSessions::Fate BoardSessions::fateOf(quint64 request) const
{
    const auto filed = m_requests.constFind(request);
    if (filed == m_requests.cend() || filed->visit.isNone())
        return Fate::None;
    if (!m_current)
        return Fate::BoardLeft;
    if (filed->visit == m_current->visit()) {
        if (filed->asked == Asked::Load && request != m_current->loadRequest())
            return Fate::Superseded;
        return Fate::Current;
    }
    return filed->visit.board == m_current->board() ? Fate::EarlierVisit : Fate::BoardLeft;
}

BoardSessions::Fate BoardSessions::answered(quint64 request)
{
    const Fate fate = fateOf(request);
    m_requests.remove(request);
    return fate;
}

bool BoardSessions::admitsCommand(const QString& board, bool joinConfirmed) const
{
    if (!m_current)
        return false;
    if (board.isEmpty())
        return joinConfirmed;
    return board.toUtf8() == m_current->board().second;
}
