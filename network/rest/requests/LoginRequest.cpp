#include "network/rest/requests/LoginRequest.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace Plovant {

LoginRequest::LoginRequest(const QUrl& baseUrl, const QString& password_, const QString& serialNumber_,
                           const QString& userId_)
    : Request(baseUrl, QStringLiteral("/login"))
    , password(password_)
    , serialNumber(serialNumber_)
    , userId(userId_)
{
    setJsonContent();
    if (userId.isEmpty())
        refuse(QStringLiteral("the local account has no id to sign in with"));
    else
        setRawHeader(QByteArrayLiteral("X-User-Id"), userId.toUtf8());
}

QByteArray LoginRequest::body() const
{
    QJsonObject object;
    object.insert(QStringLiteral("password"), password);
    object.insert(QStringLiteral("hubSerialNumber"), serialNumber);
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

} // namespace Plovant
