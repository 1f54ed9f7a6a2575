#include "hub/HubConnectionManager.h"

#include "app/Logging.h"
#include "hub/CallFlow.h"
#include "hub/DocumentModelList.h"
#include "hub/InvitationFlow.h"
#include "hub/PresentationFlow.h"
#include "hub/SignInFlow.h"
#include "hub/WorkspaceFlow.h"
#include "xmpp/XMPPMessenger.h"

#include <QQmlEngine>

HubConnectionManager::HubConnectionManager(AppConfiguration* settings, Plovant::PlovantAPI* api, XMPPMessenger* messenger,
                                           CallBridge* webrtc, RecentListControl* recentList,
                                           NetworkControl* networkControl, QObject* parent)
    : QObject(parent)
    , m_messenger(messenger)
    , m_signIn(new SignInFlow(settings, api, messenger, networkControl, this))
    , m_calls(new CallFlow(settings, messenger, webrtc, recentList, this))
    , m_workspace(new WorkspaceFlow(settings, api, messenger, recentList, this))
    , m_invitations(new InvitationFlow(settings, messenger, recentList, this))
    , m_presentation(new PresentationFlow(settings, messenger, this))
{
    // An invitation needs the workspace open here and the grant of the workspace's owner side.
    m_invitations->setWorkspaceOpen([this] { return m_workspace->status() == WorkspaceFlow::Open; });
    m_invitations->setGrant([this](const QString& hubId, const QString& hubName, const QString& workspaceId,
                                   std::function<void(bool)> done) {
        m_workspace->giveGrantsToHub(hubId, hubName, workspaceId, false, std::move(done));
    });
    for (HubFlow* flow : std::initializer_list<HubFlow*> { m_calls, m_workspace, m_invitations, m_presentation })
        connect(flow, &HubFlow::sendFailed, m_signIn, &SignInFlow::onXMPPError);
    connect(m_signIn, &SignInFlow::connectionLost, this, &HubConnectionManager::_resetFlows);

    _relaySignIn();
    _relayCalls();
    _relayWorkspace();
    _relayInvitations();
    _relayPresentation();
    _relayItems();
}

HubConnectionManager::~HubConnectionManager()
{
    // The flows go with the controller; nothing is sent, nobody is hung up.
    if (m_messenger)
        QObject::disconnect(m_messenger, nullptr, this, nullptr);
}

void HubConnectionManager::registerQmlType()
{
    // The records its signals carry to QML handlers.
    qRegisterMetaType<Plovant::HubWorkspaceInfo>();
    qRegisterMetaType<QList<Plovant::HubWorkspaceInfo>>();
    qRegisterMetaType<Plovant::HubBoardInfo>();
    qRegisterMetaType<QList<Plovant::HubBoardInfo>>();
    qRegisterMetaType<Plovant::HubInfo>();
    qmlRegisterUncreatableType<HubConnectionManager>("Hub", 1, 0, "ConnectionManager", QString());
}

void HubConnectionManager::setDocumentModelList(DocumentModelList* documents)
{
    m_documents = documents;
    m_workspace->setDocumentModelList(documents);
}

void HubConnectionManager::addApiTokenHolder(std::function<void(const QString&)> holder)
{
    m_signIn->addTokenHolder(std::move(holder));
}

void HubConnectionManager::setClock(ManualClock* clock)
{
    for (HubFlow* flow : std::initializer_list<HubFlow*> { m_calls, m_workspace, m_invitations, m_presentation })
        flow->setClock(clock);
}

void HubConnectionManager::_resetFlows()
{
    m_calls->resetForLostConnection();
    m_workspace->resetForLostConnection();
    m_invitations->resetForLostConnection();
    m_presentation->resetForLostConnection();
}

bool HubConnectionManager::_hasMessenger(const char* operation) const
{
    if (m_messenger)
        return true;
    LOG_WARN << operation << "needs the messenger, which this controller was not given";
    return false;
}

// ---------------------------------------------------------------- relays

