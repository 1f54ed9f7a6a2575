#include "network/rest/responses/RefreshLoginResponse.h"

#include "app/Logging.h"

#include <QNetworkReply>

namespace Plovant {

RefreshLoginResponse::RefreshLoginResponse(QObject* parent)
    : NetworkAPIResponse(parent)
{
}

void RefreshLoginResponse::treatResponseData(QNetworkReply* reply)
{
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid()) {
        emit refreshLoginError(NoHttpStatus);
        return;
    }
    if (status.toInt() != 204) {
        emit refreshLoginError(status.toInt());
        return;
    }
    const QByteArray tokenHeader = tokenHeaderName.toLatin1();
    const QByteArray durationHeader = durationHeaderName.toLatin1();
    // An empty token would silently break every later request.
    if (!reply->hasRawHeader(tokenHeader) || reply->rawHeader(tokenHeader).isEmpty()
        || !reply->hasRawHeader(durationHeader)) {
        LOG_WARN << "The refresh answer lacks" << tokenHeaderName << "or" << durationHeaderName;
        emit refreshLoginError(NoHttpStatus);
        return;
    }
    const QString token = QString::fromUtf8(reply->rawHeader(tokenHeader));
    bool isNumber = false;
    int duration = QString::fromLatin1(reply->rawHeader(durationHeader)).toInt(&isNumber, 10);
    if (!isNumber)
        duration = 0;
    emit refreshLoginOk(token, duration);
}

} // namespace Plovant
