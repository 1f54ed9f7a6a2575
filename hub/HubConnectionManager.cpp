/*
 * Gives QML one object for sign-in, calls, workspaces, invitations, file presentation, documents
 * and feedback, and leaves the work to one child object for each area. Requests go down as plain
 * forwarding calls, and results come back as the children's signals, which the constructor
 * connects to signals of this class. The children meet only through what the constructor wires:
 * hooks that let one ask another, send failures that go to the sign-in flow, and its
 * connectionLost, which resets the four flows. Status and peer values are read from the children,
 * so no second copy can drift from theirs.
 */
#include "hub/HubConnectionManager.h"

#include "app/AppConfiguration.h"
#include "app/Logging.h"
#include "app/StandardPaths.h"
#include "hub/CallFlow.h"
#include "hub/DocumentModelList.h"
#include "hub/DocumentOperations.h"
#include "hub/FeedbackSender.h"
#include "hub/InvitationFlow.h"
#include "hub/PresentationFlow.h"
#include "hub/SignInFlow.h"
#include "hub/WorkspaceFlow.h"
#include "hub/WorkspaceOperations.h"
#include "xmpp/XMPPMessenger.h"

#include <QQmlEngine>
#include <QStandardPaths>

namespace {

QString temporaryFolder()
{
    // Workspace operations, document operations and the feedback sender each receive this folder,
    // so all three work in the same place.
    return firstStandardLocation(QStandardPaths::TempLocation);
}

} // namespace

// The children have this object as parent and are deleted with it. The settings may be null as far
// as this constructor's own reads go: the hub id and name are then empty strings. The document
// operations start with a null document list, which setDocumentModelList fills in later.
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
    , m_operations(new WorkspaceOperations(api, messenger, settings ? settings->hubId() : QString(),
                                           settings ? settings->hubName() : QString(), temporaryFolder(), this))
    , m_documentOperations(new DocumentOperations(api, messenger, nullptr, settings ? settings->hubId() : QString(),
                                                  settings ? settings->hubName() : QString(), temporaryFolder(), this))
    , m_feedback(new FeedbackSender(api, applicationDataFolder(), temporaryFolder(), this))
{
    // Kept for setXmppHubName, which has to hand over the id together with a new name. It is read
    // once, so a later change in the settings does not show here.
    m_hubId = settings ? settings->hubId() : QString();
    // A workspace is saved only while none is open here.
    m_operations->setWorkspaceStatusSource([this] { return m_workspace->status(); });
    // An invitation needs the workspace open here and the grant of the workspace's owner side.
    m_invitations->setWorkspaceOpen([this] { return m_workspace->status() == WorkspaceFlow::Open; });
    // The invitation flow does not know the workspace flow; it asks for the grant through this
    // hook. The callback is moved along, so the answer goes from the workspace flow to the
    // invitation flow without passing through the controller.
    m_invitations->setGrant(
        [this](const QString& hubId, const QString& hubName, const QString& workspaceId, std::function<void(bool, int)> done) {
            m_workspace->giveGrantsToHub(hubId, hubName, workspaceId, false, std::move(done));
        });
    // Send failures from the flows and from both operations objects meet in the sign-in flow, so a
    // broken connection is dealt with in one place. A new flow belongs in this list, in the one in
    // setClock and in _resetFlows.
    for (HubFlow* flow : std::initializer_list<HubFlow*> { m_calls, m_workspace, m_invitations, m_presentation })
        connect(flow, &HubFlow::sendFailed, m_signIn, &SignInFlow::onXMPPError);
    connect(m_operations, &WorkspaceOperations::sendFailed, m_signIn, &SignInFlow::onXMPPError);
    connect(m_documentOperations, &DocumentOperations::sendFailed, m_signIn, &SignInFlow::onXMPPError);
    // This closes the circle: a child reports a failed send to the sign-in flow, and when that
    // flow declares the connection lost, the four flows are reset.
    connect(m_signIn, &SignInFlow::connectionLost, this, &HubConnectionManager::_resetFlows);

    // The relays are connected here and nowhere else. Running one of them a second time would
    // deliver each of its signals twice.
    _relaySignIn();
    _relayCalls();
    _relayWorkspace();
    _relayInvitations();
    _relayPresentation();
    _relayOperations();
    _relayDocuments();
    _relayItems();
}

