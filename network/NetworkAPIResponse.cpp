#include "network/NetworkAPIResponse.h"

#include "network/UrlText.h"

NetworkAPIResponse::NetworkAPIResponse(QObject* parent)
    : QObject(parent)
{
}

void NetworkAPIResponse::answer(QNetworkReply* reply)
{
    m_answerStatus = httpStatus(reply);
    treatResponseData(reply);
}

void NetworkAPIResponse::replyStarted(QNetworkReply* reply)
{
    Q_UNUSED(reply)
}

int NetworkAPIResponse::httpStatus(const QNetworkReply* reply)
{
    return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
}

bool NetworkAPIResponse::succeeded(const QNetworkReply* reply)
{
    const int status = httpStatus(reply);
    return reply->error() == QNetworkReply::NoError && status >= 200 && status < 300;
}

QString NetworkAPIResponse::errorText(const QNetworkReply* reply)
{
    if (reply->error() == QNetworkReply::NoError)
        return QStringLiteral("the service answered with status %1").arg(httpStatus(reply));
    return withoutQueries(reply->errorString(), reply->url());
}

QByteArray NetworkAPIResponse::answeringFunction() const
{
    return QByteArray("virtual void ") + metaObject()->className() + "::treatResponseData(QNetworkReply*)";
}
