#include "network/rest/requests/DeleteBoardRequest.h"

namespace Plovant {

DeleteBoardRequest::DeleteBoardRequest(const QUrl& baseUrl, const QString& workspaceUuid_, const QString& boardUuid_)
    : Request(baseUrl, QStringLiteral("/sec/hub/workspaces/{workspace-uuid}/boards/{board-uuid}"))
    , workspaceUuid(workspaceUuid_)
    , boardUuid(boardUuid_)
{
    fillPlaceholder(QStringLiteral("{workspace-uuid}"), workspaceUuid);
    fillPlaceholder(QStringLiteral("{board-uuid}"), boardUuid);
}

} // namespace Plovant
