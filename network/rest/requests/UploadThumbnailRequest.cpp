#include "network/rest/requests/UploadThumbnailRequest.h"

namespace Plovant {

UploadThumbnailRequest::UploadThumbnailRequest(const QUrl& baseUrl, const QString& workspaceUuid_, const QString& boardUuid_, const QString& fileName_)
    : Request(baseUrl, QStringLiteral("/sec/hub/workspaces/{workspace-uuid}/boards/{board-uuid}/thumbnails"))
    , workspaceUuid(workspaceUuid_)
    , boardUuid(boardUuid_)
    , fileName(fileName_)
{
    fillPlaceholder(QStringLiteral("{workspace-uuid}"), workspaceUuid);
    fillPlaceholder(QStringLiteral("{board-uuid}"), boardUuid);
    setFileNameHeader(fileName);
}

} // namespace Plovant
