#include "network/rest/records/BoardItem.h"

#include "network/rest/records/JsonReading.h"

#include <QJsonDocument>
#include <QtDebug>

namespace Plovant {

QSharedPointer<BoardItem> BoardItem::parseFromJson(const QByteArray& json)
{
    static const QStringList required { QStringLiteral("uuid"), QStringLiteral("content"),
        QStringLiteral("creationTs"), QStringLiteral("lastModificationTs") };
    QJsonObject object;
    if (!json::recordObject(json, required, Q_FUNC_INFO, &object,
                            "SOme expected field is not in the json"))
        return {};
    auto item = QSharedPointer<BoardItem>::create();
    item->m_uuid = json::text(object.value(QStringLiteral("uuid")));
    item->m_content = json::text(object.value(QStringLiteral("content")));
    item->m_creationTs = json::timestamp(object.value(QStringLiteral("creationTs")));
    item->m_lastModificationTs = json::timestamp(object.value(QStringLiteral("lastModificationTs")));
    return item;
}

} // namespace Plovant
