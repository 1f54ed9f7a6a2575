#include "network/rest/requests/GetWorkspaceRequest.h"

namespace Plovant {

GetWorkspaceRequest::GetWorkspaceRequest(const QUrl& baseUrl, const QString& uuid_)
    : Request(baseUrl, QStringLiteral("/sec/hub/workspaces/{uuid}"))
    , uuid(uuid_)
{
    fillPlaceholder(QStringLiteral("{uuid}"), uuid);
}

} // namespace Plovant
