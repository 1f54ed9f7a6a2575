/*
 * Runs both sides of an invitation between hubs as one status, so a hub that is inviting or
 * ringing cannot take on a second invitation. The inviting side goes from the lookup of the peer
 * to a grant of workspace access, then the message, then the answer. The invited side rings until
 * the user accepts or rejects, or the inviter cancels. Each ending calls for the old attempt to be
 * outdated, because grants come back through callbacks that may arrive late.
 */
#include "hub/InvitationFlow.h"

#include "app/Logging.h"
#include "app/MessageHandler.h"
#include "hub/RecentListControl.h"
#include "xmpp/XMPPMessenger.h"

InvitationFlow::InvitationFlow(AppConfiguration* settings, XMPPMessenger* messenger, RecentListControl* recentList,
                               QObject* parent)
    : LookupFlow(settings, messenger, { None, Searching, Requesting }, parent)
    , m_recentList(recentList)
{
    if (!messenger)
        return;
    connect(messenger, &XMPPMessenger::inviteToHubReceived, this, &InvitationFlow::_onInviteToHubReceived);
    connect(messenger, &XMPPMessenger::cancelInviteReceived, this, &InvitationFlow::_onCancelInviteReceived);
    // The signal to emit is handed over as a callback, which runs only once the answer has passed
    // the checks on status and sender.
    connect(messenger, &XMPPMessenger::inviteAcceptedReceived, this,
            [this](const QString& from, const QString&, const QString& name) {
                _onAnswerReceived(Q_FUNC_INFO, from, [=] { emit inviteAccepted(name); });
            });
    connect(messenger, &XMPPMessenger::inviteRefusedReceived, this,
            [this](const QString& from, const QString&, const QString& name, int code) {
                _onAnswerReceived(Q_FUNC_INFO, from, [=] { emit inviteRefused(name, code); });
            });
}

void InvitationFlow::setStatus(int value)
{
    if (value < None || value >= Max) {
        LOG_WARN << "Not an invitation status:" << value;
        return;
    }
    // Setting the current status again leaves a running lookup and the attempt alone; only a real
    // change ends them.
    if (value != status()) {
        _stopLookup();
        _forget();
    }
    _setStatus(value);
}

void InvitationFlow::resetForLostConnection()
{
    _forget();
    LookupFlow::resetForLostConnection();
}

void InvitationFlow::_forget()
{
    // Outdates grant callbacks still on their way: one started under attempt 4 finds 5 here and is
    // dropped.
    ++m_attempt;
    m_invitationSent = false;
    m_inviterId.clear();
}

// ---------------------------------------------------------------- inviting side

void InvitationFlow::inviteToHub(const QString& hubId, const QString& workspaceId)
{
    // Without a callback to ask, no workspace counts as open.
    if (!m_workspaceOpen || !m_workspaceOpen() || workspaceId.isEmpty()) {
        LOG_WARN << "Trying to invite when no workspace";
        return;
    }
    if (status() != None) {
        LOG_WARN << "Trying to invite when Hub is in" << status() << "state";
        return;
    }
    if (hubId == _ownHubId()) {
        emit inviteHubIdSameAsUser(hubId);
        return;
    }
    _forget();
    m_inviteWorkspaceId = workspaceId;
    _startLookup(hubId);
}

bool InvitationFlow::_onPeerFound(const QString& hubId, const QString& hubName)
{
    const quint64 attempt = m_attempt;
    // With nobody to grant access the invitation fails at once: code 0 is turned into
    // kUnansweredCode.
    if (!m_grant)
        _onGranted(attempt, false, 0);
    else
        m_grant(hubId, hubName, m_inviteWorkspaceId,
                [this, attempt](bool granted, int code) { _onGranted(attempt, granted, code); });
    // A grant that failed at once has ended the invitation.
    return attempt == m_attempt && status() == Requesting;
}

