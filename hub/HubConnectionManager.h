/*
 * Presents hub sign-in, calls, shared workspaces, invitations, file presentation, boards and
 * documents to QML as one QObject. Requests come in as invokable calls and property writes and go
 * to the flow that does the work. Apart from a few bool and string returns the operations return
 * void, so their outcomes come back as signals. The private relay methods stand between the flows'
 * signals and the ones declared here. Screens bind to the four statuses, the peer names and ids
 * and the feedback flag. The document list, the extra token holders and the clock are handed over
 * after construction.
 */
#pragma once

#include "network/rest/records/HubBoardInfo.h"
#include "network/rest/records/HubInfo.h"
#include "network/rest/records/HubWorkspaceInfo.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>

// Only pointers to these classes appear below, so a forward declaration is enough. The three
// included records differ: signals pass them by value, and the signal bodies that moc generates
// need their complete types.
class AppConfiguration;
class CallBridge;
class CallFlow;
class DocumentModelList;
class DocumentOperations;
class FeedbackSender;
class InvitationFlow;
class ManualClock;
class NetworkControl;
class PresentationFlow;
class RecentListControl;
class SignInFlow;
class WorkspaceFlow;
class WorkspaceOperations;
class XMPPMessenger;
namespace Plovant {
// Declared inside its namespace because a global PlovantAPI would be a different type and the
// constructor's parameter would not match.
class PlovantAPI;
}

