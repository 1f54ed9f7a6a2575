#pragma once

#include "network/rest/Request.h"

namespace Plovant {

// GET "/sec/hub/workspaces": the workspaces this hub owns or may use.
class ListWorkspacesRequest : public Request
{
public:
    ListWorkspacesRequest(const QUrl& baseUrl);
};

} // namespace Plovant
