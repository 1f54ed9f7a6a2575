#include "network/rest/requests/DeleteItemRequest.h"

namespace Plovant {

DeleteItemRequest::DeleteItemRequest(const QUrl& baseUrl, const QString& workspaceUuid_, const QString& boardUuid_, const QString& itemUuid_)
    : Request(baseUrl, QStringLiteral("/sec/hub/workspaces/{workspace-uuid}/boards/{board-uuid}/items/{item-uuid}"))
    , workspaceUuid(workspaceUuid_)
    , boardUuid(boardUuid_)
    , itemUuid(itemUuid_)
{
    fillPlaceholder(QStringLiteral("{workspace-uuid}"), workspaceUuid);
    fillPlaceholder(QStringLiteral("{board-uuid}"), boardUuid);
    fillPlaceholder(QStringLiteral("{item-uuid}"), itemUuid);
}

} // namespace Plovant
