#include "network/rest/records/HubBoardInfo.h"

#include "network/rest/records/JsonReading.h"

#include <QJsonArray>
#include <QtDebug>

namespace Plovant {

namespace {

// Begins every warning of this record, also for a board read inside a workspace: the signature of
// its parser, the same with every compiler.
const char hubBoardInfoParser[] = "Plovant::HubBoardInfo::parseFromJson(const QByteArray&)";

const QStringList& hubBoardInfoRequired()
{
    static const QStringList keys { QStringLiteral("uuid"), QStringLiteral("title"), QStringLiteral("description"),
                                    QStringLiteral("creationTs"), QStringLiteral("lastModificationTs"),
                                    QStringLiteral("pageOrder"), QStringLiteral("thumbnailInfo") };
    return keys;
}

} // namespace

QSharedPointer<HubBoardInfo> HubBoardInfo::parseFromJson(const QByteArray& json)
{
    QJsonObject object;
    if (!json::recordObject(json, hubBoardInfoRequired(), hubBoardInfoParser, &object))
        return {};
    return _fromObject(object);
}

QSharedPointer<HubBoardInfo> HubBoardInfo::parseFromJsonValue(const QJsonValue& element)
{
    QJsonObject object;
    if (!json::recordElement(element, hubBoardInfoRequired(), hubBoardInfoParser, &object))
        return {};
    return _fromObject(object);
}

QSharedPointer<HubBoardInfo> HubBoardInfo::_fromObject(const QJsonObject& object)
{
    auto board = QSharedPointer<HubBoardInfo>::create();
    board->m_uuid = json::text(object.value(QStringLiteral("uuid")));
    board->m_title = json::text(object.value(QStringLiteral("title")));
    board->m_description = json::text(object.value(QStringLiteral("description")));
    board->m_creationTs = json::timestamp(object.value(QStringLiteral("creationTs")));
    board->m_lastModificationTs = json::timestamp(object.value(QStringLiteral("lastModificationTs")));
    board->m_pageOrder = json::integer(object.value(QStringLiteral("pageOrder")));

    if (json::hasValue(object, QStringLiteral("thumbnailInfo")))
        board->m_thumbnailInfo = json::text(object.value(QStringLiteral("thumbnailInfo")).toObject().value(QStringLiteral("url")));

    if (json::hasValue(object, QStringLiteral("connectedHubs"))) {
        const QJsonArray hubs = object.value(QStringLiteral("connectedHubs")).toArray();
        for (const QJsonValue& element : hubs) {
            const QJsonObject hub = element.toObject();
            board->m_connectedHubs.append(
                HubInfo(json::text(hub.value(QStringLiteral("hubId"))), json::text(hub.value(QStringLiteral("hubName")))));
        }
    }

    if (json::hasValue(object, QStringLiteral("undoRedoStatus"))) {
        const QJsonObject status = object.value(QStringLiteral("undoRedoStatus")).toObject();
        board->m_undoEnabled = json::flag(status.value(QStringLiteral("undoEnabled")));
        board->m_redoEnabled = json::flag(status.value(QStringLiteral("redoEnabled")));
    }

    if (json::hasValue(object, QStringLiteral("items"))) {
        const QJsonArray items = object.value(QStringLiteral("items")).toArray();
        for (const QJsonValue& element : items) {
            // A broken item is left out (with its warning); the board keeps the others.
            const auto item = BoardItem::parseFromJsonValue(element);
            if (item)
                board->m_items.append(*item);
        }
    }
    return board;
}

} // namespace Plovant
