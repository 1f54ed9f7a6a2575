#pragma once

#include "network/NetworkAPIResponse.h"
#include "network/rest/records/HubWorkspaceInfo.h"

namespace Plovant {

// The answer to a workspace read: the workspace record, or the status (600: not a workspace).
class GetWorkspaceResponse : public NetworkAPIResponse
{
    Q_OBJECT

public:
    explicit GetWorkspaceResponse(QObject* parent = nullptr);

    void treatResponseData(QNetworkReply* reply) override;

signals:
    void workspaceRetrieved(HubWorkspaceInfo canvasWorkspace);
    void errorRetrievingWorkspace(int httpCode);
};

} // namespace Plovant
