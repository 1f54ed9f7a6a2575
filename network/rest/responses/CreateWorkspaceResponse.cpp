#include "network/rest/responses/CreateWorkspaceResponse.h"

namespace Plovant {

CreateWorkspaceResponse::CreateWorkspaceResponse(QObject* parent)
    : RecordResponse("", &HubWorkspaceInfo::parseFromJson, &CreateWorkspaceResponse::workspaceCreated,
                     &CreateWorkspaceResponse::errorCreatingWorkspace, parent)
{
}

} // namespace Plovant
