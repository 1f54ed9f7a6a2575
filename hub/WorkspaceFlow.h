#pragma once

#include "hub/DocumentModelList.h"
#include "hub/LookupFlow.h"

#include <QPointer>
#include <QSet>

#include <functional>

class RecentListControl;
namespace Plovant {
class PlovantAPI;
}

// The hub's one workspace at a time: opening its own on the hub server, joining another hub's
// open workspace with that hub's consent (the requester's side), answering such requests (the
// owner's side, with the grant of access over REST), leaving, and the hub server's workspace
// events. The owner keeps the requests it has not answered yet: a cancel or an answer concerns
// only those; the requester takes answers only from the hub it asked.
class WorkspaceFlow : public LookupFlow
{
    Q_OBJECT

public:
    // The values of HubConnectionManager::WorkspaceStatus.
    enum Status { None = -1, Searching = 0, Requesting = 1, Joining = 2, Ringing = 3, Opening = 4, Open = 5, Max = 6 };

    WorkspaceFlow(AppConfiguration* settings, Plovant::PlovantAPI* api, XMPPMessenger* messenger,
                  RecentListControl* recentList, QObject* parent = nullptr);

    void setDocumentModelList(DocumentModelList* documents) { m_documents = documents; }
    // The screens' writer (they write REQUESTING before joining an inviter's workspace).
    void setStatus(int status);

    void openWorkspace(const QString& workspaceId);
    void joinWorkspace(const QString& workspaceId);
    void closeWorkspace(const QString& workspaceId);
    void joinToHub(const QString& hubId);
    void cancelJoin();
    void acceptJoin(const QString& hubId, const QString& hubName, const QString& workspaceId);
    void rejectJoinByUser(const QString& hubId);
    void rejectJoinByBusy(const QString& hubId);
    void rejectJoinByNotActive(const QString& hubId);

    // Grants the hub access to the workspace on the cloud service. On success the hub becomes
    // the join peer and a recent hub, and with sendAcceptance the requester is told to join; a
    // refused grant answers the requester with a refusal. done, when given, hears the outcome,
    // with the service's code of a refusal (0 when there was no answer).
    void giveGrantsToHub(const QString& hubId, const QString& hubName, const QString& workspaceId, bool sendAcceptance,
                         std::function<void(bool granted, int code)> done = nullptr);

    void resetForLostConnection() override;

signals:
    void workspaceOpen(QString workspaceId);
    void workspaceOngoing(QString hubId);
    void workspaceFull(QString workspaceId);
    void workspaceFullJoining(QString workspaceId);
    void openWorkspaceError(int error);
    void workspaceJoined(QString workspaceId);
    void joinWorkspaceError(int error);
    void workspaceClosed(QString workspaceId);
    void leaveWorkspaceError(int code);
    void newHubWorkspaceJoined(QString workspaceId, QString hubId, QString hubName);
    void newHubWorkspaceLeft(QString workspaceId, QString hubId, QString hubName);
    void workspaceDeleted(QString workspaceId);
    void workspaceNameChanged(QString workspaceId, QString newName);
    void workspaceSaved(QString workspaceId);
    void joinHubIdSameAsUser(QString hubId);
    void joinRefused(QString hubId, int code);
    void joinRequest(QString hubId, QString hubName);
    void joinCanceled(QString hubId);

protected:
    bool _onPeerFound(const QString& hubId, const QString& hubName) override;

private:
    void _connectMessenger();
    void _onWorkspaceOpen(const QString& workspaceId);
    // The open request's other outcomes: ongoing, full (also the answer to a join), error.
    void _onOpenFailed(const std::function<void()>& report, bool full = false, const QString& workspaceId = QString());
    void _onWorkspaceJoined(const QString& workspaceId);
    void _onJoinWorkspaceError(int code);
    void _onJoinToHubReceived(const QString& from, const QString& to, const QString& name);
    void _onCancelJoinReceived(const QString& from, const QString& to, const QString& name);
    void _onJoinAcceptedReceived(const QString& from, const QString& to, const QString& name, const QString& workspaceId);
    void _onJoinRefusedReceived(const QString& from, const QString& to, const QString& name, int code);
    void _refuseJoin(const QString& hubId, int code);
    void _requestJoin(const QString& workspaceId);

    Plovant::PlovantAPI* m_api;
    RecentListControl* m_recentList;
    QPointer<DocumentModelList> m_documents;
    // Owner's side: the hubs whose join requests are waiting for an answer.
    QSet<QString> m_pendingRequests;
};