// The children are still alive in this body; the QObject base deletes them afterwards. Cutting the
// messenger's connections first keeps its item events from reaching a controller that is half
// gone.
HubConnectionManager::~HubConnectionManager()
{
    // The flows go with the controller; nothing is sent, nobody is hung up.
    if (m_messenger)
        QObject::disconnect(m_messenger, nullptr, this, nullptr);
}

// Has to run before QML that imports Hub 1.0 is loaded. The type is registered as uncreatable: QML
// can use its enumerations, but the object itself has to come from C++.
void HubConnectionManager::registerQmlType()
{
    // The records its signals carry to QML handlers.
    qRegisterMetaType<Plovant::HubWorkspaceInfo>();
    // A list of records is a metatype of its own, so registering the record does not cover it.
    qRegisterMetaType<QList<Plovant::HubWorkspaceInfo>>();
    qRegisterMetaType<Plovant::HubBoardInfo>();
    qRegisterMetaType<QList<Plovant::HubBoardInfo>>();
    qRegisterMetaType<Plovant::HubInfo>();
    qmlRegisterUncreatableType<HubConnectionManager>("Hub", 1, 0, "ConnectionManager", QString());
}

// Both the workspace flow and the document operations work on this list, so they have to be given
// the same one. Calling this again replaces it in both.
void HubConnectionManager::setDocumentModelList(DocumentModelList* documents)
{
    m_documents = documents;
    m_workspace->setDocumentModelList(documents);
    m_documentOperations->setDocumentModelList(documents);
}

// The function is moved on to the sign-in flow, and the controller keeps no copy.
void HubConnectionManager::addApiTokenHolder(std::function<void(const QString&)> holder)
{
    m_signIn->addTokenHolder(std::move(holder));
}

// Reaches only the four flows derived from HubFlow. The sign-in flow, the operations objects and
// the feedback sender are not given the clock.
void HubConnectionManager::setClock(ManualClock* clock)
{
    for (HubFlow* flow : std::initializer_list<HubFlow*> { m_calls, m_workspace, m_invitations, m_presentation })
        flow->setClock(clock);
}

// Runs when the sign-in flow reports connectionLost. Workspace operations, document operations and
// feedback are not touched, so their requests are not ended from here.
void HubConnectionManager::_resetFlows()
{
    m_calls->resetForLostConnection();
    m_workspace->resetForLostConnection();
    m_invitations->resetForLostConnection();
    m_presentation->resetForLostConnection();
}

// Guards the requests for calls, workspace joining, invitations and file presentation. Without a
// messenger such a request leaves a log line and changes nothing, and no error signal follows, so
// the caller does not hear of it.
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
    // Connecting signal to signal passes the arguments on as they are. The sign-in signals have
    // the same names on both sides.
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
    // The flows share general names such as statusChanged and peerNameChanged, and this is where
    // each gets the name for its area. A line copied from one relay to another compiles even with
    // the wrong target, so the pairs need checking by eye.
    connect(m_calls, &C::statusChanged, this, &H::callStatusChanged);
    connect(m_calls, &C::peerNameChanged, this, &H::callhubnameOtherpeerChanged);
    connect(m_calls, &C::peerIdChanged, this, &H::callhubidOtherpeerChanged);
    connect(m_calls, &C::callReceived, this, &H::callReceived);
    // The three lookup results become callHubId signals here, joinHubId signals for the workspace
    // flow and inviteHubId signals for invitations.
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
    // The status and peer signals notify the properties whose getters read the workspace flow, so
    // a binding that reacts to one of them reads the flow's current value.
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
    // This signal and workspaceSaved below have two sources, the workspace flow here and the
    // workspace operations in _relayOperations. A handler cannot tell from the signal which of
    // them sent it.
    connect(m_workspace, &W::workspaceDeleted, this, &H::workspaceDeleted);
    connect(m_workspace, &W::workspaceNameChanged, this, &H::workspaceNameChanged);
    connect(m_workspace, &W::workspaceSaved, this, &H::workspaceSaved);
    connect(m_workspace, &W::joinHubIdSameAsUser, this, &H::joinHubIdSameAsUser);
    // A lookup made for joining must not end up in the call or invitation signals, since screens
    // for those would then react to it.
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
    // Same pattern as for calls and workspaces, with the invite names. The peer here is
    // independent of the call's peer and of the joined hub, because each flow holds its own.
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
    // Only the status is renamed. Unlike the other three flows, this one has no peer name or peer
    // id relayed.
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

