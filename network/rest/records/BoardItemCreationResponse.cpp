#include "network/rest/records/BoardItemCreationResponse.h"

#include "network/rest/records/JsonReading.h"

#include <QtDebug>

namespace Plovant {

QSharedPointer<BoardItemCreationResponse> BoardItemCreationResponse::parseFromJson(const QByteArray& json)
{
    static const QStringList required { QStringLiteral("uuid"), QStringLiteral("creationTs") };
    QJsonObject object;
    if (!json::recordObject(json, required, "Plovant::BoardItemCreationResponse::parseFromJson(const QByteArray&)",
                            &object))
        return {};
    auto record = QSharedPointer<BoardItemCreationResponse>::create();
    record->m_uuid = json::text(object.value(QStringLiteral("uuid")));
    record->m_creationTs = json::timestamp(object.value(QStringLiteral("creationTs")));
    return record;
}

} // namespace Plovant
