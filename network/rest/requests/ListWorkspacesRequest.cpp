#include "network/rest/requests/ListWorkspacesRequest.h"

namespace Plovant {

ListWorkspacesRequest::ListWorkspacesRequest(const QUrl& baseUrl)
    : Request(baseUrl, QStringLiteral("/sec/hub/workspaces"))
{
}

} // namespace Plovant
