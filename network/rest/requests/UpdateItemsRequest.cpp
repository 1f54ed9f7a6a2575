#include "network/rest/requests/UpdateItemsRequest.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace Plovant {

UpdateItemsRequest::UpdateItemsRequest(const QUrl& baseUrl, const QString& workspaceUuid_, const QString& boardUuid_, const QStringList& itemUuids_, const QStringList& contents_)
    : Request(baseUrl, QStringLiteral("/sec/hub/workspaces/{workspace-uuid}/boards/{board-uuid}/items/bulk"))
    , workspaceUuid(workspaceUuid_)
    , boardUuid(boardUuid_)
    , itemUuids(itemUuids_)
    , contents(contents_)
{
    fillPlaceholder(QStringLiteral("{workspace-uuid}"), workspaceUuid);
    fillPlaceholder(QStringLiteral("{board-uuid}"), boardUuid);
    setJsonContent();
    if (itemUuids.size() != contents.size())
        refuse(QStringLiteral("%1 item ids for %2 contents").arg(itemUuids.size()).arg(contents.size()));
}

QByteArray UpdateItemsRequest::body() const
{
    QJsonArray items;
    for (int i = 0; i < itemUuids.size() && i < contents.size(); ++i)
        items.append(QJsonObject { { QStringLiteral("uuid"), itemUuids.at(i) }, { QStringLiteral("content"), contents.at(i) } });
    return QJsonDocument(items).toJson(QJsonDocument::Compact);
}

} // namespace Plovant