void HubConnectionManager::_relayOperations()
{
    using O = WorkspaceOperations;
    using H = HubConnectionManager;
    // Results and errors of the workspace and board requests come back only through these signals,
    // as the forwarding methods further down return nothing about the outcome.
    connect(m_operations, &O::workspacesRetrieved, this, &H::workspacesRetrieved);
    connect(m_operations, &O::workspaceUpdated, this, &H::workspaceUpdated);
    connect(m_operations, &O::workspaceInformationRetrieved, this, &H::workspaceInformationRetrieved);
    connect(m_operations, &O::workspaceInformationRetrievedError, this, &H::workspaceInformationRetrievedError);
    connect(m_operations, &O::workspaceUpdateError, this, &H::workspaceUpdateError);
    // Joins the workspace flow's signal of the same name, so a handler has to cope with a deletion
    // reported from either side.
    connect(m_operations, &O::workspaceDeleted, this, &H::workspaceDeleted);
    connect(m_operations, &O::workspaceLeft, this, &H::workspaceLeft);
    connect(m_operations, &O::workspaceDuplicated, this, &H::workspaceDuplicated);
    connect(m_operations, &O::workspaceSaved, this, &H::workspaceSaved);
    connect(m_operations, &O::workspaceDeleteError, this, &H::workspaceDeleteError);
    connect(m_operations, &O::workspaceLeaveError, this, &H::workspaceLeaveError);
    connect(m_operations, &O::workspaceSaveError, this, &H::workspaceSaveError);
    connect(m_operations, &O::shareWorkspaceUploaded, this, &H::shareWorkspaceUploaded);
    connect(m_operations, &O::shareWorkspaceCompleted, this, &H::shareWorkspaceCompleted);
    connect(m_operations, &O::shareWorkspaceFailed, this, &H::shareWorkspaceFailed);
    connect(m_operations, &O::boardUpdated, this, &H::boardUpdated);
    connect(m_operations, &O::updateBoardError, this, &H::updateBoardError);
    connect(m_operations, &O::boardNameChanged, this, &H::boardNameChanged);
    // QML handlers are named after the signal, so the spelling of boardThumnailChanged, or of
    // boardCreatedSuccesfully below, cannot be changed without changing the handlers too.
    connect(m_operations, &O::boardThumnailChanged, this, &H::boardThumnailChanged);
    connect(m_operations, &O::boardThumbnailError, this, &H::boardThumbnailError);
    connect(m_operations, &O::boardCreated, this, &H::boardCreated);
    connect(m_operations, &O::boardCreatedReceived, this, &H::boardCreatedReceived);
    connect(m_operations, &O::boardsOrderUpdated, this, &H::boardsOrderUpdated);
    connect(m_operations, &O::boardCreatedSuccesfully, this, &H::boardCreatedSuccesfully);
    connect(m_operations, &O::boardDeleted, this, &H::boardDeleted);
    connect(m_operations, &O::boardOpened, this, &H::boardOpened);
    connect(m_operations, &O::boardClosed, this, &H::boardClosed);
    connect(m_operations, &O::boardOpenReceived, this, &H::boardOpenReceived);
    connect(m_operations, &O::boardCloseReceived, this, &H::boardCloseReceived);
    connect(m_operations, &O::boardCannotBeDeleted, this, &H::boardCannotBeDeleted);
    connect(m_operations, &O::boardNameExists, this, &H::boardNameExists);
    connect(m_operations, &O::openBoardError, this, &H::openBoardError);
    connect(m_operations, &O::closeBoardError, this, &H::closeBoardError);
}

