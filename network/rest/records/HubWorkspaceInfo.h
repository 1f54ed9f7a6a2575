#pragma once

#include "network/rest/records/HubBoardInfo.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QSharedPointer>
#include <QMetaType>
#include <QString>

namespace Plovant {

class HubDataObject;

// One workspace: its owner, the hubs connected to it and its boards.
//
// The HubDataObject entries of connectedHubs are made by the parser without a parent and shared
// by every copy of the record; they are deleted (later) when the last copy is gone, unless a
// caller has given one a parent to keep it.
class HubWorkspaceInfo
{
public:
    static QSharedPointer<HubWorkspaceInfo> parseFromJson(const QByteArray& json);
    static QList<HubWorkspaceInfo> parseListFromJson(const QByteArray& json);

    QString uuid() const { return m_uuid; }
    bool draft() const { return m_draft; }
    QString title() const { return m_title; }
    QString description() const { return m_description; }
    qint64 creationTs() const { return m_creationTs; }
    qint64 lastModificationTs() const { return m_lastModificationTs; }
    int width() const { return m_width; }
    int height() const { return m_height; }
    QString ownerHubId() const { return m_ownerHubId; }
    QString ownerHubName() const { return m_ownerHubName; }
    QString ownerUserId() const { return m_ownerUserId; }
    QList<HubDataObject*> connectedHubs() const { return m_connectedHubs; }
    QList<HubBoardInfo>& boards() { return m_boards; }
    const QList<HubBoardInfo>& boards() const { return m_boards; }

    void setUuid(const QString& value) { m_uuid = value; }
    void setDraft(bool value) { m_draft = value; }
    void setTitle(const QString& value) { m_title = value; }
    void setDescription(const QString& value) { m_description = value; }
    void setCreationTs(qint64 value) { m_creationTs = value; }
    void setLastModificationTs(qint64 value) { m_lastModificationTs = value; }
    void setWidth(int value) { m_width = value; }
    void setHeight(int value) { m_height = value; }
    void setOwnerHubId(const QString& value) { m_ownerHubId = value; }
    void setOwnerHubName(const QString& value) { m_ownerHubName = value; }
    void setOwnerUserId(const QString& value) { m_ownerUserId = value; }
    void setConnectedHubs(const QList<HubDataObject*>& value) { m_connectedHubs = value; }
    void setBoards(const QList<HubBoardInfo>& value) { m_boards = value; }

private:
    static QSharedPointer<HubWorkspaceInfo> _fromObject(const QJsonObject& object);

    QString m_uuid;
    bool m_draft = false;
    QString m_title;
    QString m_description;
    qint64 m_creationTs = 0;
    qint64 m_lastModificationTs = 0;
    int m_width = 0;
    int m_height = 0;
    QString m_ownerHubId;
    QString m_ownerHubName;
    QString m_ownerUserId;
    QList<HubDataObject*> m_connectedHubs;
    QList<HubBoardInfo> m_boards;
    // Releases the parser's HubDataObject entries with the last copy of the record.
    QSharedPointer<QObject> m_connectedHubsOwner;
};

} // namespace Plovant

Q_DECLARE_METATYPE(Plovant::HubWorkspaceInfo)
