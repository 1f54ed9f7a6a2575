#pragma once

#include "network/rest/records/BoardItem.h"
#include "network/rest/records/HubInfo.h"

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QSharedPointer>
#include <QMetaType>
#include <QString>

namespace Plovant {

// One board of a workspace, with the hubs that have it open and, when asked for, its items.
class HubBoardInfo
{
public:
    static QSharedPointer<HubBoardInfo> parseFromJson(const QByteArray& json);
    // The same for an element of a workspace's "boards"; one that is no object reads as {}.
    static QSharedPointer<HubBoardInfo> parseFromJsonValue(const QJsonValue& element);

    QString uuid() const { return m_uuid; }
    QString title() const { return m_title; }
    QString description() const { return m_description; }
    qint64 creationTs() const { return m_creationTs; }
    qint64 lastModificationTs() const { return m_lastModificationTs; }
    // The board's place among the workspace's boards; -1 when none was given.
    int pageOrder() const { return m_pageOrder; }
    QString thumbnailInfo() const { return m_thumbnailInfo; }
    QList<HubInfo> connectedHubs() const { return m_connectedHubs; }
    QList<BoardItem> items() const { return m_items; }
    bool undoEnabled() const { return m_undoEnabled; }
    bool redoEnabled() const { return m_redoEnabled; }

    void setUuid(const QString& value) { m_uuid = value; }
    void setTitle(const QString& value) { m_title = value; }
    void setDescription(const QString& value) { m_description = value; }
    void setCreationTs(qint64 value) { m_creationTs = value; }
    void setLastModificationTs(qint64 value) { m_lastModificationTs = value; }
    void setPageOrder(int value) { m_pageOrder = value; }
    void setThumbnailInfo(const QString& value) { m_thumbnailInfo = value; }
    void setConnectedHubs(const QList<HubInfo>& value) { m_connectedHubs = value; }
    void addConnectedHub(const HubInfo& hub) { m_connectedHubs.append(hub); }
    void setItems(const QList<BoardItem>& value) { m_items = value; }
    void setUndoEnabled(bool value) { m_undoEnabled = value; }
    void setRedoEnabled(bool value) { m_redoEnabled = value; }

private:
    static QSharedPointer<HubBoardInfo> _fromObject(const QJsonObject& object);

    QString m_uuid;
    QString m_title;
    QString m_description;
    qint64 m_creationTs = 0;
    qint64 m_lastModificationTs = 0;
    int m_pageOrder = -1;
    QString m_thumbnailInfo;
    QList<HubInfo> m_connectedHubs;
    QList<BoardItem> m_items;
    bool m_undoEnabled = false;
    bool m_redoEnabled = false;
};

} // namespace Plovant

Q_DECLARE_METATYPE(Plovant::HubBoardInfo)
