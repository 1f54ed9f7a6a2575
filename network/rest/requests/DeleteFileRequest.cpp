#include "network/rest/requests/DeleteFileRequest.h"

namespace Plovant {

DeleteFileRequest::DeleteFileRequest(const QUrl& baseUrl, const QString& workspaceUuid_, const QString& fileUuid_)
    : Request(baseUrl, QStringLiteral("/sec/hub/workspaces/{workspace-uuid}/files/{uuid}"))
    , workspaceUuid(workspaceUuid_)
    , fileUuid(fileUuid_)
{
    fillPlaceholder(QStringLiteral("{workspace-uuid}"), workspaceUuid);
    fillPlaceholder(QStringLiteral("{uuid}"), fileUuid);
}

} // namespace Plovant
