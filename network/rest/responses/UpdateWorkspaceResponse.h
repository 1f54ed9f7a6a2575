#pragma once

#include "network/NetworkAPIResponse.h"
#include "network/rest/records/HubWorkspaceInfo.h"

namespace Plovant {

// The answer to a workspace rename. Its signals carry the board names its callers connect to.
class UpdateWorkspaceResponse : public NetworkAPIResponse
{
    Q_OBJECT

public:
    explicit UpdateWorkspaceResponse(QObject* parent = nullptr);

    void treatResponseData(QNetworkReply* reply) override;

signals:
    void boardUpdated(HubWorkspaceInfo canvasWorkspace);
    void errorUpdatingBoard(int httpCode);
};

} // namespace Plovant
