#include "network/rest/requests/SaveWorkspaceRequest.h"

namespace Plovant {

SaveWorkspaceRequest::SaveWorkspaceRequest(const QUrl& baseUrl, const QString& uuid_)
    : Request(baseUrl, QStringLiteral("/sec/hub/workspaces/{uuid}/save"))
    , uuid(uuid_)
{
    fillPlaceholder(QStringLiteral("{uuid}"), uuid);
}

} // namespace Plovant
