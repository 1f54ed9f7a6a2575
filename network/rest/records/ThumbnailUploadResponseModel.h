#pragma once

#include <QJsonObject>
#include <QMetaType>
#include <QString>

namespace Plovant {

// The thumbnail the service holds for a board after an upload.
class ThumbnailUploadResponseModel
{
public:
    // Fills every field and returns true when all seven keys are present; otherwise returns false
    // and changes nothing.
    bool fromJson(const QJsonObject& object);

    // The decoded name, reduced to a plain file name.
    QString name() const { return m_name; }
    QString url() const { return m_url; }
    QString mimeType() const { return m_mimeType; }
    qint64 creationTs() const { return m_creationTs; }
    qint64 lastModificationTs() const { return m_lastModificationTs; }
    qint64 fileSize() const { return m_fileSize; }
    QString md5Sum() const { return m_md5Sum; }

private:
    QString m_name;
    QString m_url;
    QString m_mimeType;
    qint64 m_creationTs = 0;
    qint64 m_lastModificationTs = 0;
    qint64 m_fileSize = 0;
    QString m_md5Sum;
};

} // namespace Plovant

Q_DECLARE_METATYPE(Plovant::ThumbnailUploadResponseModel)