// The hub controller: the one object through which the screens sign the hub in, hold its service
// connections and talk to other hubs (QML type "ConnectionManager" of module "Hub", context
// property hubConnectionManager). It owns four status machines, each an int whose idle value is
// -1 (call, workspace, workspace invitation, file-presentation invitation), and relays the hub
// server's item events to the board synchronisation.
//
// The controller is a face: each flow is an object of its own (sign-in and connections, calls,
// workspace open and join, invitations, file presentation, workspace and board operations,
// documents with their upload queue, feedback) that it holds, whose signals it passes on under
// its own names and to which its operations go. A property written with its
// current value changes nothing and emits nothing. GUI thread only; the call bridge's events
// arrive queued.
class HubConnectionManager : public QObject
{
    Q_OBJECT
    Q_PROPERTY(HubConnectionManager::CallStatus callStatus READ callStatus WRITE setCallStatus NOTIFY callStatusChanged)
    Q_PROPERTY(HubConnectionManager::WorkspaceStatus workspaceStatus READ workspaceStatus WRITE setWorkspaceStatus NOTIFY
                   workspaceStatusChanged)
    Q_PROPERTY(HubConnectionManager::WorkspaceInviteStatus workspaceInviteStatus READ workspaceInviteStatus WRITE
                   setWorkspaceInviteStatus NOTIFY workspaceInviteStatusChanged)
    Q_PROPERTY(HubConnectionManager::WorkspaceInviteToFileStatus workspaceInviteToFileStatus READ workspaceInviteToFileStatus
                   WRITE setWorkspaceInviteToFileStatus NOTIFY workspaceInviteToFileStatusChanged)
    Q_PROPERTY(QString callhubnameOtherpeer READ callhubnameOtherpeer WRITE setCallhubnameOtherpeer NOTIFY callhubnameOtherpeerChanged)
    Q_PROPERTY(QString callhubidOtherpeer READ callhubidOtherpeer WRITE setCallhubidOtherpeer NOTIFY callhubidOtherpeerChanged)
    Q_PROPERTY(QString joinhubnameOtherpeer READ joinhubnameOtherpeer WRITE setJoinhubnameOtherpeer NOTIFY joinhubnameOtherpeerChanged)
    Q_PROPERTY(QString joinhubidOtherpeer READ joinhubidOtherpeer WRITE setJoinhubidOtherpeer NOTIFY joinhubidOtherpeerChanged)
    Q_PROPERTY(QString invitehubnameOtherpeer READ invitehubnameOtherpeer WRITE setInvitehubnameOtherpeer NOTIFY
                   invitehubnameOtherpeerChanged)
    Q_PROPERTY(QString invitehubidOtherpeer READ invitehubidOtherpeer WRITE setInvitehubidOtherpeer NOTIFY invitehubidOtherpeerChanged)
    Q_PROPERTY(bool submittingFeedback READ submittingFeedback WRITE setSubmittingFeedback NOTIFY submittingFeedbackChanged)

public:
    enum CallStatus {
        // Idle is -1, not 0, so a bare truth test on the property misleads: it is true for idle
        // (-1) and false for searching (0). Compare with the named value instead.
        CALL_STATUS_NONE = -1,
        CALL_STATUS_SEARCHING = 0,
        CALL_STATUS_CALLING = 1,
        CALL_STATUS_RINGING = 2,
        CALL_STATUS_CONNECTING = 3,
        CALL_STATUS_CONNECTED = 4,
        // Numerically above CALL_STATUS_CONNECTED, so a test such as "status >=
        // CALL_STATUS_CONNECTED" also matches a dropped call (5 >= 4). Test for equality when only
        // a live call is meant.
        CALL_STATUS_DROP = 5,
        // One past the last state, 5 + 1 = 6, and not itself a stage of a call. A state added at
        // the end has to go before it and push it up by one.
        CALL_STATUS_MAX = 6,
    };
    // Puts the enumerators into the meta-object, from which QML reads them by name. It has to
    // follow the enum's definition, and registerQmlType must have run before a QML file that
    // imports the module is loaded.
    Q_ENUM(CallStatus)
    enum WorkspaceStatus {
        WORKSPACE_STATUS_NONE = -1,
        WORKSPACE_STATUS_SEARCHING = 0,
        WORKSPACE_STATUS_REQUESTING = 1,
        WORKSPACE_STATUS_JOINING = 2,
        // The numbers do not line up between the machines: 3 is ringing here but connecting in
        // CallStatus, where ringing is 2. Never cast or compare a status of one machine as that of
        // another.
        WORKSPACE_STATUS_RINGING = 3,
        WORKSPACE_STATUS_OPENING = 4,
        WORKSPACE_STATUS_OPEN = 5,
        WORKSPACE_STATUS_MAX = 6,
    };
    Q_ENUM(WorkspaceStatus)
    enum WorkspaceInviteStatus {
        // These enums are unscoped, so all their enumerators share the class's scope and need
        // distinct names. The INVITE part keeps this one apart from WORKSPACE_STATUS_NONE, which
        // has the same value, -1.
        WORKSPACE_STATUS_INVITE_NONE = -1,
        WORKSPACE_STATUS_INVITE_SEARCHING = 0,
        WORKSPACE_STATUS_INVITE_REQUESTING = 1,
        WORKSPACE_STATUS_INVITE_RINGING = 2,
        WORKSPACE_STATUS_INVITE_MAX = 3,
    };
    Q_ENUM(WorkspaceInviteStatus)
    enum WorkspaceInviteToFileStatus {
        WORKSPACE_STATUS_INVITE_FILE_NONE = -1,
        WORKSPACE_STATUS_INVITE_FILE_INVITING = 0,
        WORKSPACE_STATUS_INVITE_FILE_INVITED = 1,
        // Only two active states, 0 and 1, precede this bound. There is no state for an accepted,
        // rejected or timed-out invitation; those outcomes are visible only through the
        // inviteToFile signals.
        WORKSPACE_STATUS_INVITE_FILE_MAX = 2,
    };
    Q_ENUM(WorkspaceInviteToFileStatus)

    // None of the collaborators is owned; they outlive the controller.
    HubConnectionManager(AppConfiguration* settings, Plovant::PlovantAPI* api, XMPPMessenger* messenger,
                         CallBridge* webrtc, RecentListControl* recentList, NetworkControl* networkControl,
                         QObject* parent = nullptr);
    // The flows are QObject children, so those still alive when this destructor ends are deleted
    // by ~QObject. By then m_messenger, m_documents and m_hubId are already destroyed, and a
    // flow's own destructor must not reach back into the controller.
    ~HubConnectionManager() override;