void HubConnectionManager::_relaySignIn()
{
    using S = SignInFlow;
    using H = HubConnectionManager;
    connect(m_signIn, &S::loginOk, this, &H::loginOk);
    connect(m_signIn, &S::loginFullDone, this, &H::loginFullDone);
    connect(m_signIn, &S::loginError, this, &H::loginError);
    connect(m_signIn, &S::refreshLoginOk, this, &H::refreshLoginOk);
    connect(m_signIn, &S::refreshLoginError, this, &H::refreshLoginError);
    connect(m_signIn, &S::servicesConnectionError, this, &H::servicesConnectionError);
}

void HubConnectionManager::_relayCalls()
{
    using C = CallFlow;
    using H = HubConnectionManager;
    connect(m_calls, &C::statusChanged, this, &H::callStatusChanged);
    connect(m_calls, &C::peerNameChanged, this, &H::callhubnameOtherpeerChanged);
    connect(m_calls, &C::peerIdChanged, this, &H::callhubidOtherpeerChanged);
    connect(m_calls, &C::callReceived, this, &H::callReceived);
    connect(m_calls, &C::lookupNotFound, this, &H::callHubIdNotExist);
    connect(m_calls, &C::lookupDisconnected, this, &H::callHubIdDisconnected);
    connect(m_calls, &C::lookupConnected, this, &H::callHubIdConnected);
    connect(m_calls, &C::callHubIdSameAsUser, this, &H::callHubIdSameAsUser);
    connect(m_calls, &C::callAccepted, this, &H::callAccepted);
    connect(m_calls, &C::callConnected, this, &H::callConnected);
    connect(m_calls, &C::callRefused, this, &H::callRefused);
    connect(m_calls, &C::callClosed, this, &H::callClosed);
    connect(m_calls, &C::callError, this, &H::callError);
    connect(m_calls, &C::callCameraChanged, this, &H::callCameraChanged);
    connect(m_calls, &C::callRejected, this, &H::callRejected);
}

void HubConnectionManager::_relayWorkspace()
{
    using W = WorkspaceFlow;
    using H = HubConnectionManager;
    connect(m_workspace, &W::statusChanged, this, &H::workspaceStatusChanged);
    connect(m_workspace, &W::peerNameChanged, this, &H::joinhubnameOtherpeerChanged);
    connect(m_workspace, &W::peerIdChanged, this, &H::joinhubidOtherpeerChanged);
    connect(m_workspace, &W::workspaceOpen, this, &H::workspaceOpen);
    connect(m_workspace, &W::workspaceOngoing, this, &H::workspaceOngoing);
    connect(m_workspace, &W::workspaceFull, this, &H::workspaceFull);
    connect(m_workspace, &W::workspaceFullJoining, this, &H::workspaceFullJoining);
    connect(m_workspace, &W::openWorkspaceError, this, &H::openWorkspaceError);
    connect(m_workspace, &W::workspaceJoined, this, &H::workspaceJoined);
    connect(m_workspace, &W::joinWorkspaceError, this, &H::joinWorkspaceError);
    connect(m_workspace, &W::workspaceClosed, this, &H::workspaceClosed);
    connect(m_workspace, &W::leaveWorkspaceError, this, &H::leaveWorkspaceError);
    connect(m_workspace, &W::newHubWorkspaceJoined, this, &H::newHubWorkspaceJoined);
    connect(m_workspace, &W::newHubWorkspaceLeft, this, &H::newHubWorkspaceLeft);
    connect(m_workspace, &W::workspaceDeleted, this, &H::workspaceDeleted);
    connect(m_workspace, &W::workspaceNameChanged, this, &H::workspaceNameChanged);
    connect(m_workspace, &W::workspaceSaved, this, &H::workspaceSaved);
    connect(m_workspace, &W::joinHubIdSameAsUser, this, &H::joinHubIdSameAsUser);
    connect(m_workspace, &W::lookupNotFound, this, &H::joinHubIdNotExist);
    connect(m_workspace, &W::lookupDisconnected, this, &H::joinHubIdDisconnected);
    connect(m_workspace, &W::lookupConnected, this, &H::joinHubIdConnected);
    connect(m_workspace, &W::joinRefused, this, &H::joinRefused);
    connect(m_workspace, &W::joinRequest, this, &H::joinRequest);
    connect(m_workspace, &W::joinCanceled, this, &H::joinCanceled);
}

