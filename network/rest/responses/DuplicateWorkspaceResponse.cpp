#include "network/rest/responses/DuplicateWorkspaceResponse.h"

namespace Plovant {

DuplicateWorkspaceResponse::DuplicateWorkspaceResponse(QObject* parent)
    : RecordResponse("", &HubWorkspaceInfo::parseFromJson, &DuplicateWorkspaceResponse::workspaceDuplicated,
                     &DuplicateWorkspaceResponse::errorDuplicatingWorkspace, parent)
{
}

} // namespace Plovant