    // The uncreatable QML type "ConnectionManager" of module "Hub" 1.0, for its enums.
    static void registerQmlType();

    // Called once by the start-up; not owned.
    void setDocumentModelList(DocumentModelList* documents);
    // Another holder of the API token (the real-time client, the release service): it gets the
    // token of every sign-in and refresh, as the REST client does.
    void addApiTokenHolder(std::function<void(const QString& token)> holder);
    // The clock of the flows' time-outs (look-ups, the file invitation); real time without one.
    void setClock(ManualClock* clock);

    CallStatus callStatus() const;
    // The enum is written with its class name, here and in Q_PROPERTY, because moc records type
    // names as text. The setter is also the property's WRITE function, so a screen can move the
    // machine as well as C++ code.
    void setCallStatus(HubConnectionManager::CallStatus status);
    WorkspaceStatus workspaceStatus() const;
    void setWorkspaceStatus(HubConnectionManager::WorkspaceStatus status);
    WorkspaceInviteStatus workspaceInviteStatus() const;
    void setWorkspaceInviteStatus(HubConnectionManager::WorkspaceInviteStatus status);
    WorkspaceInviteToFileStatus workspaceInviteToFileStatus() const;
    void setWorkspaceInviteToFileStatus(HubConnectionManager::WorkspaceInviteToFileStatus status);
    QString callhubnameOtherpeer() const;
    // Name and id are separate properties with separate signals. Between the two writes a binding
    // can see the new name beside the old id, so code that needs a matching pair should not act on
    // the first signal alone. Calls, joins and invitations each have their own pair, so one does
    // not overwrite another's peer.
    void setCallhubnameOtherpeer(const QString& name);
    QString callhubidOtherpeer() const;
    void setCallhubidOtherpeer(const QString& hubId);
    QString joinhubnameOtherpeer() const;
    void setJoinhubnameOtherpeer(const QString& name);
    QString joinhubidOtherpeer() const;
    void setJoinhubidOtherpeer(const QString& hubId);
    QString invitehubnameOtherpeer() const;
    void setInvitehubnameOtherpeer(const QString& name);
    QString invitehubidOtherpeer() const;
    void setInvitehubidOtherpeer(const QString& hubId);
    bool submittingFeedback() const;
    void setSubmittingFeedback(bool submitting);

    // For the workspace list control.
    void retrieveWorkspaces();
    // Like the other methods of this group it is neither a slot nor invokable, so QML cannot call
    // it on the controller; the way in is from C++.
    void updateWorkspace(const QString& uuid, const QString& title, const QString& description);
    void duplicateWorkspace(const QString& uuid, const QString& title, const QString& description);
    void removeWorkspace(const QString& uuid);
    void saveWorkspace(const QString& uuid);
    void leaveWorkspace(const QString& uuid);

    // Sign-in and the service connections.
    Q_INVOKABLE void login();
    Q_INVOKABLE void refreshLogin();
    Q_INVOKABLE void abortLogin();
    Q_INVOKABLE void xmppConnect();
    Q_INVOKABLE void disconnectEverything();
    Q_INVOKABLE void setXmppHubName(QString hubName);
    // A plain call without a NOTIFY signal: a QML binding that uses it is not evaluated again when
    // the connection changes. Call it at the moment the answer is needed.
    Q_INVOKABLE bool isConnectedToXMPPServers();

