/*
 * Drives one workspace through a status that decides which calls and which messenger answers
 * count; those that do not fit it are dropped, mostly with a log line. Opening goes from None
 * through Opening to Open. Joining starts with the lookup of LookupFlow, sends the join request
 * from _onPeerFound, waits in Requesting for the other hub's consent, then goes through Joining to
 * Open. While Open, the hub also answers the join requests of others: m_pendingRequests holds the
 * unanswered ones, and giveGrantsToHub obtains access over REST before the acceptance is sent.
 */
#include "hub/WorkspaceFlow.h"

#include "app/Logging.h"
#include "app/MessageHandler.h"
#include "hub/DocumentModelList.h"
#include "hub/RecentListControl.h"
#include "network/rest/PlovantAPI.h"
#include "network/rest/responses/GrantAccessResponse.h"
#include "xmpp/XMPPMessenger.h"

// The base gets this flow's own values for the statuses it shares, so that both work on the same
// Status numbers.
WorkspaceFlow::WorkspaceFlow(AppConfiguration* settings, Plovant::PlovantAPI* api, XMPPMessenger* messenger,
                             RecentListControl* recentList, QObject* parent)
    : LookupFlow(settings, messenger, { None, Searching, Requesting }, parent)
    , m_api(api)
    , m_recentList(recentList)
{
    if (messenger)
        _connectMessenger();
}

// The answers to this hub's own requests go to handlers that check the status first. The workspace
// events at the end are relayed in any status and do not change it.
void WorkspaceFlow::_connectMessenger()
{
    XMPPMessenger* m = m_messenger;
    connect(m, &XMPPMessenger::workspaceOpen, this, &WorkspaceFlow::_onWorkspaceOpen);
    // The three ways an open can fail share _onOpenFailed, which runs the given report only if the
    // status fits. They copy their arguments with [=]. Only "full" passes true, because it can
    // also answer a join.
    connect(m, &XMPPMessenger::workspaceOnGoing, this,
            [this](const QString& hubId, const QString&) { _onOpenFailed([=] { emit workspaceOngoing(hubId); }); });
    connect(m, &XMPPMessenger::workspaceFull, this,
            [this](const QString& workspaceId) { _onOpenFailed([=] { emit workspaceFull(workspaceId); }, true, workspaceId); });
    connect(m, &XMPPMessenger::openWorkspaceError, this,
            [this](int code) { _onOpenFailed([=] { emit openWorkspaceError(code); }); });
    connect(m, &XMPPMessenger::workspaceJoined, this, &WorkspaceFlow::_onWorkspaceJoined);
    connect(m, &XMPPMessenger::joinWorkspaceError, this, &WorkspaceFlow::_onJoinWorkspaceError);
    connect(m, &XMPPMessenger::joinToHubReceived, this, &WorkspaceFlow::_onJoinToHubReceived);
    connect(m, &XMPPMessenger::cancelJoinReceived, this, &WorkspaceFlow::_onCancelJoinReceived);
    connect(m, &XMPPMessenger::joinAcceptedReceived, this, &WorkspaceFlow::_onJoinAcceptedReceived);
    connect(m, &XMPPMessenger::joinRefusedReceived, this, &WorkspaceFlow::_onJoinRefusedReceived);

    // The hub server's workspace events, passed on.
    connect(m, &XMPPMessenger::workspaceLeft, this, &WorkspaceFlow::workspaceClosed);
    connect(m, &XMPPMessenger::leaveWorkspaceError, this, &WorkspaceFlow::leaveWorkspaceError);
    connect(m, &XMPPMessenger::newHubWorkspaceJoined, this, &WorkspaceFlow::newHubWorkspaceJoined);
    connect(m, &XMPPMessenger::newHubWorkspaceLeft, this, &WorkspaceFlow::newHubWorkspaceLeft);
    // The signals of this class carry less than the messenger's, so the lambdas drop the trailing
    // arguments.
    connect(m, &XMPPMessenger::workspaceDeleted, this,
            [this](const QString& workspaceId, const QString&, const QString&) { emit workspaceDeleted(workspaceId); });
    connect(m, &XMPPMessenger::workspaceNameChanged, this,
            [this](const QString& workspaceId, const QString& newName, const QString&, const QString&) {
                emit workspaceNameChanged(workspaceId, newName);
            });
    connect(m, &XMPPMessenger::workspaceSaved, this,
            [this](const QString& workspaceId, const QString&, const QString&) { emit workspaceSaved(workspaceId); });
}

