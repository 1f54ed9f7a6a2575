#pragma once

#include <QJsonObject>
#include <QList>
#include <QMetaType>
#include <QPair>
#include <QString>

namespace Plovant {

// The page previews of one file: how many pages, and the absolute URL of each page's image.
class FilePreviewInfoResponseModel
{
public:
    FilePreviewInfoResponseModel() = default;
    FilePreviewInfoResponseModel(const QString& fileUid, int numberOfPages);

    // Needs "pagesInfo" and "numberOfPages"; otherwise returns false and changes nothing.
    bool fromJson(const QJsonObject& object);

    QString fileUid() const { return m_fileUid; }
    // -1 when the information could not be had, 0 for a file without previews.
    int numberOfPages() const { return m_numberOfPages; }
    // (pageUrl, pageNumber), in the service's order.
    QList<QPair<QString, int>> pagesInfo() const { return m_pagesInfo; }

private:
    QString m_fileUid;
    int m_numberOfPages = 0;
    QList<QPair<QString, int>> m_pagesInfo;
};

} // namespace Plovant

Q_DECLARE_METATYPE(Plovant::FilePreviewInfoResponseModel)