    // Calls.
    Q_INVOKABLE void callToHub(QString hubId);
    // Takes no hub id, and neither do the other answers to a call. There is one callStatus and one
    // call peer, so they act on the current call, whose caller was announced by callReceived.
    Q_INVOKABLE void acceptCall();
    Q_INVOKABLE void rejectCall();
    Q_INVOKABLE void refuseCallNoCamera();
    // closeCall() means closeCall(true) and stops the local camera as well; pass false to leave it
    // running. The default exists for direct calls only: connecting a signal without arguments to
    // this method's address does not compile, so use a lambda there.
    Q_INVOKABLE void closeCall(bool stopLocalCamera = true);
    // QML finds methods by their exact name, so this spelling is part of the interface. A rename
    // has to reach the screens too, since a wrong name there shows up only at run time.
    Q_INVOKABLE void toogleCamera();

    // Workspace open and join.
    Q_INVOKABLE void openWorkspace(QString workspaceId);
    Q_INVOKABLE void joinWorkspace(QString workspaceId);
    Q_INVOKABLE void closeWorkspace(QString workspaceId);
    Q_INVOKABLE void joinToHub(QString hubId);
    Q_INVOKABLE void cancelJoin();
    // The joinRequest signal carries the hub's id and name but no workspace, so the caller
    // supplies the id of the workspace that the other hub is let into.
    Q_INVOKABLE void acceptJoin(QString hubId, QString hubName, QString workspaceId);
    // The reason for turning a hub away is chosen by the method, not by an argument: the three
    // rejections take the same hub id and differ only in what they stand for.
    Q_INVOKABLE void rejectJoinByUser(QString hubId);
    Q_INVOKABLE void rejectJoinByBusy(QString hubId);
    Q_INVOKABLE void rejectJoinByNotActive(QString hubId);

    // Invitations.
    Q_INVOKABLE void inviteToHub(QString hubId, QString workspaceId);
    Q_INVOKABLE void cancelInvite();
    // The id comes before the name here, while inviteRequest delivers the name first. All
    // arguments are strings, so the compiler does not notice a swap.
    Q_INVOKABLE void acceptInvite(QString hubId, QString hubName, QString workspaceId);
    Q_INVOKABLE void rejectInvite(QString hubId);

    // File presentation.
    Q_INVOKABLE void inviteToFile(QString hubId, QString workspaceId, QString fileUuid, QString fileName);
    // No file or hub is passed, here or in the accept and reject calls below, so they can only
    // refer to the invitation that the controller's side already holds.
    Q_INVOKABLE void cancelInviteToFile();
    // True only when the acceptance went to the inviting hub: the screens open the watching
    // window on that alone.
    Q_INVOKABLE bool acceptInviteToFile();
    Q_INVOKABLE void rejectInviteToFile();
    Q_INVOKABLE void stopFilePresentation(QString hubId, QString workspaceId, QString fileUuid, QString fileName);
    Q_INVOKABLE void leaveFilePresentation(QString hubId, QString workspaceId, QString fileUuid, QString fileName);
    Q_INVOKABLE void openingFile(QString hubId, QString workspaceId, QString fileUuid);
    Q_INVOKABLE void closingFile(QString hubId, QString workspaceId, QString fileUuid);

    // Feedback.
    Q_INVOKABLE void submitFeedback(QString firstName, QString lastName, QString email, QString comments,
                                    bool collectLogs = false);

    // Documents and their upload queue.
    Q_INVOKABLE void uploadDocument(QString filePath, QString fileName, QString workspaceId, bool replace = false);
    // Retry and cancel address a file by its uid, whereas uploadDocument names it by path and file
    // name and returns no uid.
    Q_INVOKABLE void retryUploadDocument(QString fileUid, QString workspaceId);
    Q_INVOKABLE void cancelUploadDocument(QString fileUid);
    Q_INVOKABLE void cancelUploadDocumentQueue();
    // The path is a QUrl here but a plain string in uploadDocument, so a local path from C++ has
    // to be converted first, for instance with QUrl::fromLocalFile.
    Q_INVOKABLE void downloadDocument(QUrl filePath, QString fileUid, QString workspaceId);
    Q_INVOKABLE void deleteDocument(QString fileUid, QString workspaceId);
    Q_INVOKABLE void openFile(QString fileUid, QString workspaceId);
    Q_INVOKABLE void closeFile(QString fileUid, QString workspaceId);
    Q_INVOKABLE void filesUploaded(QString workspaceId);
    // With two arguments the page number is 0. The workspace comes first here, while most of the
    // document calls around it take the file uid first; both are strings and are easily exchanged.
    Q_INVOKABLE void filePreviewInfo(QString workspaceId, QString fileUid, int pageNumber = 0);
    Q_INVOKABLE void pagePreview(QString fileUid, int pageNumber, QString pagePreviewUrl);
    Q_INVOKABLE bool fileOpened(QString fileName);

