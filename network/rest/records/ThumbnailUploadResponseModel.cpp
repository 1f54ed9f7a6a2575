#include "network/rest/records/ThumbnailUploadResponseModel.h"

#include "network/rest/records/JsonReading.h"

namespace Plovant {

bool ThumbnailUploadResponseModel::fromJson(const QJsonObject& object)
{
    if (!json::hasAll(object, { QStringLiteral("name"), QStringLiteral("url"), QStringLiteral("mimeType"), QStringLiteral("creationTs"),
                                QStringLiteral("lastModificationTs"), QStringLiteral("fileSize"), QStringLiteral("md5Sum") }))
        return false;
    m_name = json::fileName(object.value(QStringLiteral("name")));
    m_url = json::text(object.value(QStringLiteral("url")));
    m_mimeType = json::text(object.value(QStringLiteral("mimeType")));
    m_creationTs = json::timestamp(object.value(QStringLiteral("creationTs")));
    m_lastModificationTs = json::timestamp(object.value(QStringLiteral("lastModificationTs")));
    m_fileSize = json::timestamp(object.value(QStringLiteral("fileSize")));
    m_md5Sum = json::text(object.value(QStringLiteral("md5Sum")));
    return true;
}

} // namespace Plovant
