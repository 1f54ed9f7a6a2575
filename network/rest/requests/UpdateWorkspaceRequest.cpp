#include "network/rest/requests/UpdateWorkspaceRequest.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace Plovant {

UpdateWorkspaceRequest::UpdateWorkspaceRequest(const QUrl& baseUrl, const QString& uuid_, const QString& title_, const QString& description_)
    : Request(baseUrl, QStringLiteral("/sec/hub/workspaces/{uuid}"))
    , uuid(uuid_)
    , title(title_)
    , description(description_)
{
    fillPlaceholder(QStringLiteral("{uuid}"), uuid);
    setJsonContent();
}

QByteArray UpdateWorkspaceRequest::body() const
{
    QJsonObject object;
    object.insert(QStringLiteral("title"), title);
    object.insert(QStringLiteral("description"), description);
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

} // namespace Plovant
