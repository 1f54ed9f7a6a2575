#include "network/rest/responses/GetWorkspaceResponse.h"

namespace Plovant {

GetWorkspaceResponse::GetWorkspaceResponse(QObject* parent)
    : RecordResponse("", &HubWorkspaceInfo::parseFromJson, &GetWorkspaceResponse::workspaceRetrieved,
                     &GetWorkspaceResponse::errorRetrievingWorkspace, parent)
{
}

} // namespace Plovant
