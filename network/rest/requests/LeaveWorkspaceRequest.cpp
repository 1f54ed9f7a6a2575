#include "network/rest/requests/LeaveWorkspaceRequest.h"

namespace Plovant {

LeaveWorkspaceRequest::LeaveWorkspaceRequest(const QUrl& baseUrl, const QString& uuid_)
    : Request(baseUrl, QStringLiteral("/sec/hub/workspaces/{uuid}/leave"))
    , uuid(uuid_)
{
    fillPlaceholder(QStringLiteral("{uuid}"), uuid);
}

} // namespace Plovant
