#pragma once

#include "hub/HubWorkspaceModelList.h"
#include "hub/WorkspacesFilterProxyModel.h"

#include <QObject>
#include <QStringList>
#include <QVariantMap>

// The workspace list control as the saved sessions screen uses it, over the program's own list
// and filter: tests add sessions, the screen filters and sorts them, and its list operations are
// recorded in callLog ("workspacesListControl.<name>"). Deleting or leaving removes the session
// and answers as the control does.
class WorkspaceListStandIn : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QObject* model READ model CONSTANT)
    Q_PROPERTY(QObject* callLog READ callLog WRITE setCallLog)

public:
    explicit WorkspaceListStandIn(QObject* parent = nullptr);

    QObject* model() { return &m_proxy; }
    QObject* callLog() const { return m_log; }
    void setCallLog(QObject* log) { m_log = log; }

    // A session: uuid, title, description, draft, isOpen, ownerId, ownerUserId, creationTs,
    // lastModificationTs and hubs (names of the connected hubs).
    Q_INVOKABLE void add(const QVariantMap& values);
    Q_INVOKABLE void clear();
    // Titles in the order the screen shows them.
    Q_INVOKABLE QStringList titles() const;

    Q_INVOKABLE void setFilterString(const QString& text);
    Q_INVOKABLE void sortByLastModifiedTs();
    Q_INVOKABLE void sortByCreatedTs();
    Q_INVOKABLE void sortByWorkspaceName();
    Q_INVOKABLE void updateWorkspace(const QString& uuid, const QString& title, const QString& description);
    Q_INVOKABLE void duplicateWorkspace(const QString& uuid, const QString& title, const QString& description);
    Q_INVOKABLE void removeWorkspace(const QString& uuid);
    Q_INVOKABLE void leaveWorkspace(const QString& uuid);
    Q_INVOKABLE int numHubConnectedToAWorkspace(const QString& uuid) const;

signals:
    void workspaceDeleted(const QString& workspaceId);
    void workspaceLeft(const QString& workspaceId);

private:
    void _record(const QString& name, const QVariantList& arguments = {});

    HubWorkspaceModelList m_list;
    WorkspacesFilterProxyModel m_proxy;
    QObject* m_log = nullptr;
};
