#include "BoardItemCreationResponse.h"

#include "JsonReading.h"

#include <QJsonDocument>
#include <QtDebug>

namespace Plovant {

QSharedPointer<BoardItemCreationResponse> BoardItemCreationResponse::parseFromJson(const QByteArray& json)
{
    const QJsonDocument document = QJsonDocument::fromJson(json);
    if (!document.isObject()) {
        qWarning("%s No object in json", Q_FUNC_INFO);
        return {};
    }
    const QJsonObject object = document.object();
    if (!json::hasAll(object, { QStringLiteral("uuid"), QStringLiteral("creationTs") })) {
        qWarning("%s Some expected field is not in the json", Q_FUNC_INFO);
        return {};
    }
    auto record = QSharedPointer<BoardItemCreationResponse>::create();
    record->m_uuid = json::text(object.value(QStringLiteral("uuid")));
    record->m_creationTs = json::timestamp(object.value(QStringLiteral("creationTs")));
    return record;
}

} // namespace Plovant
