#include "network/rest/requests/AddItemRequest.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace Plovant {

AddItemRequest::AddItemRequest(const QUrl& baseUrl, const QString& workspaceUuid_, const QString& boardUuid_, const QString& content_)
    : Request(baseUrl, QStringLiteral("/sec/hub/workspaces/{workspace-uuid}/boards/{board-uuid}/items"))
    , workspaceUuid(workspaceUuid_)
    , boardUuid(boardUuid_)
    , content(content_)
{
    fillPlaceholder(QStringLiteral("{workspace-uuid}"), workspaceUuid);
    fillPlaceholder(QStringLiteral("{board-uuid}"), boardUuid);
    setJsonContent();
}

QByteArray AddItemRequest::body() const
{
    QJsonObject object;
    object.insert(QStringLiteral("content"), content);
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

} // namespace Plovant