void HubConnectionManager::_relayDocuments()
{
    using D = DocumentOperations;
    using H = HubConnectionManager;
    // Uploads, previews and downloads outlast the call that starts them, so their outcome is
    // reported through these signals.
    connect(m_documentOperations, &D::uploadDocumentFinished, this, &H::uploadDocumentFinished);
    connect(m_documentOperations, &D::uploadDocumentAlreadyExist, this, &H::uploadDocumentAlreadyExist);
    connect(m_documentOperations, &D::pagePreviewError, this, &H::pagePreviewError);
    connect(m_documentOperations, &D::downloadDocumentError, this, &H::downloadDocumentError);
    connect(m_documentOperations, &D::openFileError, this, &H::openFileError);
    connect(m_documentOperations, &D::closeFileError, this, &H::closeFileError);
    // The feedback sender's signals are relayed here as well; they have no relay method of their
    // own.
    connect(m_feedback, &FeedbackSender::feedbackOk, this, &H::feedbackOk);
    connect(m_feedback, &FeedbackSender::feedbackError, this, &H::feedbackError);
    connect(m_feedback, &FeedbackSender::submittingFeedbackChanged, this, &H::submittingFeedbackChanged);
}

// The hub server's item events go on unchanged, whether or not a workspace is open.
void HubConnectionManager::_relayItems()
{
    // Without a messenger there is nothing to connect to, and the four item signals of this class
    // then stay silent.
    if (!m_messenger)
        return;
    using M = XMPPMessenger;
    using H = HubConnectionManager;
    // These connections run straight from the messenger to this object, with no flow between them.
    // They are the ones the destructor cuts.
    connect(m_messenger, &M::itemCreated, this, &H::itemCreated);
    connect(m_messenger, &M::itemUpdated, this, &H::itemUpdated);
    connect(m_messenger, &M::itemDeleted, this, &H::itemDeleted);
    connect(m_messenger, &M::undoRedoStatus, this, &H::undoRedoStatus);
}

// ---------------------------------------------------------------- properties

HubConnectionManager::CallStatus HubConnectionManager::callStatus() const
{
    // The cast goes by number, so this enumeration and the flow's status values have to keep the
    // same numbers. A value inserted in only one of them would shift the meaning without a
    // compiler error.
    return CallStatus(m_calls->status());
}

void HubConnectionManager::setCallStatus(HubConnectionManager::CallStatus status)
{
    // Written straight to the flow, without the messenger check. The change signal comes from the
    // flow through the relay and is not emitted here.
    m_calls->setStatus(status);
}

HubConnectionManager::WorkspaceStatus HubConnectionManager::workspaceStatus() const
{
    // Reads the same status that the constructor's hooks give to the workspace operations and the
    // invitation flow, so QML and those two judge by one value.
    return WorkspaceStatus(m_workspace->status());
}

void HubConnectionManager::setWorkspaceStatus(HubConnectionManager::WorkspaceStatus status)
{
    // Because the hooks read the flow's status, a value written here also counts for saving
    // workspaces and for inviting hubs.
    m_workspace->setStatus(status);
}

HubConnectionManager::WorkspaceInviteStatus HubConnectionManager::workspaceInviteStatus() const
{
    // Converted by number like the call status, with the same need for matching values in the
    // invitation flow.
    return WorkspaceInviteStatus(m_invitations->status());
}

void HubConnectionManager::setWorkspaceInviteStatus(HubConnectionManager::WorkspaceInviteStatus status)
{
    m_invitations->setStatus(status);
}

HubConnectionManager::WorkspaceInviteToFileStatus HubConnectionManager::workspaceInviteToFileStatus() const
{
    // The numbers have to agree with those of the presentation flow, as with the other three
    // statuses.
    return WorkspaceInviteToFileStatus(m_presentation->status());
}

