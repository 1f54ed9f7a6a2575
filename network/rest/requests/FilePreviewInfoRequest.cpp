#include "network/rest/requests/FilePreviewInfoRequest.h"

namespace Plovant {

FilePreviewInfoRequest::FilePreviewInfoRequest(const QUrl& baseUrl, const QString& workspaceUuid_, const QString& fileUuid_)
    : Request(baseUrl, QStringLiteral("/sec/hub/workspaces/{workspace-uuid}/files/{uuid}/preview-info"))
    , workspaceUuid(workspaceUuid_)
    , fileUuid(fileUuid_)
{
    fillPlaceholder(QStringLiteral("{workspace-uuid}"), workspaceUuid);
    fillPlaceholder(QStringLiteral("{uuid}"), fileUuid);
}

} // namespace Plovant
