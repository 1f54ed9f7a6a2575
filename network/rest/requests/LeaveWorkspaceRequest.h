#pragma once

#include "network/rest/Request.h"

namespace Plovant {

// DELETE "/sec/hub/workspaces/{uuid}/leave": gives up a workspace another hub shared.
class LeaveWorkspaceRequest : public Request
{
public:
    LeaveWorkspaceRequest(const QUrl& baseUrl, const QString& uuid);

    QString uuid;
};

} // namespace Plovant
