#include "canvas/BoardSession.h"

#include "canvas/persistence/SharedModel.h"

#include <utility>

BoardSession::BoardSession(const BoardVisit& visit, std::unique_ptr<SharedModel> sharedModel)
    : m_visit(visit)
    , m_sharedModel(std::move(sharedModel))
{
}

BoardSession::~BoardSession() = default;

QList<BoardSession::HeldUpdate> BoardSession::takeHeldUpdates()
{
    return std::exchange(m_heldUpdates, {});
}

QStringList BoardSession::takeHeldDeletions()
{
    return std::exchange(m_heldDeletions, {});
}

std::optional<BoardSession::UndoStatus> BoardSession::takeHeldStatus()
{
    return std::exchange(m_heldStatus, std::nullopt);
}

void BoardSession::dropHeld()
{
    m_heldUpdates.clear();
    m_heldDeletions.clear();
    m_heldStatus.reset();
}
