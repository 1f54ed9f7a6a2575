#pragma once

#include "canvas/models/HubPresence.h"
#include "canvas/models/HubWorkspaceModel.h"

#include <QAbstractListModel>
#include <QHash>
#include <QList>
#include <QString>

// The workspaces this hub knows, one row each in the order they were first listed, for the
// workspace list screens (through WorkspacesFilterProxyModel) and the workspace list control.
// Each row is the list's own copy of the workspace it was given: a child of the list that QML's
// collector never takes, deleted (later, as QML may still hold it) when its row goes. A uuid names
// at most one row; lookups by uuid go through an index that follows every change of the rows.
class HubWorkspaceModelList : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(int length READ length NOTIFY lengthChanged)

public:
    enum Role {
        LastModificationTsRole = Qt::UserRole + 1,
        CreationTsRole,
        UuidRole,
        TitleRole,
        DescriptionRole,
        WidthRole,
        HeightRole,
        DraftRole,
        IsOpenRole,
        OwnerIdRole,
        OwnerNameRole,
        OwnerUserIdRole,
        ConnectedHubsRole,
    };

    explicit HubWorkspaceModelList(QObject* parent = nullptr);
    ~HubWorkspaceModelList() override;

    int length() const { return m_workspaces.size(); }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    // connectedHubs: the workspace's own presence objects, in hub-id order.
    QVariant data(const QModelIndex& index, int role) const override;
    // Sets a role through the workspace's setter and announces it (a role that holds nothing to
    // set only announces). False for a row outside the list, a value the role cannot take, and a
    // uuid that another row has.
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    QHash<int, QByteArray> roleNames() const override;
    // Rows come only from addWorkspace and go only through removeWorkspace; a view asking for
    // new or fewer rows changes nothing.
    bool insertRows(int row, int count, const QModelIndex& parent = QModelIndex()) override;
    bool removeRows(int row, int count, const QModelIndex& parent = QModelIndex()) override;

    // ---- the workspace list control's operations; uuids compare exactly.
    HubWorkspaceModel* workspaceById(const QString& id) const;
    // The first open workspace, else null.
    HubWorkspaceModel* activeWorkspace() const;
    // Updates the row with the model's uuid, or appends a copy.
    void addWorkspace(const HubWorkspaceModel& model);
    // The same for each of a list, in order, the new rows appended in one insertion (a view and
    // its sorting proxy see one change, not one per row). Takes the models.
    void addWorkspaces(QList<HubWorkspaceModel*> models);
    // Every property of model, presences added or updated, boards taken over.
    bool updateWorkspace(const HubWorkspaceModel& model);
    // As updateWorkspace, but isOpen stays and the boards are merged.
    bool mergeWorkspace(const HubWorkspaceModel& model);
    bool removeWorkspace(const QString& id);
    bool removeWorkspaceAt(int row);
    bool renameWorkspace(const QString& id, const QString& title);
    // No longer a draft.
    bool setWorkspaceSaved(const QString& id);
    void setWorkspaceOpen(const QString& id);
    // Closed, with no active board.
    void setWorkspaceClosed(const QString& id);
    bool addHubPresence(const QString& id, const HubPresence& presence);
    bool removeHubPresence(const QString& id, const QString& hubId);
    // The number of hubs present in the workspace; -1 when it is not listed.
    int numHubConnected(const QString& id) const;

    // The row of the workspace with that uuid, or -1.
    int rowOf(const QString& id) const { return m_rows.value(id, -1); }
    HubWorkspaceModel* workspaceAt(int row) const;

signals:
    void lengthChanged();

private:
    void _emitRowChanged(int row, const QVector<int>& roles);
    // The index from the rows; a uuid that two rows share names the first.
    void _rebuildIndex();

    QList<HubWorkspaceModel*> m_workspaces;
    // uuid to row.
    QHash<QString, int> m_rows;
};
