#include "network/rest/responses/TimedUploadSecResponse.h"

#include "app/Logging.h"
#include "network/rest/records/JsonReading.h"

#include <QJsonObject>
#include <QNetworkReply>
#include <QtDebug>

namespace Plovant {

TimedUploadSecResponse::TimedUploadSecResponse(QNetworkReply* reply, QObject* parent)
    : NetworkAPIResponse(parent)
{
    if (reply)
        replyStarted(reply);
}

void TimedUploadSecResponse::replyStarted(QNetworkReply* reply)
{
    if (m_reply == reply)
        return;
    m_reply = reply;
    connect(reply, &QNetworkReply::uploadProgress, this, &TimedUploadSecResponse::uploadProgress);
}

void TimedUploadSecResponse::treatResponseData(QNetworkReply* reply)
{
    if (!succeeded(reply)) {
        LOG_WARN << "Impossible to upload file:" << reply->error() << errorText(reply);
        emit timedUploaded(false, errorText(reply));
        return;
    }
    QJsonObject object;
    if (!json::objectDocument(reply->readAll(), Q_FUNC_INFO, &object)) {
        emit timedUploaded(false, QString());
        qWarning("%s No object in timed upload response", Q_FUNC_INFO);
        return;
    }
    if (!object.contains(QStringLiteral("url"))) {
        emit timedUploaded(false, QString());
        qWarning("%s No url field in JSON received", Q_FUNC_INFO);
        return;
    }
    emit timedUploaded(true, object.value(QStringLiteral("url")).toString());
}

void TimedUploadSecResponse::cancel()
{
    if (m_reply && !m_reply->isFinished())
        m_reply->abort();
}

} // namespace Plovant