void HubConnectionManager::_relayInvitations()
{
    using I = InvitationFlow;
    using H = HubConnectionManager;
    connect(m_invitations, &I::statusChanged, this, &H::workspaceInviteStatusChanged);
    connect(m_invitations, &I::peerNameChanged, this, &H::invitehubnameOtherpeerChanged);
    connect(m_invitations, &I::peerIdChanged, this, &H::invitehubidOtherpeerChanged);
    connect(m_invitations, &I::lookupNotFound, this, &H::inviteHubIdNotExist);
    connect(m_invitations, &I::lookupDisconnected, this, &H::inviteHubIdDisconnected);
    connect(m_invitations, &I::lookupConnected, this, &H::inviteHubIdConnected);
    connect(m_invitations, &I::inviteHubIdSameAsUser, this, &H::inviteHubIdSameAsUser);
    connect(m_invitations, &I::inviteRequest, this, &H::inviteRequest);
    connect(m_invitations, &I::inviteCanceled, this, &H::inviteCanceled);
    connect(m_invitations, &I::inviteAccepted, this, &H::inviteAccepted);
    connect(m_invitations, &I::inviteRefused, this, &H::inviteRefused);
}

void HubConnectionManager::_relayPresentation()
{
    using P = PresentationFlow;
    using H = HubConnectionManager;
    connect(m_presentation, &P::statusChanged, this, &H::workspaceInviteToFileStatusChanged);
    connect(m_presentation, &P::inviteToFileTimeout, this, &H::inviteToFileTimeout);
    connect(m_presentation, &P::inviteToFileAccepted, this, &H::inviteToFileAccepted);
    connect(m_presentation, &P::inviteToFileRejected, this, &H::inviteToFileRejected);
    connect(m_presentation, &P::inviteToFileReceived, this, &H::inviteToFileReceived);
    connect(m_presentation, &P::inviteToFileCanceled, this, &H::inviteToFileCanceled);
    connect(m_presentation, &P::stopPresenting, this, &H::stopPresenting);
    connect(m_presentation, &P::leavePresenting, this, &H::leavePresenting);
    connect(m_presentation, &P::openingFileReceived, this, &H::openingFileReceived);
    connect(m_presentation, &P::closingFileReceived, this, &H::closingFileReceived);
}

// The hub server's item events go on unchanged, whether or not a workspace is open.
void HubConnectionManager::_relayItems()
{
    if (!m_messenger)
        return;
    using M = XMPPMessenger;
    using H = HubConnectionManager;
    connect(m_messenger, &M::itemCreated, this, &H::itemCreated);
    connect(m_messenger, &M::itemUpdated, this, &H::itemUpdated);
    connect(m_messenger, &M::itemDeleted, this, &H::itemDeleted);
    connect(m_messenger, &M::undoRedoStatus, this, &H::undoRedoStatus);
}

// ---------------------------------------------------------------- properties

HubConnectionManager::CallStatus HubConnectionManager::callStatus() const
{
    return CallStatus(m_calls->status());
}

void HubConnectionManager::setCallStatus(HubConnectionManager::CallStatus status)
{
    m_calls->setStatus(status);
}

HubConnectionManager::WorkspaceStatus HubConnectionManager::workspaceStatus() const
{
    return WorkspaceStatus(m_workspace->status());
}

void HubConnectionManager::setWorkspaceStatus(HubConnectionManager::WorkspaceStatus status)
{
    m_workspace->setStatus(status);
}

HubConnectionManager::WorkspaceInviteStatus HubConnectionManager::workspaceInviteStatus() const
{
    return WorkspaceInviteStatus(m_invitations->status());
}

void HubConnectionManager::setWorkspaceInviteStatus(HubConnectionManager::WorkspaceInviteStatus status)
{
    m_invitations->setStatus(status);
}

