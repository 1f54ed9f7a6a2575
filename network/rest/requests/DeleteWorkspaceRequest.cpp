#include "network/rest/requests/DeleteWorkspaceRequest.h"

namespace Plovant {

DeleteWorkspaceRequest::DeleteWorkspaceRequest(const QUrl& baseUrl, const QString& uuid_)
    : Request(baseUrl, QStringLiteral("/sec/hub/workspaces/{uuid}"))
    , uuid(uuid_)
{
    fillPlaceholder(QStringLiteral("{uuid}"), uuid);
}

} // namespace Plovant
