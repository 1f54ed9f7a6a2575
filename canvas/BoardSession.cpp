#include "canvas/BoardSession.h"

#include "canvas/persistence/SharedModel.h"

#include <utility>

BoardSession::BoardSession(const BoardVisit& visit, std::unique_ptr<SharedModel> sharedModel, VisitHost* host)
    : m_visit(visit)
    , m_sharedModel(std::move(sharedModel))
    , m_host(host)
{
    if (m_host)
        m_host->visitBegins(*this);
}

BoardSession::~BoardSession()
{
    if (m_host)
        m_host->visitEnds(*this, m_ending == Ending::Left);
}

std::optional<BoardSession::UndoStatus> BoardSession::takeHeldStatus()
{
    return std::exchange(m_heldStatus, std::nullopt);
}