HubConnectionManager::WorkspaceInviteToFileStatus HubConnectionManager::workspaceInviteToFileStatus() const
{
    return WorkspaceInviteToFileStatus(m_presentation->status());
}

void HubConnectionManager::setWorkspaceInviteToFileStatus(HubConnectionManager::WorkspaceInviteToFileStatus status)
{
    m_presentation->setStatus(status);
}

QString HubConnectionManager::callhubnameOtherpeer() const { return m_calls->peerName(); }
void HubConnectionManager::setCallhubnameOtherpeer(const QString& name) { m_calls->setPeerName(name); }
QString HubConnectionManager::callhubidOtherpeer() const { return m_calls->peerId(); }
void HubConnectionManager::setCallhubidOtherpeer(const QString& hubId) { m_calls->setPeerId(hubId); }
QString HubConnectionManager::joinhubnameOtherpeer() const { return m_workspace->peerName(); }
void HubConnectionManager::setJoinhubnameOtherpeer(const QString& name) { m_workspace->setPeerName(name); }
QString HubConnectionManager::joinhubidOtherpeer() const { return m_workspace->peerId(); }
void HubConnectionManager::setJoinhubidOtherpeer(const QString& hubId) { m_workspace->setPeerId(hubId); }
QString HubConnectionManager::invitehubnameOtherpeer() const { return m_invitations->peerName(); }
void HubConnectionManager::setInvitehubnameOtherpeer(const QString& name) { m_invitations->setPeerName(name); }
QString HubConnectionManager::invitehubidOtherpeer() const { return m_invitations->peerId(); }
void HubConnectionManager::setInvitehubidOtherpeer(const QString& hubId) { m_invitations->setPeerId(hubId); }

void HubConnectionManager::setSubmittingFeedback(bool submitting)
{
    if (m_submittingFeedback == submitting)
        return;
    m_submittingFeedback = submitting;
    emit submittingFeedbackChanged();
}

// ---------------------------------------------------------------- sign-in

void HubConnectionManager::login() { m_signIn->login(); }
void HubConnectionManager::refreshLogin() { m_signIn->refreshLogin(); }
void HubConnectionManager::abortLogin() { m_signIn->abortLogin(); }
void HubConnectionManager::xmppConnect() { m_signIn->xmppConnect(); }
void HubConnectionManager::disconnectEverything() { m_signIn->disconnectEverything(); }
void HubConnectionManager::setXmppHubName(QString hubName) { m_signIn->setXmppHubName(hubName); }
bool HubConnectionManager::isConnectedToXMPPServers() { return m_signIn->isConnectedToXMPPServers(); }

// ---------------------------------------------------------------- calls

void HubConnectionManager::callToHub(QString hubId)
{
    if (_hasMessenger(Q_FUNC_INFO))
        m_calls->callToHub(hubId);
}

void HubConnectionManager::acceptCall()
{
    if (_hasMessenger(Q_FUNC_INFO))
        m_calls->acceptCall();
}

void HubConnectionManager::rejectCall()
{
    if (_hasMessenger(Q_FUNC_INFO))
        m_calls->rejectCall();
}

void HubConnectionManager::refuseCallNoCamera()
{
    if (_hasMessenger(Q_FUNC_INFO))
        m_calls->refuseCallNoCamera();
}

void HubConnectionManager::closeCall(bool stopLocalCamera)
{
    if (_hasMessenger(Q_FUNC_INFO))
        m_calls->closeCall(stopLocalCamera);
}

void HubConnectionManager::toogleCamera()
{
    if (_hasMessenger(Q_FUNC_INFO))
        m_calls->toogleCamera();
}

// ---------------------------------------------------------------- workspace open and join

void HubConnectionManager::openWorkspace(QString workspaceId)
{
    if (_hasMessenger(Q_FUNC_INFO))
        m_workspace->openWorkspace(workspaceId);
}

void HubConnectionManager::joinWorkspace(QString workspaceId)
{
    if (_hasMessenger(Q_FUNC_INFO))
        m_workspace->joinWorkspace(workspaceId);
}

