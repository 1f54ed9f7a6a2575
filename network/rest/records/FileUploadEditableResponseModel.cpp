#include "network/rest/records/FileUploadEditableResponseModel.h"

#include "network/rest/records/JsonReading.h"

#include <QJsonArray>

namespace Plovant {

bool FileUploadEditableResponseModel::fromJson(const QJsonObject& object)
{
    if (!json::hasAll(object, { QStringLiteral("name"), QStringLiteral("uuid"), QStringLiteral("url"), QStringLiteral("mimeType"),
                                QStringLiteral("creationTs"), QStringLiteral("fileSize"), QStringLiteral("hubsInDocument") }))
        return false;
    m_uuid = json::text(object.value(QStringLiteral("uuid")));
    m_name = json::fileName(object.value(QStringLiteral("name")));
    m_url = json::text(object.value(QStringLiteral("url")));
    m_mimeType = json::text(object.value(QStringLiteral("mimeType")));
    m_creationTs = json::timestamp(object.value(QStringLiteral("creationTs")));
    m_fileSize = json::timestamp(object.value(QStringLiteral("fileSize")));
    m_hubsInDocument.clear();
    const QJsonArray hubs = object.value(QStringLiteral("hubsInDocument")).toArray();
    for (const QJsonValue& element : hubs) {
        const QJsonObject hub = element.toObject();
        m_hubsInDocument.append({ json::text(hub.value(QStringLiteral("hubId"))), json::text(hub.value(QStringLiteral("hubName"))) });
    }
    return true;
}

} // namespace Plovant
