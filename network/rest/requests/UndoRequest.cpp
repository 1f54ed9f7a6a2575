#include "network/rest/requests/UndoRequest.h"

namespace Plovant {

UndoRequest::UndoRequest(const QUrl& baseUrl, const QString& workspaceUuid_, const QString& boardUuid_)
    : Request(baseUrl, QStringLiteral("/sec/hub/workspaces/{workspace-uuid}/boards/{board-uuid}/undo"))
    , workspaceUuid(workspaceUuid_)
    , boardUuid(boardUuid_)
{
    fillPlaceholder(QStringLiteral("{workspace-uuid}"), workspaceUuid);
    fillPlaceholder(QStringLiteral("{board-uuid}"), boardUuid);
    setJsonContent();
}

QByteArray UndoRequest::body() const
{
    return QByteArray();
}

} // namespace Plovant
