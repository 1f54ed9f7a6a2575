#include "network/rest/responses/UpdateItemResponse.h"

#include "app/Logging.h"
#include "network/rest/records/JsonReading.h"

#include <QJsonDocument>
#include <QNetworkReply>
#include <QtDebug>

namespace Plovant {

UpdateItemResponse::UpdateItemResponse(QObject* parent)
    : NetworkAPIResponse(parent)
{
}

void UpdateItemResponse::parseFromJson(const QByteArray& json)
{
    static const QStringList required { QStringLiteral("uuid"), QStringLiteral("lastModificationTs"),
        QStringLiteral("creationTs") };
    QJsonObject object;
    if (!json::recordObject(json, required, Q_FUNC_INFO, &object))
        return;
    m_uuid = json::text(object.value(QStringLiteral("uuid")));
    m_lastModificationTs = json::timestamp(object.value(QStringLiteral("lastModificationTs")));
    m_creationTs = json::timestamp(object.value(QStringLiteral("creationTs")));
}

void UpdateItemResponse::treatResponseData(QNetworkReply* reply)
{
    if (!succeeded(reply)) {
        LOG_WARN << "Impossible to update Item:" << reply->error() << errorText(reply);
        emit itemUpdated(false, m_uuid.toUtf8(), 0);
        return;
    }
    parseFromJson(reply->readAll());
    emit itemUpdated(true, m_uuid.toUtf8(), m_lastModificationTs);
}

} // namespace Plovant