void HubConnectionManager::setWorkspaceInviteToFileStatus(HubConnectionManager::WorkspaceInviteToFileStatus status)
{
    m_presentation->setStatus(status);
}

// The peer properties below have no fields here: each pair reads and writes the flow of its area,
// the call names for calls, the join names for workspaces and the invite names for invitations.
QString HubConnectionManager::callhubnameOtherpeer() const { return m_calls->peerName(); }
void HubConnectionManager::setCallhubnameOtherpeer(const QString& name) { m_calls->setPeerName(name); }
QString HubConnectionManager::callhubidOtherpeer() const { return m_calls->peerId(); }
void HubConnectionManager::setCallhubidOtherpeer(const QString& hubId) { m_calls->setPeerId(hubId); }
// The join names stand for the workspace flow's peer, although the flow itself is called workspace
// here.
QString HubConnectionManager::joinhubnameOtherpeer() const { return m_workspace->peerName(); }
void HubConnectionManager::setJoinhubnameOtherpeer(const QString& name) { m_workspace->setPeerName(name); }
QString HubConnectionManager::joinhubidOtherpeer() const { return m_workspace->peerId(); }
void HubConnectionManager::setJoinhubidOtherpeer(const QString& hubId) { m_workspace->setPeerId(hubId); }
QString HubConnectionManager::invitehubnameOtherpeer() const { return m_invitations->peerName(); }
void HubConnectionManager::setInvitehubnameOtherpeer(const QString& name) { m_invitations->setPeerName(name); }
QString HubConnectionManager::invitehubidOtherpeer() const { return m_invitations->peerId(); }
void HubConnectionManager::setInvitehubidOtherpeer(const QString& hubId) { m_invitations->setPeerId(hubId); }

bool HubConnectionManager::submittingFeedback() const
{
    // Read from the sender, which keeps the flag up while any feedback is unanswered.
    return m_feedback->submittingFeedback();
}

void HubConnectionManager::setSubmittingFeedback(bool submitting)
{
    // Changes the flag only. The sender's count of unanswered requests stays as it is, and the
    // last answer still clears the flag.
    m_feedback->setSubmittingFeedback(submitting);
}

// ---------------------------------------------------------------- sign-in

void HubConnectionManager::login() { m_signIn->login(); }
// The sign-in methods skip the messenger check, so they reach the sign-in flow even when this
// controller has no messenger.
void HubConnectionManager::refreshLogin() { m_signIn->refreshLogin(); }
void HubConnectionManager::abortLogin() { m_signIn->abortLogin(); }
void HubConnectionManager::xmppConnect() { m_signIn->xmppConnect(); }
void HubConnectionManager::disconnectEverything() { m_signIn->disconnectEverything(); }
// The name is held in three places: the sign-in flow and both operations objects. All of them have
// to be told, or workspace and document requests would go on with the old name. The id passed
// along is the one read at construction.
void HubConnectionManager::setXmppHubName(QString hubName)
{
    m_signIn->setXmppHubName(hubName);
    m_operations->setHubIdentity(m_hubId, hubName);
    m_documentOperations->setHubIdentity(m_hubId, hubName);
}
bool HubConnectionManager::isConnectedToXMPPServers() { return m_signIn->isConnectedToXMPPServers(); }

// ---------------------------------------------------------------- calls

void HubConnectionManager::callToHub(QString hubId)
{
    // Q_FUNC_INFO has to stand at the call site: inside _hasMessenger it would name that helper,
    // and the log would not show which request was dropped.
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
    // Without a messenger even the closing is skipped, so the local camera is not stopped from
    // here either.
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
    // The outcome arrives later as a signal, such as workspaceOpen or openWorkspaceError, and the
    // status property follows the flow.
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
    // When the messenger is missing, the flow is not told to close, and its status stays what it
    // was.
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
    // Takes three strings of one type, so a swapped order compiles. Hub id, hub name, workspace id
    // is the order in acceptInvite too.
    if (_hasMessenger(Q_FUNC_INFO))
        m_workspace->acceptJoin(hubId, hubName, workspaceId);
}

