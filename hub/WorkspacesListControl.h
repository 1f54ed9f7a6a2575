#pragma once

#include "hub/HubWorkspaceModelList.h"
#include "hub/WorkspacesFilterProxyModel.h"
#include "network/rest/records/HubBoardInfo.h"
#include "network/rest/records/HubInfo.h"
#include "network/rest/records/HubWorkspaceInfo.h"

#include <QObject>
#include <QPointer>
#include <QString>

class HubConnectionManager;
class PlovantPersintenceAPI;
class QQmlContext;

// The workspaces this hub knows, for the screens (WORKSPACES_LIST_CONTROL, with the sorted and
// filtered list WORKSPACES_LIST_MODEL): kept current from the hub controller's and the cloud
// persistence's signals (workspaces listed, read, copied, renamed, saved, deleted, left, opened
// and closed; hubs coming and going; boards created, changed, deleted, reordered, opened and
// closed), with the open workspace as activeWorkspace. It passes on the events the canvas
// manager needs. Events about a workspace the list does not hold change nothing in it.
class WorkspacesListControl : public QObject
{
    Q_OBJECT
    Q_PROPERTY(HubWorkspaceModel* activeWorkspace READ activeWorkspace NOTIFY activeWorkspaceChanged)

public:
    // The most workspaces a listing adds to the list.
    static constexpr int kListedWorkspacesLimit = 2000;

    // None of them is owned; context may be null (nothing is published, as in tests).
    WorkspacesListControl(QQmlContext* context, HubConnectionManager* controller, PlovantPersintenceAPI* persistence,
                          QObject* parent = nullptr);
    ~WorkspacesListControl() override;

    // This hub's id: its own drafts are listed, other hubs' are not.
    void setOwnHubId(const QString& hubId) { m_proxy.setOwnHubId(hubId); }
    HubWorkspaceModelList& list() { return m_list; }
    WorkspacesFilterProxyModel& proxy() { return m_proxy; }

    // The workspace operations of the list screens, carried out by the hub controller.
    Q_INVOKABLE void removeWorkspace(QString uuid);
    Q_INVOKABLE void saveWorkspace(QString uuid);
    Q_INVOKABLE void leaveWorkspace(QString uuid);
    Q_INVOKABLE void retrieveWorkspaces();
    Q_INVOKABLE void updateWorkspace(QString uuid, QString title, QString description);
    Q_INVOKABLE void duplicateWorkspace(QString uuid, QString title, QString description);
    Q_INVOKABLE void setFilterString(QString string);
    Q_INVOKABLE void sortByLastModifiedTs();
    Q_INVOKABLE void sortByCreatedTs();
    Q_INVOKABLE void sortByWorkspaceName();
    Q_INVOKABLE void sortByCreatedUser();
    // The number of hubs present in the workspace; -1 when the list does not hold it.
    Q_INVOKABLE int numHubConnectedToAWorkspace(QString uuid);
    Q_INVOKABLE HubWorkspaceModel* activeWorkspace() const;

signals:
    void workspaceNameChanged(QString workspaceId, QString title);
    void workspaceSaved(QString workspaceId);
    void workspaceDeleted(QString workspaceId);
    void workspaceLeft(QString workspaceId);
    void hubJoined(QString workspaceId, QString hubId, QString hubName);
    void hubLeft(QString workspaceId, QString hubId, QString hubName);
    void activeWorkspaceChanged();

private slots:
    void onRetrievedWorkspaces(QList<Plovant::HubWorkspaceInfo> workspaces);
    void onUpdatedWorkspace(Plovant::HubWorkspaceInfo board, bool opening);
    void onUpdateWorkspaceError(int errorCode);
    void onWorkspaceCreated(Plovant::HubWorkspaceInfo board);
    void onWorkspaceRetrieved(Plovant::HubWorkspaceInfo board);
    void onWorkspaceDuplicated(Plovant::HubWorkspaceInfo board);
    void onWorkspaceDeleted(QString workspaceId);
    void onWorkspaceLeft(QString workspaceId);
    void onWorkspaceNameChanged(QString workspaceId, QString newName);
    void onWorkspaceSaved(QString workspaceId);
    void onWorkspaceOpen(QString workspaceId);
    void onWorkspaceClosed(QString workspaceId);
    void onNewHubWorkspaceJoined(QString workspaceId, QString hubId, QString hubName);
    void onNewHubWorkspaceLeft(QString workspaceId, QString hubId, QString hubName);
    void onBoardCreated(QString workspaceId, Plovant::HubBoardInfo boardInfo);
    void onBoardUpdated(QString workspaceId, Plovant::HubBoardInfo boardInfo);
    void onBoardDeleted(QString workspaceId, QString boardId);
    void onBoardNameChanged(QString workspaceId, QString boardId, QString boardName);
    void onBoardThumnailChanged(QString workspaceId, QString boardId, QString thumbnailPath);
    void onBoardsOrderUpdated(QString workspaceId, QList<Plovant::HubBoardInfo> boards);
    void onBoardOpened(QString workspaceId, QString boardId, Plovant::HubBoardInfo boardInfo);
    void onBoardOpenReceived(QString workspaceId, QString boardId, Plovant::HubInfo hubInfo);
    void onBoardClosed(QString workspaceId, QString boardId, QString hubId);
    void onBoardCloseReceived(QString workspaceId, QString boardId, Plovant::HubInfo hubInfo);

private:
    void _connect();
    void _sortBy(int role, bool descending);
    static void _workspaceModelFromInfo(const Plovant::HubWorkspaceInfo& info, HubWorkspaceModel& model);
    // New, without parent: the caller deletes it.
    static HubBoardModel* _boardModelFromInfo(const Plovant::HubBoardInfo& info);
    void _addFromInfo(const Plovant::HubWorkspaceInfo& info);

    QPointer<HubConnectionManager> m_controller;
    QPointer<PlovantPersintenceAPI> m_persistence;
    HubWorkspaceModelList m_list;
    WorkspacesFilterProxyModel m_proxy;
    QQmlContext* m_context;
};
