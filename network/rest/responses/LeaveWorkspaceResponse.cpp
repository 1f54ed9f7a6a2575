#include "network/rest/responses/LeaveWorkspaceResponse.h"

namespace Plovant {

LeaveWorkspaceResponse::LeaveWorkspaceResponse(QObject* parent)
    : OutcomeResponse("Impossible to leave workspace:", &LeaveWorkspaceResponse::workspaceLeft, parent)
{
}

} // namespace Plovant
