#include "network/rest/requests/UpdateItemRequest.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace Plovant {

UpdateItemRequest::UpdateItemRequest(const QUrl& baseUrl, const QString& workspaceUuid_, const QString& boardUuid_, const QString& itemUuid_, const QString& content_)
    : Request(baseUrl, QStringLiteral("/sec/hub/workspaces/{workspace-uuid}/boards/{board-uuid}/items/{item-uuid}"))
    , workspaceUuid(workspaceUuid_)
    , boardUuid(boardUuid_)
    , itemUuid(itemUuid_)
    , content(content_)
{
    fillPlaceholder(QStringLiteral("{workspace-uuid}"), workspaceUuid);
    fillPlaceholder(QStringLiteral("{board-uuid}"), boardUuid);
    fillPlaceholder(QStringLiteral("{item-uuid}"), itemUuid);
    setJsonContent();
}

QByteArray UpdateItemRequest::body() const
{
    QJsonObject object;
    object.insert(QStringLiteral("content"), content);
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

} // namespace Plovant
