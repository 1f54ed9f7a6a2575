#pragma once

#include "network/NetworkAPIResponse.h"
#include "network/rest/records/HubWorkspaceInfo.h"

#include <QList>

namespace Plovant {

// The answer to the workspace list: every workspace that parsed (a broken one is left out), or the status.
class ListWorkspacesResponse : public NetworkAPIResponse
{
    Q_OBJECT

public:
    explicit ListWorkspacesResponse(QObject* parent = nullptr);

    void treatResponseData(QNetworkReply* reply) override;

signals:
    void workspacesRetrieved(QList<HubWorkspaceInfo> workspaces);
    void errorRetrievingWorkspaces(int httpCode);
};

} // namespace Plovant