void WorkspaceFlow::setStatus(int status)
{
    // Accepts -1 (None) to 5 (Open); Max, 6, is only the bound.
    if (status < None || status >= Max) {
        LOG_WARN << "Not a workspace status:" << status;
        return;
    }
    // Any status but Searching ends a lookup still under way, so that its result cannot move the
    // flow on afterwards. Setting Searching here does not start one.
    if (status != Searching)
        _stopLookup();
    _setStatus(status);
}

void WorkspaceFlow::resetForLostConnection()
{
    // The requests came over the lost connection. With the set empty, a grant still under way
    // sends neither acceptance nor refusal when it is answered.
    m_pendingRequests.clear();
    LookupFlow::resetForLostConnection();
}

// ---------------------------------------------------------------- own workspace

void WorkspaceFlow::openWorkspace(const QString& workspaceId)
{
    LOG_INFO << workspaceId;
    if (status() != None) {
        qWarning() << Q_FUNC_INFO << "Trying to open workspace when bad status" << status();
        return;
    }
    // Checked before the status changes, so the flow stays in None and can be used again at once.
    // The code 0 is given here, not by the server.
    if (workspaceId.isEmpty()) {
        LOG_WARN << "No workspace id given";
        emit openWorkspaceError(0);
        return;
    }
    // The status is set before sending, so that _onWorkspaceOpen and _onOpenFailed find Opening
    // however soon the answer comes. The lambda refers to the caller's arguments by [&] and so
    // must run before _sendToServer returns; this holds for the other sends too.
    _setStatus(Opening);
    _sendToServer("The open request", { workspaceId }, [&] { return m_messenger->openWorkspace(workspaceId); });
}

void WorkspaceFlow::_onWorkspaceOpen(const QString& workspaceId)
{
    if (status() != Opening) {
        LOG_WARN << "Open WS received when bad status" << status();
        return;
    }
    _setStatus(Open);
    emit workspaceOpen(workspaceId);
}

void WorkspaceFlow::_onOpenFailed(const std::function<void()>& report, bool full, const QString& workspaceId)
{
    // A full workspace "w1" gives workspaceFull("w1") while Opening and workspaceFullJoining("w1")
    // while Joining. The other failures are ignored while Joining, as a join's errors come through
    // _onJoinWorkspaceError. The status is None before the signal, so a listener may start again
    // from within it.
    if (status() == Opening) {
        _setStatus(None);
        report();
    } else if (status() == Joining && full) {
        _setStatus(None);
        emit workspaceFullJoining(workspaceId);
    } else {
        LOG_WARN << "Open WS Error received when bad status" << status();
    }
}

void WorkspaceFlow::closeWorkspace(const QString& workspaceId)
{
    if (status() != Open)
        return;
    // The hub counts as out at once, without waiting for the server; the server's own word arrives
    // later as workspaceClosed. Requests still waiting are forgotten without a refusal.
    _setStatus(None);
    m_pendingRequests.clear();
    _sendToServer("The leave request", { workspaceId }, [&] { return m_messenger->leaveWorkspace(workspaceId); });
    // Clearing the list also stops an UploadQueue that works on it, so no upload goes on into the
    // workspace just left.
    if (m_documents)
        m_documents->clearDocuments();
    // The hub's own leaving is reported with the same signal as another hub's.
    emit newHubWorkspaceLeft(workspaceId, _ownHubId(), _ownHubName());
}

// ---------------------------------------------------------------- requester's side

void WorkspaceFlow::joinToHub(const QString& hubId)
{
    if (status() != None) {
        LOG_WARN << "Trying to join when Hub is in" << status() << "state";
        return;
    }
    // Compared before the lookup starts, so the status stays None.
    if (hubId == _ownHubId()) {
        emit joinHubIdSameAsUser(hubId);
        return;
    }
    // Continues in _onPeerFound once the lookup has found the hub.
    _startLookup(hubId);
}

bool WorkspaceFlow::_onPeerFound(const QString& hubId, const QString&)
{
    // Only an id that cannot be addressed ends the join here; any other outcome of the send counts
    // as asked. The false result goes with the status already being None.
    if (_sendToHub("The join request", hubId, [&] { return m_messenger->joinToHub(hubId); }) != Sent::Unaddressable)
        return true;
    _setStatus(None);
    return false;
}

