#include "network/rest/records/HubWorkspaceInfo.h"

#include "network/rest/records/HubDataObject.h"
#include "network/rest/records/JsonReading.h"

#include <QJsonArray>
#include <QPointer>
#include <QtDebug>

namespace Plovant {

namespace {

// Holds the parser's hub objects; the last record copy to go takes them along, except those a
// caller has given a parent of its own.
class ConnectedHubsOwner : public QObject
{
public:
    explicit ConnectedHubsOwner(const QList<HubDataObject*>& hubs)
    {
        for (HubDataObject* hub : hubs)
            m_hubs.append(hub);
    }
    ~ConnectedHubsOwner() override
    {
        for (const QPointer<HubDataObject>& hub : qAsConst(m_hubs))
            if (hub && !hub->parent())
                hub->deleteLater();
    }

private:
    QList<QPointer<HubDataObject>> m_hubs;
};

// Begin the warnings of these parsers, also for a workspace read inside a list: their signatures,
// the same with every compiler.
const char hubWorkspaceInfoParser[] = "Plovant::HubWorkspaceInfo::parseFromJson(const QByteArray&)";
const char listParser[] = "Plovant::HubWorkspaceInfo::parseListFromJson(const QByteArray&)";

const QStringList& hubWorkspaceInfoRequired()
{
    static const QStringList keys { QStringLiteral("uuid"), QStringLiteral("title"), QStringLiteral("description"),
                                    QStringLiteral("creationTs"), QStringLiteral("lastModificationTs"),
                                    QStringLiteral("width"), QStringLiteral("height"), QStringLiteral("draft"),
                                    QStringLiteral("hubOwner") };
    return keys;
}

} // namespace

QSharedPointer<HubWorkspaceInfo> HubWorkspaceInfo::parseFromJson(const QByteArray& json)
{
    QJsonObject object;
    if (!json::recordObject(json, hubWorkspaceInfoRequired(), hubWorkspaceInfoParser, &object))
        return {};
    return _fromObject(object);
}

QSharedPointer<HubWorkspaceInfo> HubWorkspaceInfo::_fromObject(const QJsonObject& object)
{
    auto workspace = QSharedPointer<HubWorkspaceInfo>::create();
    workspace->m_uuid = json::text(object.value(QStringLiteral("uuid")));
    workspace->m_title = json::text(object.value(QStringLiteral("title")));
    workspace->m_description = json::text(object.value(QStringLiteral("description")));
    workspace->m_creationTs = json::timestamp(object.value(QStringLiteral("creationTs")));
    workspace->m_lastModificationTs = json::timestamp(object.value(QStringLiteral("lastModificationTs")));
    workspace->m_width = json::integer(object.value(QStringLiteral("width")));
    workspace->m_height = json::integer(object.value(QStringLiteral("height")));
    workspace->m_draft = json::flag(object.value(QStringLiteral("draft")));

    if (json::hasValue(object, QStringLiteral("hubOwner"))) {
        const QJsonObject owner = object.value(QStringLiteral("hubOwner")).toObject();
        workspace->m_ownerHubId = json::text(owner.value(QStringLiteral("hubId")));
        workspace->m_ownerHubName = json::text(owner.value(QStringLiteral("hubName")));
        workspace->m_ownerUserId = json::text(owner.value(QStringLiteral("userId")));
    }

    if (json::hasValue(object, QStringLiteral("connectedHubs"))) {
        const QJsonArray hubs = object.value(QStringLiteral("connectedHubs")).toArray();
        for (const QJsonValue& element : hubs) {
            const QJsonObject hub = element.toObject();
            workspace->m_connectedHubs.append(new HubDataObject(json::text(hub.value(QStringLiteral("hubId"))),
                                                                json::text(hub.value(QStringLiteral("hubName")))));
        }
        workspace->m_connectedHubsOwner = QSharedPointer<QObject>(new ConnectedHubsOwner(workspace->m_connectedHubs));
    }

    if (json::hasValue(object, QStringLiteral("boards"))) {
        const QJsonArray boards = object.value(QStringLiteral("boards")).toArray();
        for (const QJsonValue& element : boards) {
            const auto board = HubBoardInfo::parseFromJsonValue(element);
            if (board)
                workspace->m_boards.append(*board);
        }
    }
    return workspace;
}

QList<HubWorkspaceInfo> HubWorkspaceInfo::parseListFromJson(const QByteArray& json)
{
    QList<HubWorkspaceInfo> workspaces;
    QJsonValue root;
    bool isObject = false;
    if (!json::document(json, listParser, &root, &isObject) || !isObject) {
        qWarning("%s No object in json", listParser);
        return workspaces;
    }
    const QJsonObject object = root.toObject();
    if (!object.contains(QStringLiteral("workspaces"))) {
        qWarning("%s workspaces field not found", listParser);
        return workspaces;
    }
    const QJsonArray elements = object.value(QStringLiteral("workspaces")).toArray();
    for (const QJsonValue& element : elements) {
        QJsonObject workspace;
        if (json::recordElement(element, hubWorkspaceInfoRequired(), hubWorkspaceInfoParser, &workspace))
            workspaces.append(*_fromObject(workspace));
    }
    return workspaces;
}

} // namespace Plovant
