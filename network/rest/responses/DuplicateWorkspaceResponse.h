#pragma once

#include "network/NetworkAPIResponse.h"
#include "network/rest/records/HubWorkspaceInfo.h"

namespace Plovant {

// The answer to a workspace copy: the new workspace, or the status (600: not a workspace).
class DuplicateWorkspaceResponse : public NetworkAPIResponse
{
    Q_OBJECT

public:
    explicit DuplicateWorkspaceResponse(QObject* parent = nullptr);

    void treatResponseData(QNetworkReply* reply) override;

signals:
    void workspaceDuplicated(HubWorkspaceInfo canvasWorkspace);
    void errorDuplicatingWorkspace(int httpCode);
};

} // namespace Plovant