    // Workspace and board operations.
    Q_INVOKABLE void requestWorkspaceInformation(QString uuid);
    Q_INVOKABLE void sendWorkspaceViaEmail(QString workspaceId, QString fullFilePath, QString emailAddress, QString message,
                                           QString shortFileName, QString senderName);
    Q_INVOKABLE void cancelSendWorkspaceViaEmail();
    // A fresh owner-only file of the private temporary folder for the PDF of an e-mail; the share
    // removes it when it ends.
    Q_INVOKABLE QString newSharePdfPath();
    Q_INVOKABLE void updateBoard(QString workspaceId, QString boardId, QString name, int pageOrder);
    Q_INVOKABLE void addBoard(QString workspaceId, QString boardName);
    Q_INVOKABLE void duplicateBoard(QString workspaceId, QString boardId, QString boardName);
    Q_INVOKABLE void deleteBoard(QString workspaceId, QString boardId);
    Q_INVOKABLE void openBoard(QString workspaceId, QString boardId);
    Q_INVOKABLE void closeBoard(QString workspaceId, QString boardId);
    Q_INVOKABLE void uploadThumbnail(QString path, QString workspaceUuid, QString boardUuid);

signals:
    void loginOk(QString token);
    void loginFullDone();
    void loginError(int httpErrorCode);
    void refreshLoginOk(QString token);
    void refreshLoginError(int httpErrorCode);
    void servicesConnectionError();

    void callStatusChanged();
    // A change signal with an argument has to carry the property's new value in the property's
    // type. The status signals have no argument, so their receivers read the property.
    void callhubnameOtherpeerChanged(QString targetHubName);
    void callhubidOtherpeerChanged(QString targetHubId);
    void callReceived(QString hubId, QString hubName);
    // A look-up of a hub id has four possible answers: unknown, disconnected, connected, or the
    // user's own hub. Only the connected and disconnected answers carry a name. Joins and
    // invitations have the same four under their own prefixes.
    void callHubIdNotExist(QString hubId);
    void callHubIdDisconnected(QString hubId, QString hubName);
    void callHubIdConnected(QString hubId, QString hubName);
    void callHubIdSameAsUser(QString hubId);
    void callAccepted(QString hubId);
    void callConnected(QString hubId);
    void callRefused(QString hubId, int code);
    void callClosed(QString hubId);
    void callError(QString hubId, int code);
    void callCameraChanged(QString hubId, bool cameraEnabled);
    void callRejected(QString hubId);

    // The record is written with its namespace because string-based connections and queued
    // delivery find a parameter's type by the text moc recorded.
    void workspacesRetrieved(QList<Plovant::HubWorkspaceInfo> workspaces);
    // The parameter called board is a workspace record, as it is in workspaceDuplicated; board
    // records have the type HubBoardInfo.
    void workspaceUpdated(Plovant::HubWorkspaceInfo board, bool opening);
    void workspaceInformationRetrieved(QString workspaceId);
    void workspaceInformationRetrievedError(QString workspaceId);
    void workspaceUpdateError(int error);
    void workspaceDeleted(QString workspaceId);
    void workspaceLeft(QString workspaceId);
    void workspaceDuplicated(Plovant::HubWorkspaceInfo board);
    void workspaceSaved(QString workspaceId);

