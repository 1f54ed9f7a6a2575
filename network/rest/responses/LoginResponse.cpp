#include "network/rest/responses/LoginResponse.h"

#include "app/Logging.h"
#include "network/rest/records/JsonReading.h"

#include <QJsonObject>
#include <QNetworkReply>

namespace Plovant {

LoginResponse::LoginResponse(QObject* parent)
    : NetworkAPIResponse(parent)
{
}

void LoginResponse::treatResponseData(QNetworkReply* reply)
{
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid()) {
        emit loginError(NoHttpStatus);
        return;
    }
    QJsonObject object;
    const bool isObject = json::objectDocument(reply->readAll(), Q_FUNC_INFO, &object);
    if (status.toInt() != 200) {
        emit loginError(status.toInt());
        return;
    }
    // A sign-in without a token is no sign-in, whatever the status says.
    const QJsonValue token = object.value(QStringLiteral("apiToken"));
    if (!isObject || !token.isString() || token.toString().isEmpty()) {
        LOG_WARN << "The sign-in answer holds no API token";
        emit loginError(NotARecord);
        return;
    }
    emit loginOk(token.toString(), object.value(QStringLiteral("apiTokenDuration")).toInt(0));
}

} // namespace Plovant
