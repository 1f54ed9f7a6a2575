#include "network/rest/requests/GetFilesRequest.h"

namespace Plovant {

GetFilesRequest::GetFilesRequest(const QUrl& baseUrl, const QString& workspaceUuid_)
    : Request(baseUrl, QStringLiteral("/sec/hub/workspaces/{workspace-uuid}/files"))
    , workspaceUuid(workspaceUuid_)
{
    fillPlaceholder(QStringLiteral("{workspace-uuid}"), workspaceUuid);
}

} // namespace Plovant