    void workspaceOpen(QString workspaceId);
    void workspaceOngoing(QString hubId);
    void workspaceFull(QString workspaceId);
    void workspaceFullJoining(QString workspaceId);
    void openWorkspaceError(int error);
    void workspaceJoined(QString workspaceId);
    void joinWorkspaceError(int error);
    void workspaceStatusChanged();
    void joinhubnameOtherpeerChanged(QString targetHubName);
    void joinhubidOtherpeerChanged(QString targetHubId);
    void workspaceClosed(QString workspaceId);
    void leaveWorkspaceError(int code);
    void newHubWorkspaceJoined(QString workspaceId, QString hubId, QString hubName);
    void newHubWorkspaceLeft(QString workspaceId, QString hubId, QString hubName);
    void workspaceNameChanged(QString workspaceId, QString newName);
    void joinHubIdSameAsUser(QString hubId);
    void joinHubIdNotExist(QString hubId);
    void joinHubIdDisconnected(QString hubId, QString hubName);
    void joinHubIdConnected(QString hubId, QString hubName);
    void joinRefused(QString hubId, int code);
    void joinRequest(QString hubId, QString hubName);
    void joinCanceled(QString hubId);

    void feedbackOk();
    void feedbackError(int code);

    void inviteHubIdNotExist(QString hubId);
    void inviteHubIdDisconnected(QString hubId, QString hubName);
    void inviteHubIdSameAsUser(QString hubId);
    void inviteHubIdConnected(QString hubId, QString hubName);
    // Name first, then id. An invitation received as ("Lobby", "h7", "w3") is answered with
    // acceptInvite("h7", "Lobby", "w3"); connecting the signal straight to acceptInvite would
    // compile and swap the two.
    void inviteRequest(QString hubName, QString hubId, QString workspaceId);
    void inviteCanceled(QString hubName);
    // Identifies the other hub by name, as inviteCanceled and inviteRefused do, whereas the
    // matching join signals carry the hub id. Names and ids must not be compared with each other.
    void inviteAccepted(QString hubName);
    void inviteRefused(QString hubName, int code);
    void workspaceInviteStatusChanged();
    void invitehubnameOtherpeerChanged(QString targetHubName);
    void invitehubidOtherpeerChanged(QString targetHubId);

    void submittingFeedbackChanged();

    // The time stamps are 64-bit; storing one in an int could cut it off.
    void itemCreated(QString workspaceId, QString itemId, qlonglong creationTs, QString content, QString hubName);
    void itemUpdated(QString workspaceId, QString itemId, qlonglong creationTs, qlonglong lastModificationTs, QString content,
                     QString hubName);
    // Takes a list, so one signal can report several deleted items and a receiver has to go
    // through all of them.
    void itemDeleted(QString workspaceId, QStringList items, QString hubName);
    void undoRedoStatus(QString workspaceId, bool undoEnabled, bool redoEnabled);

    void workspaceInviteToFileStatusChanged();
    void inviteToFileTimeout(QString fileUid);
    void inviteToFileAccepted(QString fileUid, QString hubId);
    void inviteToFileRejected(QString fileUid, QString hubId);
    void inviteToFileReceived(QString emisor, QString receiver, QString emisorName, QString workspaceId, QString fileUuid,
                              QString fileName);
    void inviteToFileCanceled(QString fileUid, QString hubId);
    // Only the file's uuid comes along, without hub or workspace, so a receiver has to compare it
    // with the file it is showing before it closes anything.
    void stopPresenting(QString fileUuid);
    void leavePresenting(QString fileUuid);
    void openingFileReceived(QString hubId, QString fileUuid);
    void closingFileReceived(QString hubId, QString fileUuid);

    void uploadDocumentFinished(QString workspaceId);
    // File name and path are in the opposite order to uploadDocument. To send ("plan.pdf",
    // "/tmp/plan.pdf", "w3") again as a replacement, call uploadDocument("/tmp/plan.pdf",
    // "plan.pdf", "w3", true).
    void uploadDocumentAlreadyExist(QString fileName, QString filePath, QString workspaceId);
    void pagePreviewError(QString fileUid, int pageNumber);