void HubConnectionManager::rejectJoinByUser(QString hubId)
{
    // The three rejections take only the hub id, so the reason lies solely in which method is
    // called.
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
    // While handling invitations the flow can use the two hooks from the constructor: whether a
    // workspace is open here, and the grant given through the workspace flow.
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
    // This calls the invitation flow alone; nothing here tells the workspace flow to join.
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

bool HubConnectionManager::acceptInviteToFile()
{
    // The check comes first, so the flow is not asked without a messenger. False therefore means
    // either no messenger or a refusal by the flow, and only the log tells them apart.
    return _hasMessenger(Q_FUNC_INFO) && m_presentation->acceptInviteToFile();
}

void HubConnectionManager::rejectInviteToFile()
{
    if (_hasMessenger(Q_FUNC_INFO))
        m_presentation->rejectInviteToFile();
}

void HubConnectionManager::stopFilePresentation(QString hubId, QString workspaceId, QString fileUuid, QString fileName)
{
    // Stopping and leaving take the same four strings in the same order but go to different
    // methods of the flow, so the method name is the only difference between them.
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
    // Opening and closing pass no file name, unlike the presentation calls above; the file is
    // known by its id alone.
    if (_hasMessenger(Q_FUNC_INFO))
        m_presentation->openingFile(hubId, workspaceId, fileUuid);
}

void HubConnectionManager::closingFile(QString hubId, QString workspaceId, QString fileUuid)
{
    if (_hasMessenger(Q_FUNC_INFO))
        m_presentation->closingFile(hubId, workspaceId, fileUuid);
}

// ---------------------------------------------------------------- feedback

void HubConnectionManager::submitFeedback(QString firstName, QString lastName, QString email, QString comments, bool collectLogs)
{
    // Returns before anything is answered. The result comes as feedbackOk or feedbackError, and
    // with collectLogs the request itself leaves only after the package has been made. No
    // messenger is needed, as feedback goes through the API client.
    m_feedback->submitFeedback(firstName, lastName, email, comments, collectLogs);
}

// ---------------------------------------------------------------- documents

void HubConnectionManager::uploadDocument(QString filePath, QString fileName, QString workspaceId, bool replace)
{
    // The document methods do not check for the messenger. The document operations received the
    // same pointer in the constructor, so dealing with a null one is up to them.
    m_documentOperations->uploadDocument(filePath, fileName, workspaceId, replace);
}

void HubConnectionManager::retryUploadDocument(QString fileUid, QString workspaceId)
{
    m_documentOperations->retryUploadDocument(fileUid, workspaceId);
}

void HubConnectionManager::cancelUploadDocument(QString fileUid) { m_documentOperations->cancelUploadDocument(fileUid); }
void HubConnectionManager::cancelUploadDocumentQueue() { m_documentOperations->cancelUploadDocumentQueue(); }

void HubConnectionManager::downloadDocument(QUrl filePath, QString fileUid, QString workspaceId)
{
    // The target is a QUrl here, whereas uploadDocument takes its path as a QString; the two are
    // not interchangeable in C++ callers.
    m_documentOperations->downloadDocument(filePath, fileUid, workspaceId);
}

void HubConnectionManager::deleteDocument(QString fileUid, QString workspaceId)
{
    m_documentOperations->deleteDocument(fileUid, workspaceId);
}

// File uid first, then workspace id, and the same for closeFile. filePreviewInfo below has them
// the other way round.
void HubConnectionManager::openFile(QString fileUid, QString workspaceId) { m_documentOperations->openFile(fileUid, workspaceId); }
void HubConnectionManager::closeFile(QString fileUid, QString workspaceId) { m_documentOperations->closeFile(fileUid, workspaceId); }
void HubConnectionManager::filesUploaded(QString workspaceId) { m_documentOperations->filesUploaded(workspaceId); }

void HubConnectionManager::filePreviewInfo(QString workspaceId, QString fileUid, int pageNumber)
{
    // Here the workspace id comes before the file uid. Both are strings, so arguments in the order
    // used by openFile would compile and ask for the wrong thing.
    m_documentOperations->filePreviewInfo(workspaceId, fileUid, pageNumber);
}

void HubConnectionManager::pagePreview(QString fileUid, int pageNumber, QString pagePreviewUrl)
{
    m_documentOperations->pagePreview(fileUid, pageNumber, pagePreviewUrl);
}

// Asks by file name and not by uid, so files that share a name cannot be told apart through this
// call.
bool HubConnectionManager::fileOpened(QString fileName) { return m_documentOperations->fileOpened(fileName); }

// ---------------------------------------------------------------- workspaces and boards

void HubConnectionManager::retrieveWorkspaces() { m_operations->retrieveWorkspaces(); }

void HubConnectionManager::updateWorkspace(const QString& uuid, const QString& title, const QString& description)
{
    // The workspace and board methods from here on are not guarded by the messenger check either;
    // the operations object holds both the API client and the messenger.
    m_operations->updateWorkspace(uuid, title, description);
}

void HubConnectionManager::duplicateWorkspace(const QString& uuid, const QString& title, const QString& description)
{
    m_operations->duplicateWorkspace(uuid, title, description);
}

void HubConnectionManager::removeWorkspace(const QString& uuid) { m_operations->removeWorkspace(uuid); }
// The operations can look up the workspace flow's status through the source set in the
// constructor, so the result depends on whether a workspace is open here.
void HubConnectionManager::saveWorkspace(const QString& uuid) { m_operations->saveWorkspace(uuid); }
void HubConnectionManager::leaveWorkspace(const QString& uuid) { m_operations->leaveWorkspace(uuid); }
void HubConnectionManager::requestWorkspaceInformation(QString uuid) { m_operations->requestWorkspaceInformation(uuid); }

void HubConnectionManager::sendWorkspaceViaEmail(QString workspaceId, QString fullFilePath, QString emailAddress,
                                                 QString message, QString shortFileName, QString senderName)
{
    // Six strings in a row: the compiler cannot notice a swap, for instance between the full path
    // and the short file name. The order is the same on both sides.
    m_operations->sendWorkspaceViaEmail(workspaceId, fullFilePath, emailAddress, message, shortFileName, senderName);
}

void HubConnectionManager::cancelSendWorkspaceViaEmail() { m_operations->cancelSendWorkspaceViaEmail(); }
QString HubConnectionManager::newSharePdfPath() { return m_operations->newSharePdfPath(); }

void HubConnectionManager::updateBoard(QString workspaceId, QString boardId, QString name, int pageOrder)
{
    // The name and the page order travel together in one request, so a caller changing one of them
    // passes the other as well.
    m_operations->updateBoard(workspaceId, boardId, name, pageOrder);
}

void HubConnectionManager::addBoard(QString workspaceId, QString boardName) { m_operations->addBoard(workspaceId, boardName); }

void HubConnectionManager::duplicateBoard(QString workspaceId, QString boardId, QString boardName)
{
    // The board id names the board to copy and boardName goes along with it; addBoard takes the
    // same arguments without the id.
    m_operations->duplicateBoard(workspaceId, boardId, boardName);
}

void HubConnectionManager::deleteBoard(QString workspaceId, QString boardId) { m_operations->deleteBoard(workspaceId, boardId); }
void HubConnectionManager::openBoard(QString workspaceId, QString boardId) { m_operations->openBoard(workspaceId, boardId); }
void HubConnectionManager::closeBoard(QString workspaceId, QString boardId) { m_operations->closeBoard(workspaceId, boardId); }

void HubConnectionManager::uploadThumbnail(QString path, QString workspaceUuid, QString boardUuid)
{
    // The path comes first here, unlike the other board methods, which start with the workspace
    // id.
    m_operations->uploadThumbnail(path, workspaceUuid, boardUuid);
}
