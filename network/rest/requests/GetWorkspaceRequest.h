#pragma once

#include "network/rest/Request.h"

namespace Plovant {

// GET "/sec/hub/workspaces/{uuid}": one workspace with its boards.
class GetWorkspaceRequest : public Request
{
public:
    GetWorkspaceRequest(const QUrl& baseUrl, const QString& uuid);

    QString uuid;
};

} // namespace Plovant
