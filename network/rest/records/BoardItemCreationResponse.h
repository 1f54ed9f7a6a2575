#pragma once

#include <QByteArray>
#include <QSharedPointer>
#include <QMetaType>
#include <QString>

namespace Plovant {

// The service's answer to an added item: the id it gave the item and when.
class BoardItemCreationResponse
{
public:
    static QSharedPointer<BoardItemCreationResponse> parseFromJson(const QByteArray& json);

    QString uuid() const { return m_uuid; }
    qint64 creationTs() const { return m_creationTs; }
    void setUuid(const QString& value) { m_uuid = value; }
    void setCreationTs(qint64 value) { m_creationTs = value; }

private:
    QString m_uuid;
    qint64 m_creationTs = 0;
};

} // namespace Plovant

Q_DECLARE_METATYPE(Plovant::BoardItemCreationResponse)
