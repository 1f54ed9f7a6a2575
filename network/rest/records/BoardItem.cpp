#include "network/rest/records/BoardItem.h"

#include "network/rest/records/JsonReading.h"

#include <QtDebug>

namespace Plovant {

namespace {

// Begins every warning of this record, also for an item read inside a board: the signature of
// its parser, the same with every compiler.
const char boardItemParser[] = "Plovant::BoardItem::parseFromJson(const QByteArray&)";
const char missingText[] = "SOme expected field is not in the json";

const QStringList& boardItemRequired()
{
    static const QStringList keys { QStringLiteral("uuid"), QStringLiteral("content"), QStringLiteral("creationTs"),
                                    QStringLiteral("lastModificationTs") };
    return keys;
}

QSharedPointer<BoardItem> fromObject(const QJsonObject& object)
{
    auto item = QSharedPointer<BoardItem>::create();
    item->setUuid(json::text(object.value(QStringLiteral("uuid"))));
    item->setContent(json::text(object.value(QStringLiteral("content"))));
    item->setCreationTs(json::timestamp(object.value(QStringLiteral("creationTs"))));
    item->setLastModificationTs(json::timestamp(object.value(QStringLiteral("lastModificationTs"))));
    return item;
}

} // namespace

QSharedPointer<BoardItem> BoardItem::parseFromJson(const QByteArray& json)
{
    QJsonObject object;
    if (!json::recordObject(json, boardItemRequired(), boardItemParser, &object, missingText))
        return {};
    return fromObject(object);
}

QSharedPointer<BoardItem> BoardItem::parseFromJsonValue(const QJsonValue& element)
{
    QJsonObject object;
    if (!json::recordElement(element, boardItemRequired(), boardItemParser, &object, missingText))
        return {};
    return fromObject(object);
}

} // namespace Plovant