void InvitationFlow::_onGranted(quint64 attempt, bool granted, int code)
{
    // Both tests are needed. A failed invitation keeps its attempt number, so the status gives it
    // away; after a cancel and a new invitation the status may be Requesting again, and the number
    // tells them apart.
    if (attempt != m_attempt || status() != Requesting) {
        LOG_INFO << "The grant of an invitation no longer under way came back";
        return;
    }
    const QString peer = peerId();
    if (!granted) {
        // Without access the invited hub could not join: no invitation goes out.
        LOG_WARN << "Hub" << peer << "was not granted access to workspace" << m_inviteWorkspaceId << "(code" << code
                 << "); not invited";
        // Positive codes are passed on; zero and negative ones become kUnansweredCode.
        _fail(code > 0 ? code : kUnansweredCode);
        return;
    }
    const QString workspaceId = m_inviteWorkspaceId;
    const Sent sent = _sendToHub("The invitation", peer, [&] { return m_messenger->inviteToHub(peer, workspaceId); });
    // The attempt is compared again in case the invitation ended during the send; the flag would
    // otherwise mark the next one. A Lost result needs nothing here, as sendFailed has already
    // announced it.
    if (sent == Sent::Done && attempt == m_attempt)
        m_invitationSent = true;
    else if (sent == Sent::Unaddressable)
        _fail(kUnansweredCode);
}

void InvitationFlow::_fail(int code)
{
    // Back to None before the signal, so that a slot may start a new invitation at once.
    _setStatus(None);
    emit inviteRefused(peerName(), code);
}

void InvitationFlow::cancelInvite()
{
    if (status() != Requesting) {
        LOG_WARN << "Trying to cancel an invite when Hub is in" << status() << "state";
        return;
    }
    // Read before _forget clears it.
    const bool sent = m_invitationSent;
    _forget();
    _setStatus(None);
    // An invitation that never went out needs no cancel.
    const QString peer = peerId();
    if (sent)
        _sendToHub("The invitation's cancel", peer, [&] { return m_messenger->cancelInvite(peer); });
}

void InvitationFlow::_onAnswerReceived(const char* signature, const QString& from, const std::function<void()>& report)
{
    if (status() != Requesting) {
        qWarning() << signature << "Invite answer received when in bad status" << status();
        return;
    }
    // An answer counts only after the invitation has gone out; one that arrives while the grant is
    // pending is ignored, even from the right hub.
    if (from != peerId() || !m_invitationSent) {
        qWarning() << signature << "Invite answer received from a hub that was not invited" << from;
        return;
    }
    _forget();
    _setStatus(None);
    report();
}

// ---------------------------------------------------------------- invited side

void InvitationFlow::_logReceived(const char* signature, const QString& from, const QString& to, const QString& name) const
{
    qInfo() << signature << from << to << tessary::log::peerText(name, kMaxHubNameLength) << ", current workspace invitation status"
            << status();
}

void InvitationFlow::_onInviteToHubReceived(const QString& from, const QString& to, const QString& name,
                                            const QString& workspaceId)
{
    _logReceived(Q_FUNC_INFO, from, to, name);
    // The invitation or lookup under way stays untouched; only the newcomer is told that this hub
    // is busy.
    if (status() != None) {
        _sendToHub("The busy answer", from,
                   [&] { return m_messenger->inviteRefused(from, XMPPMessenger::InviteRefuseBusy); });
        return;
    }
    _forget();
    // Set after _forget, which empties it; a later cancel is matched against this id.
    m_inviterId = from;
    _setStatus(Ringing);
    emit inviteRequest(name, from, workspaceId);
}

void InvitationFlow::acceptInvite(const QString& hubId, const QString& hubName, const QString&)
{
    _forget();
    _setStatus(None);
    // The result is not examined: the hub becomes the peer and enters the recent list whether or
    // not the message went out.
    _sendToHub("The invitation's acceptance", hubId, [&] { return m_messenger->inviteAccepted(hubId); });
    setPeerId(hubId);
    setPeerName(hubName);
    if (m_recentList)
        m_recentList->addEntry(hubId, hubName);
}

void InvitationFlow::rejectInvite(const QString& hubId)
{
    _forget();
    _setStatus(None);
    _sendToHub("The invitation's refusal", hubId,
               [&] { return m_messenger->inviteRefused(hubId, XMPPMessenger::InviteRefuseByUser); });
}

void InvitationFlow::_onCancelInviteReceived(const QString& from, const QString& to, const QString& name)
{
    _logReceived(Q_FUNC_INFO, from, to, name);
    // If A is ringing and B was turned away as busy, a cancel from B must not stop A's ringing.
    if (status() != Ringing || from != m_inviterId) {
        qWarning() << Q_FUNC_INFO << "Cancel Invite data received with no invitation of that hub ringing" << from;
        return;
    }
    _forget();
    _setStatus(None);
    emit inviteCanceled(name);
}
