#include "network/rest/requests/DeleteItemsRequest.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace Plovant {

DeleteItemsRequest::DeleteItemsRequest(const QUrl& baseUrl, const QString& workspaceUuid_, const QString& boardUuid_, const QStringList& itemUuids_)
    : Request(baseUrl, QStringLiteral("/sec/hub/workspaces/{workspace-uuid}/boards/{board-uuid}/items/bulk"))
    , workspaceUuid(workspaceUuid_)
    , boardUuid(boardUuid_)
    , itemUuids(itemUuids_)
{
    fillPlaceholder(QStringLiteral("{workspace-uuid}"), workspaceUuid);
    fillPlaceholder(QStringLiteral("{board-uuid}"), boardUuid);
    setJsonContent();
}

QByteArray DeleteItemsRequest::body() const
{
    return QJsonDocument(QJsonArray::fromStringList(itemUuids)).toJson(QJsonDocument::Compact);
}

} // namespace Plovant
