#include "network/rest/responses/DeleteWorkspaceResponse.h"

namespace Plovant {

DeleteWorkspaceResponse::DeleteWorkspaceResponse(QObject* parent)
    : OutcomeResponse("Impossible to delete workspace:", &DeleteWorkspaceResponse::workspaceDeleted, parent)
{
}

} // namespace Plovant
