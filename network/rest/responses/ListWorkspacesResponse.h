#pragma once

#include "network/rest/records/HubWorkspaceInfo.h"
#include "network/rest/responses/RecordResponse.h"

namespace Plovant {

// The answer to the workspace list: every workspace that parsed (a broken one is left out), or
// the status; an unusable body gives an empty list, never NotARecord.
class ListWorkspacesResponse : public RecordResponse
{
    Q_OBJECT

public:
    explicit ListWorkspacesResponse(QObject* parent = nullptr);

signals:
    void workspacesRetrieved(QList<HubWorkspaceInfo> workspaces);
    void errorRetrievingWorkspaces(int httpCode);
};

} // namespace Plovant
