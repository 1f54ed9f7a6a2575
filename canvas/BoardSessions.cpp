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
    // Its answers may still come: they belong to a visit that ended.
    for (quint64 request : m_current->unanswered())
        m_ofEndedVisits.insert(request, m_current->visit());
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
    if (asked == Asked::Records || !m_current)
        m_ofNoVisit.insert(request);
    else
        m_current->file(request, asked == Asked::Load ? BoardSession::Request::Load : BoardSession::Request::Undo);
}

bool BoardSessions::isPending(quint64 request) const
{
    return (m_current && m_current->filed(request)) || m_ofEndedVisits.contains(request) || m_ofNoVisit.contains(request);
}

BoardSessions::Fate BoardSessions::fateOf(quint64 request) const
{
    if (m_current) {
        if (const std::optional<BoardSession::Request> asked = m_current->filed(request)) {
            if (*asked == BoardSession::Request::Load && request != m_current->loadRequest())
                return Fate::Superseded;
            return Fate::Current;
        }
    }
    const auto ended = m_ofEndedVisits.constFind(request);
    if (ended == m_ofEndedVisits.cend())
        return Fate::None;
    return m_current && ended->board == m_current->board() ? Fate::EarlierVisit : Fate::BoardLeft;
}

BoardSessions::Fate BoardSessions::answered(quint64 request)
{
    const Fate fate = fateOf(request);
    if (m_current)
        m_current->forget(request);
    m_ofEndedVisits.remove(request);
    m_ofNoVisit.remove(request);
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
