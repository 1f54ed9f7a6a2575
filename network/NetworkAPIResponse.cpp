#include "network/NetworkAPIResponse.h"

NetworkAPIResponse::NetworkAPIResponse(QObject* parent)
    : QObject(parent)
{
}

void NetworkAPIResponse::replyStarted(QNetworkReply* reply)
{
    Q_UNUSED(reply)
}

int NetworkAPIResponse::httpStatus(const QNetworkReply* reply)
{
    return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
}

QByteArray NetworkAPIResponse::answeringFunction() const
{
    return QByteArray("virtual void ") + metaObject()->className() + "::treatResponseData(QNetworkReply*)";
}
