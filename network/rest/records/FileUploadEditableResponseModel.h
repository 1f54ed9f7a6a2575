#pragma once

#include <QJsonObject>
#include <QList>
#include <QMetaType>
#include <QPair>
#include <QString>

namespace Plovant {

// One file of a workspace, as the service lists it.
class FileUploadEditableResponseModel
{
public:
    // Fills every field and returns true when all seven keys are present; otherwise returns false
    // and changes nothing.
    bool fromJson(const QJsonObject& object);

    QString uuid() const { return m_uuid; }
    // The decoded name, reduced to a plain file name.
    QString name() const { return m_name; }
    QString url() const { return m_url; }
    QString mimeType() const { return m_mimeType; }
    qint64 creationTs() const { return m_creationTs; }
    qint64 fileSize() const { return m_fileSize; }
    // (hubId, hubName) of the hubs that have the document open.
    QList<QPair<QString, QString>> hubsInDocument() const { return m_hubsInDocument; }

private:
    QString m_uuid;
    QString m_name;
    QString m_url;
    QString m_mimeType;
    qint64 m_creationTs = 0;
    qint64 m_fileSize = 0;
    QList<QPair<QString, QString>> m_hubsInDocument;
};

} // namespace Plovant

Q_DECLARE_METATYPE(Plovant::FileUploadEditableResponseModel)
