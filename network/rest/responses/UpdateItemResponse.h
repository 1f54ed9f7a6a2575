#pragma once

#include "network/NetworkAPIResponse.h"

#include <QByteArray>
#include <QString>

namespace Plovant {

// The answer to an item update: the item's id and its new modification time, read into the
// response itself.
class UpdateItemResponse : public NetworkAPIResponse
{
    Q_OBJECT

public:
    explicit UpdateItemResponse(QObject* parent = nullptr);

    void treatResponseData(QNetworkReply* reply) override;
    // Fills uuid, lastModificationTs and creationTs; changes nothing when a field is missing.
    void parseFromJson(const QByteArray& json);

    QString uuid() const { return m_uuid; }
    qint64 lastModificationTs() const { return m_lastModificationTs; }
    qint64 creationTs() const { return m_creationTs; }

signals:
    void itemUpdated(bool done, QByteArray id, qlonglong lastModificationTs);

private:
    QString m_uuid;
    qint64 m_lastModificationTs = 0;
    qint64 m_creationTs = 0;
};

} // namespace Plovant