void WorkspaceFlow::cancelJoin()
{
    // Once the other hub has accepted, the status is Joining and the join can no longer be
    // cancelled here.
    if (status() != Requesting) {
        LOG_WARN << "Trying to cancel a join when Hub is in" << status() << "state";
        return;
    }
    // Set before the cancel goes out, so that an acceptance crossing it on the way is dropped by
    // the status check.
    _setStatus(None);
    const QString peer = peerId();
    _sendToHub("The join's cancel", peer, [&] { return m_messenger->cancelJoin(peer); });
}

void WorkspaceFlow::_onJoinAcceptedReceived(const QString& from, const QString&, const QString& name, const QString& workspaceId)
{
    if (status() != Requesting) {
        qWarning() << Q_FUNC_INFO << "Accept Join data received when in bad status" << status();
        return;
    }
    // If "h2" was asked, an acceptance from "h3" is dropped and the status stays Requesting, still
    // waiting for "h2".
    if (from != peerId()) {
        qWarning() << Q_FUNC_INFO << "Accept Join data received to other hubId" << from;
        return;
    }
    setPeerName(name);
    if (m_recentList)
        m_recentList->addEntry(from, name);
    // The workspace id comes from the other hub and may be empty; _requestJoin handles that.
    _requestJoin(workspaceId);
}

void WorkspaceFlow::_onJoinRefusedReceived(const QString& from, const QString&, const QString& name, int code)
{
    if (status() != Requesting) {
        qWarning() << Q_FUNC_INFO << "Join Refused data received when in bad status" << status();
        return;
    }
    if (from != peerId()) {
        qWarning() << Q_FUNC_INFO << "Join Refused data received to other hubId" << from;
        return;
    }
    _setStatus(None);
    // The signal's first argument carries the name the refusing hub sent, not its id.
    emit joinRefused(name, code);
}

void WorkspaceFlow::joinWorkspace(const QString& workspaceId)
{
    // Serves the screens, which write Requesting through setStatus before they call it; in any
    // other status the call does nothing, and no peer is checked.
    if (status() == Requesting)
        _requestJoin(workspaceId);
}

void WorkspaceFlow::_requestJoin(const QString& workspaceId)
{
    // Both callers are in Requesting, so the flow must be put back to None here, or it would go on
    // waiting for an answer already received.
    if (workspaceId.isEmpty()) {
        LOG_WARN << "No workspace id to join";
        _setStatus(None);
        emit joinWorkspaceError(0);
        return;
    }
    _setStatus(Joining);
    _sendToServer("The join request", { workspaceId }, [&] { return m_messenger->joinWorkspace(workspaceId); });
}

void WorkspaceFlow::_onWorkspaceJoined(const QString& workspaceId)
{
    // Guards against a late answer: a join given up in the meantime must not turn the status to
    // Open.
    if (status() != Joining) {
        LOG_WARN << "Join WS received when bad status" << status();
        return;
    }
    _setStatus(Open);
    emit workspaceJoined(workspaceId);
}

void WorkspaceFlow::_onJoinWorkspaceError(int code)
{
    if (status() != Joining) {
        LOG_WARN << "Join WS Error received when bad status" << status();
        return;
    }
    _setStatus(None);
    emit joinWorkspaceError(code);
}

// ---------------------------------------------------------------- owner's side

void WorkspaceFlow::_onJoinToHubReceived(const QString& from, const QString& to, const QString& name)
{
    qInfo() << Q_FUNC_INFO << from << to << tessary::log::peerText(name, kMaxHubNameLength) << ", current status" << status();
    // With no open workspace there is nothing to join, so the refusal goes out without asking the
    // user and nothing is remembered.
    if (status() != Open) {
        _sendToHub("The join's refusal", from,
                   [&] { return m_messenger->joinRefused(from, XMPPMessenger::JoinRefuseNoActive); });
        return;
    }
    // A set, so a hub that asks twice has one entry, though joinRequest is emitted each time. One
    // answer or cancel settles both.
    m_pendingRequests.insert(from);
    emit joinRequest(from, name);
}

void WorkspaceFlow::_onCancelJoinReceived(const QString& from, const QString&, const QString&)
{
    if (status() != Open) {
        qWarning() << Q_FUNC_INFO << "Cancel Join data received when in bad status" << status();
        return;
    }
    // remove() tests and deletes in one step; false means the hub never asked or was answered
    // already, and the screens hear nothing.
    if (!m_pendingRequests.remove(from)) {
        qWarning() << Q_FUNC_INFO << "Cancel Join data received from a hub that asked nothing" << from;
        return;
    }
    emit joinCanceled(from);
}

