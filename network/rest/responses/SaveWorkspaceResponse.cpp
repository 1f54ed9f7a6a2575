#include "network/rest/responses/SaveWorkspaceResponse.h"

namespace Plovant {

SaveWorkspaceResponse::SaveWorkspaceResponse(QObject* parent)
    : OutcomeResponse("Impossible to save workspace:", &SaveWorkspaceResponse::workspaceSaved, parent)
{
}

} // namespace Plovant
