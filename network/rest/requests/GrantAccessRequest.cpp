#include "network/rest/requests/GrantAccessRequest.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace Plovant {

GrantAccessRequest::GrantAccessRequest(const QUrl& baseUrl, const QString& uuid_, const QString& hubId_)
    : Request(baseUrl, QStringLiteral("/sec/hub/workspaces/{uuid}/grant-access"))
    , uuid(uuid_)
    , hubId(hubId_)
{
    fillPlaceholder(QStringLiteral("{uuid}"), uuid);
    setJsonContent();
}

QByteArray GrantAccessRequest::body() const
{
    QJsonObject object;
    object.insert(QStringLiteral("hubId"), hubId);
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

} // namespace Plovant
