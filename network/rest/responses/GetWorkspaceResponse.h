#pragma once

#include "network/rest/records/HubWorkspaceInfo.h"
#include "network/rest/responses/RecordResponse.h"

namespace Plovant {

// The answer to a workspace read: the workspace record, or the status (600: not a workspace).
class GetWorkspaceResponse : public RecordResponse
{
    Q_OBJECT

public:
    explicit GetWorkspaceResponse(QObject* parent = nullptr);

signals:
    void workspaceRetrieved(HubWorkspaceInfo canvasWorkspace);
    void errorRetrievingWorkspace(int httpCode);
};

} // namespace Plovant
