#include "network/rest/requests/RedoRequest.h"

namespace Plovant {

RedoRequest::RedoRequest(const QUrl& baseUrl, const QString& workspaceUuid_, const QString& boardUuid_)
    : Request(baseUrl, QStringLiteral("/sec/hub/workspaces/{workspace-uuid}/boards/{board-uuid}/redo"))
    , workspaceUuid(workspaceUuid_)
    , boardUuid(boardUuid_)
{
    fillPlaceholder(QStringLiteral("{workspace-uuid}"), workspaceUuid);
    fillPlaceholder(QStringLiteral("{board-uuid}"), boardUuid);
    setJsonContent();
}

QByteArray RedoRequest::body() const
{
    return QByteArray();
}

} // namespace Plovant
