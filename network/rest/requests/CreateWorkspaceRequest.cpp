#include "network/rest/requests/CreateWorkspaceRequest.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace Plovant {

CreateWorkspaceRequest::CreateWorkspaceRequest(const QUrl& baseUrl, const QString& title_, const QString& description_, int width_, int height_)
    : Request(baseUrl, QStringLiteral("/sec/hub/workspaces"))
    , title(title_)
    , description(description_)
    , width(width_)
    , height(height_)
{
    setJsonContent();
}

QByteArray CreateWorkspaceRequest::body() const
{
    QJsonObject object;
    object.insert(QStringLiteral("title"), title);
    object.insert(QStringLiteral("description"), description);
    object.insert(QStringLiteral("width"), width);
    object.insert(QStringLiteral("height"), height);
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

} // namespace Plovant
