#pragma once

#include "network/rest/records/HubWorkspaceInfo.h"
#include "network/rest/responses/RecordResponse.h"

namespace Plovant {

// The answer to a workspace copy: the new workspace, or the status (600: not a workspace).
class DuplicateWorkspaceResponse : public RecordResponse
{
    Q_OBJECT

public:
    explicit DuplicateWorkspaceResponse(QObject* parent = nullptr);

signals:
    void workspaceDuplicated(HubWorkspaceInfo canvasWorkspace);
    void errorDuplicatingWorkspace(int httpCode);
};

} // namespace Plovant
