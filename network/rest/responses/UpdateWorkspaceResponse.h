#pragma once

#include "network/rest/records/HubWorkspaceInfo.h"
#include "network/rest/responses/RecordResponse.h"

namespace Plovant {

// The answer to a workspace rename. Its signals carry the board names its callers connect to.
class UpdateWorkspaceResponse : public RecordResponse
{
    Q_OBJECT

public:
    explicit UpdateWorkspaceResponse(QObject* parent = nullptr);

signals:
    void boardUpdated(HubWorkspaceInfo canvasWorkspace);
    void errorUpdatingBoard(int httpCode);
};

} // namespace Plovant
