#include "network/rest/requests/CreateBoardRequest.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace Plovant {

CreateBoardRequest::CreateBoardRequest(const QUrl& baseUrl, const QString& workspaceUuid_, const QString& title_, const QString& description_)
    : Request(baseUrl, QStringLiteral("/sec/hub/workspaces/{workspace-uuid}/boards"))
    , workspaceUuid(workspaceUuid_)
    , title(title_)
    , description(description_)
{
    fillPlaceholder(QStringLiteral("{workspace-uuid}"), workspaceUuid);
    setJsonContent();
}

QByteArray CreateBoardRequest::body() const
{
    QJsonObject object;
    object.insert(QStringLiteral("title"), title);
    object.insert(QStringLiteral("description"), description);
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

} // namespace Plovant
