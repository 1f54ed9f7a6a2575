#include "network/rest/requests/DuplicateWorkspaceRequest.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace Plovant {

DuplicateWorkspaceRequest::DuplicateWorkspaceRequest(const QUrl& baseUrl, const QString& sourceUuid_, const QString& title_, const QString& description_)
    : Request(baseUrl, QStringLiteral("/sec/hub/workspaces/copy"))
    , sourceUuid(sourceUuid_)
    , title(title_)
    , description(description_)
{
    setJsonContent();
}

QByteArray DuplicateWorkspaceRequest::body() const
{
    QJsonObject object;
    object.insert(QStringLiteral("sourceWorkspaceUuid"), sourceUuid);
    object.insert(QStringLiteral("title"), title);
    object.insert(QStringLiteral("description"), description);
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

} // namespace Plovant
