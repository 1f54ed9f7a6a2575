#include "network/rest/records/FilePreviewInfoResponseModel.h"

#include "network/rest/records/JsonReading.h"

#include <QJsonArray>

namespace Plovant {

FilePreviewInfoResponseModel::FilePreviewInfoResponseModel(const QString& fileUid, int numberOfPages)
    : m_fileUid(fileUid)
    , m_numberOfPages(numberOfPages)
{
}

bool FilePreviewInfoResponseModel::fromJson(const QJsonObject& object)
{
    if (!json::hasAll(object, { QStringLiteral("pagesInfo"), QStringLiteral("numberOfPages") }))
        return false;
    m_numberOfPages = json::integer(object.value(QStringLiteral("numberOfPages")));
    const QJsonArray pages = object.value(QStringLiteral("pagesInfo")).toArray();
    for (const QJsonValue& element : pages) {
        const QJsonObject page = element.toObject();
        m_pagesInfo.append({ json::text(page.value(QStringLiteral("pageUrl"))), json::integer(page.value(QStringLiteral("pageNumber"))) });
    }
    return true;
}

} // namespace Plovant