void HubConnectionManager::closeWorkspace(QString workspaceId)
{
    if (_hasMessenger(Q_FUNC_INFO))
        m_workspace->closeWorkspace(workspaceId);
}

void HubConnectionManager::joinToHub(QString hubId)
{
    if (_hasMessenger(Q_FUNC_INFO))
        m_workspace->joinToHub(hubId);
}

void HubConnectionManager::cancelJoin()
{
    if (_hasMessenger(Q_FUNC_INFO))
        m_workspace->cancelJoin();
}

void HubConnectionManager::acceptJoin(QString hubId, QString hubName, QString workspaceId)
{
    if (_hasMessenger(Q_FUNC_INFO))
        m_workspace->acceptJoin(hubId, hubName, workspaceId);
}

void HubConnectionManager::rejectJoinByUser(QString hubId)
{
    if (_hasMessenger(Q_FUNC_INFO))
        m_workspace->rejectJoinByUser(hubId);
}

void HubConnectionManager::rejectJoinByBusy(QString hubId)
{
    if (_hasMessenger(Q_FUNC_INFO))
        m_workspace->rejectJoinByBusy(hubId);
}

void HubConnectionManager::rejectJoinByNotActive(QString hubId)
{
    if (_hasMessenger(Q_FUNC_INFO))
        m_workspace->rejectJoinByNotActive(hubId);
}

// ---------------------------------------------------------------- invitations

void HubConnectionManager::inviteToHub(QString hubId, QString workspaceId)
{
    if (_hasMessenger(Q_FUNC_INFO))
        m_invitations->inviteToHub(hubId, workspaceId);
}

void HubConnectionManager::cancelInvite()
{
    if (_hasMessenger(Q_FUNC_INFO))
        m_invitations->cancelInvite();
}

void HubConnectionManager::acceptInvite(QString hubId, QString hubName, QString workspaceId)
{
    if (_hasMessenger(Q_FUNC_INFO))
        m_invitations->acceptInvite(hubId, hubName, workspaceId);
}

void HubConnectionManager::rejectInvite(QString hubId)
{
    if (_hasMessenger(Q_FUNC_INFO))
        m_invitations->rejectInvite(hubId);
}

// ---------------------------------------------------------------- file presentation

void HubConnectionManager::inviteToFile(QString hubId, QString workspaceId, QString fileUuid, QString fileName)
{
    if (_hasMessenger(Q_FUNC_INFO))
        m_presentation->inviteToFile(hubId, workspaceId, fileUuid, fileName);
}

void HubConnectionManager::cancelInviteToFile()
{
    if (_hasMessenger(Q_FUNC_INFO))
        m_presentation->cancelInviteToFile();
}

void HubConnectionManager::acceptInviteToFile()
{
    if (_hasMessenger(Q_FUNC_INFO))
        m_presentation->acceptInviteToFile();
}

void HubConnectionManager::rejectInviteToFile()
{
    if (_hasMessenger(Q_FUNC_INFO))
        m_presentation->rejectInviteToFile();
}

void HubConnectionManager::stopFilePresentation(QString hubId, QString workspaceId, QString fileUuid, QString fileName)
{
    if (_hasMessenger(Q_FUNC_INFO))
        m_presentation->stopFilePresentation(hubId, workspaceId, fileUuid, fileName);
}

void HubConnectionManager::leaveFilePresentation(QString hubId, QString workspaceId, QString fileUuid, QString fileName)
{
    if (_hasMessenger(Q_FUNC_INFO))
        m_presentation->leaveFilePresentation(hubId, workspaceId, fileUuid, fileName);
}

void HubConnectionManager::openingFile(QString hubId, QString workspaceId, QString fileUuid)
{
    if (_hasMessenger(Q_FUNC_INFO))
        m_presentation->openingFile(hubId, workspaceId, fileUuid);
}

void HubConnectionManager::closingFile(QString hubId, QString workspaceId, QString fileUuid)
{
    if (_hasMessenger(Q_FUNC_INFO))
        m_presentation->closingFile(hubId, workspaceId, fileUuid);
}
