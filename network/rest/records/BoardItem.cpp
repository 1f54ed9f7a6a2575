#include "BoardItem.h"

#include "JsonReading.h"

#include <QJsonDocument>
#include <QtDebug>

namespace Plovant {

QSharedPointer<BoardItem> BoardItem::parseFromJson(const QByteArray& json)
{
    const QJsonDocument document = QJsonDocument::fromJson(json);
    if (!document.isObject()) {
        qWarning("%s No object in json", Q_FUNC_INFO);
        return {};
    }
    const QJsonObject object = document.object();
    if (!json::hasAll(object, { QStringLiteral("uuid"), QStringLiteral("content"), QStringLiteral("creationTs"),
                                QStringLiteral("lastModificationTs") })) {
        qWarning("%s SOme expected field is not in the json", Q_FUNC_INFO);
        return {};
    }
    auto item = QSharedPointer<BoardItem>::create();
    item->m_uuid = json::text(object.value(QStringLiteral("uuid")));
    item->m_content = json::text(object.value(QStringLiteral("content")));
    item->m_creationTs = json::timestamp(object.value(QStringLiteral("creationTs")));
    item->m_lastModificationTs = json::timestamp(object.value(QStringLiteral("lastModificationTs")));
    return item;
}

} // namespace Plovant
