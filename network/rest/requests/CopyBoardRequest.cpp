#include "network/rest/requests/CopyBoardRequest.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace Plovant {

CopyBoardRequest::CopyBoardRequest(const QUrl& baseUrl, const QString& workspaceUuid_, const QString& sourceBoardUuid_, const QString& title_, const QString& description_)
    : Request(baseUrl, QStringLiteral("/sec/hub/workspaces/{workspace-uuid}/boards/copy"))
    , workspaceUuid(workspaceUuid_)
    , sourceBoardUuid(sourceBoardUuid_)
    , title(title_)
    , description(description_)
{
    fillPlaceholder(QStringLiteral("{workspace-uuid}"), workspaceUuid);
    setJsonContent();
}

QByteArray CopyBoardRequest::body() const
{
    QJsonObject object;
    object.insert(QStringLiteral("sourceBoardUuid"), sourceBoardUuid);
    object.insert(QStringLiteral("title"), title);
    object.insert(QStringLiteral("description"), description);
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

} // namespace Plovant
