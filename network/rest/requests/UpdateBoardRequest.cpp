#include "network/rest/requests/UpdateBoardRequest.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace Plovant {

UpdateBoardRequest::UpdateBoardRequest(const QUrl& baseUrl, const QString& workspaceUuid_, const QString& boardUuid_, const QString& title_, int pageOrder_)
    : Request(baseUrl, QStringLiteral("/sec/hub/workspaces/{workspace-uuid}/boards/{board-uuid}"))
    , workspaceUuid(workspaceUuid_)
    , boardUuid(boardUuid_)
    , title(title_)
    , pageOrder(pageOrder_)
{
    fillPlaceholder(QStringLiteral("{workspace-uuid}"), workspaceUuid);
    fillPlaceholder(QStringLiteral("{board-uuid}"), boardUuid);
    setJsonContent();
}

QByteArray UpdateBoardRequest::body() const
{
    QJsonObject object;
    object.insert(QStringLiteral("title"), title);
    object.insert(QStringLiteral("pageOrder"), pageOrder);
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

} // namespace Plovant
