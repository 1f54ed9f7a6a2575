#include "network/rest/requests/DownloadThumbnailRequest.h"

namespace Plovant {

DownloadThumbnailRequest::DownloadThumbnailRequest(const QUrl& baseUrl, const QString& workspaceUuid_, const QString& boardUuid_)
    : Request(baseUrl, QStringLiteral("/sec/hub/workspaces/{workspace-uuid}/boards/{board-uuid}/thumbnails"))
    , workspaceUuid(workspaceUuid_)
    , boardUuid(boardUuid_)
{
    fillPlaceholder(QStringLiteral("{workspace-uuid}"), workspaceUuid);
    fillPlaceholder(QStringLiteral("{board-uuid}"), boardUuid);
}

} // namespace Plovant
