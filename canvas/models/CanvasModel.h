#pragma once

#include "canvas/models/CanvasItem.h"
#include "canvas/models/DocumentModelPresences.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QSizeF>
#include <QString>
#include <QUuid>
#include <QVariant>

// One board of one workspace in memory: the workspace's values, the workspace and board ids (the
// UTF-8 of their uuids), the hubs connected to it and the board's items by shape uuid. The model
// owns its items: one that leaves the map, or every one when the model goes, is released.
class HubBoardModel;
class HubWorkspaceModel;

class CanvasModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)
    Q_PROPERTY(QSizeF size READ size WRITE setSize NOTIFY sizeChanged)
    Q_PROPERTY(QString author READ author WRITE setAuthor NOTIFY authorChanged)

public:
    explicit CanvasModel(QObject* parent = nullptr);
    ~CanvasModel() override;

    // A new model of board of workspace with the workspace's values and the hubs present there;
    // no items yet.
    static CanvasModel* forBoard(const HubWorkspaceModel& workspace, const HubBoardModel& board);
    // A new model of another board of this model's workspace, with the workspace's values and the
    // hubs present; no items yet.
    CanvasModel* forAnotherBoard(const QByteArray& boardId) const;

    // Stores the item under its shape uuid, replacing (and releasing) one stored there before,
    // and stamps it with this model's workspace and board ids.
    void addItem(CanvasItem* item);
    void removeItem(const QUuid& id);
    bool contains(const QUuid& id) const { return m_items.contains(id); }
    CanvasItem* item(const QUuid& id) const { return m_items.value(id); }
    QList<QUuid> itemIds() const { return m_items.keys(); }
    int itemCount() const { return m_items.size(); }

    // One entry per hub id: a known hub is renamed, a new one appended.
    void addConnectedHub(const DocumentModelPresences& presence);
    void removeConnectedHub(const DocumentModelPresences& presence);
    // Sets the owner name and adds or renames the hub.
    void changeHubName(const QString& hubId, const QString& hubName);
    // New parentless copies for QML, which takes them over (JavaScript ownership).
    QVariant connectedHubs() const;
    QVariant hubConnectedExcludeHubId(const QString& hubId) const;
    int connectedHubCount() const { return m_connectedHubs.size(); }

    QString name() const { return m_name; }
    void setName(const QString& name);
    void setFilePath(const QString& path) { m_filePath = path; }
    QSizeF size() const { return m_size; }
    void setSize(const QSizeF& size);
    QString author() const { return m_author; }
    void setAuthor(const QString& author);
    QByteArray workspaceId() const { return m_workspaceId; }
    void setWorkspaceId(const QByteArray& id) { m_workspaceId = id; }
    QByteArray boardId() const { return m_boardId; }
    void setBoardId(const QByteArray& id) { m_boardId = id; }
    int width() const { return m_width; }
    void setWidth(int width) { m_width = width; }
    int height() const { return m_height; }
    void setHeight(int height) { m_height = height; }
    void setCreationTs(qint64 ts) { m_creationTs = ts; }
    void setLastModificationTs(qint64 ts) { m_lastModificationTs = ts; }
    bool isDraft() const { return m_draft; }
    void setDraft(bool draft) { m_draft = draft; }
    QString ownerId() const { return m_ownerId; }
    void setOwnerId(const QString& id) { m_ownerId = id; }
    QString ownerName() const { return m_ownerName; }
    void setOwnerName(const QString& name) { m_ownerName = name; }
    QString ownerUserId() const { return m_ownerUserId; }
    void setOwnerUserId(const QString& id) { m_ownerUserId = id; }
    // Until the service says otherwise, nothing can be undone or redone.
    bool undoEnabled() const { return m_undoEnabled; }
    bool redoEnabled() const { return m_redoEnabled; }

signals:
    void nameChanged();
    void sizeChanged();
    void authorChanged();
    void itemAdded(CanvasItem* item);
    void itemRemoved(QUuid itemId);
    void connectedHubsChanged();

private:
    QString m_name;
    QString m_filePath;
    QSizeF m_size;
    QString m_author;
    CanvasItemsMap m_items;
    QByteArray m_workspaceId;
    QByteArray m_boardId;
    int m_width = 0;
    int m_height = 0;
    qint64 m_creationTs = 0;
    qint64 m_lastModificationTs = 0;
    bool m_draft = false;
    QString m_ownerId;
    QString m_ownerName;
    QString m_ownerUserId;
    QList<DocumentModelPresences> m_connectedHubs;
    bool m_undoEnabled = false;
    bool m_redoEnabled = false;
};
