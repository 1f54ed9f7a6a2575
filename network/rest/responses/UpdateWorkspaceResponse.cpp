#include "network/rest/responses/UpdateWorkspaceResponse.h"

namespace Plovant {

UpdateWorkspaceResponse::UpdateWorkspaceResponse(QObject* parent)
    : RecordResponse("", &HubWorkspaceInfo::parseFromJson, &UpdateWorkspaceResponse::boardUpdated,
                     &UpdateWorkspaceResponse::errorUpdatingBoard, parent)
{
}

} // namespace Plovant
