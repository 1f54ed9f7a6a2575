/*
 * Ties a visit's beginning and end to this object's lifetime through the host, and files its
 * numbered requests in between.
 */
#include "canvas/BoardSession.h"

#include "canvas/persistence/SharedModel.h"

#include <utility>

BoardSession::BoardSession(const BoardVisit& visit, std::unique_ptr<SharedModel> sharedModel, VisitHost* host)
    : m_visit(visit)
    , m_sharedModel(std::move(sharedModel))
    , m_host(host)
{
    // BoardSessions stores the session only after this constructor returns, so the host must use
    // the reference, not current().
    if (m_host)
        m_host->visitBegins(*this);
}

BoardSession::~BoardSession()
{
    if (m_host)
        m_host->visitEnds(*this, m_ending == Ending::Left);
}

void BoardSession::file(quint64 request, Request asked)
{
    if (request == 0)
        return;
    m_requests.insert(request, asked);
    // After loads 5 and 8, both stay filed but loadRequest() gives 8, so 5 counts as superseded.
    if (asked == Request::Load)
        m_loadRequest = request;
}

std::optional<BoardSession::Request> BoardSession::filed(quint64 request) const
{
    const auto found = m_requests.constFind(request);
    if (found == m_requests.cend())
        return std::nullopt;
    return found.value();
}

std::optional<BoardSession::UndoStatus> BoardSession::takeHeldStatus()
{
    return std::exchange(m_heldStatus, std::nullopt);
}

