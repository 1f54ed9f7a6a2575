#include "network/rest/requests/ShareWorkspaceRequest.h"

namespace Plovant {

ShareWorkspaceRequest::ShareWorkspaceRequest(const QUrl& baseUrl, const QString& workspaceUuid_, const QString& fileName_)
    : Request(baseUrl, QStringLiteral("/sec/hub/workspaces/{workspace-uuid}/share"))
    , workspaceUuid(workspaceUuid_)
    , fileName(fileName_)
{
    fillPlaceholder(QStringLiteral("{workspace-uuid}"), workspaceUuid);
    setFileNameHeader(fileName);
}

} // namespace Plovant
