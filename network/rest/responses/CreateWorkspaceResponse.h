#pragma once

#include "network/NetworkAPIResponse.h"
#include "network/rest/records/HubWorkspaceInfo.h"

namespace Plovant {

// The answer to a new workspace: the workspace record, or the status (600: not a workspace).
class CreateWorkspaceResponse : public NetworkAPIResponse
{
    Q_OBJECT

public:
    explicit CreateWorkspaceResponse(QObject* parent = nullptr);

    void treatResponseData(QNetworkReply* reply) override;

signals:
    void workspaceCreated(HubWorkspaceInfo canvasWorkspace);
    void errorCreatingWorkspace(int httpCode);
};

} // namespace Plovant