    void shareWorkspaceUploaded(QString emailAddress);
    void shareWorkspaceCompleted(QString emailAddress);
    void shareWorkspaceFailed(QString emailAddress);
    void boardUpdated(QString workspaceId, Plovant::HubBoardInfo boardInfo);
    void updateBoardError(QString workspaceId, QString boardId, int error);
    void boardNameChanged(QString workspaceId, QString boardId, QString boardName);
    void boardThumnailChanged(QString workspaceId, QString boardId, QString thumbnailPath);
    void boardCreated(QString workspaceId, Plovant::HubBoardInfo boardInfo);
    // Has the same arguments as boardCreated but is a signal of its own, so a screen that must
    // react to both has to connect to both.
    void boardCreatedReceived(QString workspaceId, Plovant::HubBoardInfo boardInfo);
    void boardsOrderUpdated(QString workspaceId, QList<Plovant::HubBoardInfo> boards);
    void boardCreatedSuccesfully(int pageOrder);
    void boardDeleted(QString workspaceId, QString boardId);
    void boardOpened(QString workspaceId, QString boardId, Plovant::HubBoardInfo boardInfo);
    void boardClosed(QString workspaceId, QString boardId, QString hubId);
    void boardOpenReceived(QString workspaceId, QString boardId, Plovant::HubInfo hubInfo);
    void boardCloseReceived(QString workspaceId, QString boardId, Plovant::HubInfo hubInfo);
    void boardCannotBeDeleted(QString workspaceId, QString boardId);
    void boardNameExists();

    // Failures that the flows report besides those above, never as a success.
    void workspaceDeleteError(QString workspaceId);
    // This failure names only the workspace, while leaveWorkspaceError carries only a code. A
    // handler for one cannot simply be reused for the other.
    void workspaceLeaveError(QString workspaceId);
    void workspaceSaveError(QString workspaceId);
    void boardThumbnailError(QString workspaceId, QString boardId);
    void openBoardError(QString workspaceId, QString boardId);
    void closeBoardError(QString workspaceId, QString boardId);
    void downloadDocumentError(QString fileUid);
    void openFileError(QString fileUid, QString workspaceId);
    void closeFileError(QString fileUid, QString workspaceId);

private:
    // Run each relay method once per controller. Qt does not merge repeated connections by
    // default, so a second run would make every relayed signal arrive twice.
    void _relaySignIn();
    void _relayCalls();
    void _relayWorkspace();
    void _relayInvitations();
    void _relayPresentation();
    void _relayOperations();
    void _relayDocuments();
    // The item events come from the hub server and not from one of the flows, which is why they
    // have a relay of their own.
    void _relayItems();
    // Every status machine back to idle (the call hung up), for a lost connection.
    void _resetFlows();
    // The operations of the call, join and invitation flows need a messenger.
    bool _hasMessenger(const char* operation) const;

    // A QPointer turns null when the messenger is destroyed, so its presence has to be tested at
    // each use and not once at construction. Reading it needs the complete class, so the source
    // file must include the messenger's header.
    QPointer<XMPPMessenger> m_messenger;
    // Null until setDocumentModelList is called, and null again if the list is destroyed first.
    QPointer<DocumentModelList> m_documents;
    QString m_hubId;

    // The flows, children of the controller, in the order they take the hub server's look-up
    // answers: call, join, invitation.
    SignInFlow* m_signIn;
    // These pointers have no default value, so the constructor must set them before anything uses
    // a flow. Members initialised in a constructor's initialiser list are set up in declaration
    // order, so moving these lines can change the order in which the flows are created.
    CallFlow* m_calls;
    WorkspaceFlow* m_workspace;
    InvitationFlow* m_invitations;
    PresentationFlow* m_presentation;
    WorkspaceOperations* m_operations;
    DocumentOperations* m_documentOperations;
    FeedbackSender* m_feedback;
};