void WorkspaceFlow::acceptJoin(const QString& hubId, const QString& hubName, const QString& workspaceId)
{
    qInfo() << Q_FUNC_INFO << hubId << workspaceId;
    if (status() != Open) {
        LOG_WARN << "Trying to accept a join when Hub is in" << status() << "state";
        return;
    }
    if (workspaceId.isEmpty()) {
        qWarning() << Q_FUNC_INFO << "Workspace Id not valid";
        return;
    }
    if (!m_pendingRequests.contains(hubId)) {
        LOG_WARN << "No join request of hub" << hubId << "waits for an answer";
        return;
    }
    // The request stays in m_pendingRequests until the grant is answered, so that a cancel
    // arriving meanwhile can still withdraw it.
    giveGrantsToHub(hubId, hubName, workspaceId, true);
}

void WorkspaceFlow::rejectJoinByUser(const QString& hubId)
{
    if (status() != Open) {
        LOG_WARN << "Trying to reject a join when Hub is in" << status() << "state";
        return;
    }
    _refuseJoin(hubId, XMPPMessenger::JoinRefuseByUSer);
}

void WorkspaceFlow::rejectJoinByBusy(const QString& hubId)
{
    if (status() != Open) {
        LOG_WARN << "Trying to reject a join when Hub is in" << status() << "state";
        return;
    }
    _refuseJoin(hubId, XMPPMessenger::JoinRefuseBusy);
}

void WorkspaceFlow::rejectJoinByNotActive(const QString& hubId)
{
    // Unlike the other two refusals this needs no Open status, since it says that no workspace is
    // active.
    _refuseJoin(hubId, XMPPMessenger::JoinRefuseNoActive);
}

void WorkspaceFlow::_refuseJoin(const QString& hubId, int code)
{
    // Removed before the refusal is sent: a grant still under way for this hub then finds no
    // request and sends no second answer. The refusal goes out even when no request was recorded.
    m_pendingRequests.remove(hubId);
    _sendToHub("The join's refusal", hubId,
               [&] { return m_messenger->joinRefused(hubId, XMPPMessenger::JoinRefuseCode(code)); });
}

void WorkspaceFlow::giveGrantsToHub(const QString& hubId, const QString& hubName, const QString& workspaceId, bool sendAcceptance,
                                    std::function<void(bool, int)> done)
{
    auto* response = m_api ? m_api->grantAccess(workspaceId, hubId) : nullptr;
    // No request could be made, so done hears code 0 at once, before this method returns. The join
    // request, if any, stays pending and can be accepted again.
    if (!response) {
        if (done)
            done(false, 0);
        return;
    }
    // The requester is answered only while its request still waits (not cancelled, not answered).
    auto answered = [this, hubId, sendAcceptance] { return sendAcceptance && m_pendingRequests.remove(hubId); };
    // Runs after this method has returned, hence the copies by [=], done included.
    connect(response, &Plovant::GrantAccessResponse::boardUpdated, this,
            [=] {
                qInfo() << Q_FUNC_INFO << "GrantAccessResponse::boardUpdated";
                // Disconnects both signals, so that only the first answer counts and done is
                // called once.
                QObject::disconnect(response, nullptr, this, nullptr);
                setPeerId(hubId);
                setPeerName(hubName);
                // answered() also takes the request out of the set, so it can succeed only once.
                // If "h2" cancels before the grant arrives, remove() gives false and no acceptance
                // is sent, yet "h2" still becomes the peer and a recent hub and done hears true.
                // Without sendAcceptance the set is left untouched.
                if (answered())
                    _sendToHub("The join's acceptance", hubId,
                               [&] { return m_messenger->joinAccepted(hubId, workspaceId); });
                if (m_recentList)
                    m_recentList->addEntry(hubId, hubName);
                if (done)
                    done(true, 0);
            });
    connect(response, &Plovant::GrantAccessResponse::errorUpdatingBoard, this,
            [=](int code) {
                qInfo() << Q_FUNC_INFO << "GrantAccessResponse::errorUpdatingBoard" << code;
                QObject::disconnect(response, nullptr, this, nullptr);
                // The requester would otherwise wait for an answer that never comes.
                if (answered())
                    _sendToHub("The join's refusal", hubId,
                               [&] { return m_messenger->joinRefused(hubId, XMPPMessenger::JoinRefuseByUSer); });
                // Called last, when the requester has its refusal; the service's code goes to done
                // alone, as the requester gets a plain refusal by the user.
                if (done)
                    done(false, code);
            });
}
