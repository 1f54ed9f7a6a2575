#pragma once

#include "network/rest/records/HubWorkspaceInfo.h"
#include "network/rest/responses/RecordResponse.h"

namespace Plovant {

// The answer to a new workspace: the workspace record, or the status (600: not a workspace).
class CreateWorkspaceResponse : public RecordResponse
{
    Q_OBJECT

public:
    explicit CreateWorkspaceResponse(QObject* parent = nullptr);

signals:
    void workspaceCreated(HubWorkspaceInfo canvasWorkspace);
    void errorCreatingWorkspace(int httpCode);
};

} // namespace Plovant
