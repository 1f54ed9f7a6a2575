#pragma once

#include "hub/LookupFlow.h"

#include <functional>

class RecentListControl;

// Inviting another hub into the workspace open here, and being invited. The inviting hub looks
// the other hub up, has the cloud service grant it access and, once the grant succeeded, sends
// the invitation; only that hub's answer ends it. The invited hub takes a cancel only from the
// hub whose invitation is ringing.
class InvitationFlow : public LookupFlow
{
    Q_OBJECT

public:
    // The values of HubConnectionManager::WorkspaceInviteStatus.
    enum Status { None = -1, Searching = 0, Requesting = 1, Ringing = 2, Max = 3 };

    // Grants the hub access to the workspace and tells done whether it was granted, with the
    // service's code of a refusal (0 when there was no answer).
    using Grant = std::function<void(const QString& hubId, const QString& hubName, const QString& workspaceId,
                                     std::function<void(bool granted, int code)> done)>;

    // The code inviteRefused carries for an invitation that failed here rather than being refused
    // by the other hub (whose codes are 0 and 1): the HTTP status of a grant the service refused,
    // else this one, as for a request left unanswered (a grant without an answer, an invitation
    // that could not be addressed).
    static constexpr int kUnansweredCode = 404;

    InvitationFlow(AppConfiguration* settings, XMPPMessenger* messenger, RecentListControl* recentList,
                   QObject* parent = nullptr);

    void setGrant(Grant grant) { m_grant = std::move(grant); }
    // Whether this hub has a workspace open to invite into.
    void setWorkspaceOpen(std::function<bool()> workspaceOpen) { m_workspaceOpen = std::move(workspaceOpen); }
    void setStatus(int status);

    void inviteToHub(const QString& hubId, const QString& workspaceId);
    void cancelInvite();
    void acceptInvite(const QString& hubId, const QString& hubName, const QString& workspaceId);
    void rejectInvite(const QString& hubId);

    void resetForLostConnection() override;

signals:
    void inviteHubIdSameAsUser(QString hubId);
    void inviteRequest(QString hubName, QString hubId, QString workspaceId);
    void inviteCanceled(QString hubName);
    void inviteAccepted(QString hubName);
    void inviteRefused(QString hubName, int code);

protected:
    bool _onPeerFound(const QString& hubId, const QString& hubName) override;

private:
    void _onGranted(quint64 attempt, bool granted, int code);
    // The invitation ends here without having reached the other hub.
    void _fail(int code);
    void _onInviteToHubReceived(const QString& from, const QString& to, const QString& name, const QString& workspaceId);
    void _onCancelInviteReceived(const QString& from, const QString& to, const QString& name);
    void _onAnswerReceived(const char* signature, const QString& from, const std::function<void()>& report);
    void _logReceived(const char* signature, const QString& from, const QString& to, const QString& name) const;
    void _forget();

    RecentListControl* m_recentList;
    Grant m_grant;
    std::function<bool()> m_workspaceOpen;
    // The invitation being sent: its workspace, whether it went out, and its number (a grant
    // that answers after a cancel belongs to an earlier one).
    QString m_inviteWorkspaceId;
    bool m_invitationSent = false;
    quint64 m_attempt = 0;
    // The hub whose invitation rings here.
    QString m_inviterId;
};
