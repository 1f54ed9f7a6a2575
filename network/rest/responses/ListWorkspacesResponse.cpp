#include "network/rest/responses/ListWorkspacesResponse.h"

namespace Plovant {

ListWorkspacesResponse::ListWorkspacesResponse(QObject* parent)
    : RecordResponse("Impossible to retrieve workspaces:", &HubWorkspaceInfo::parseListFromJson,
                     &ListWorkspacesResponse::workspacesRetrieved, &ListWorkspacesResponse::errorRetrievingWorkspaces, parent)
{
}

} // namespace Plovant
