#pragma once

#include "xmpp/XMPPClient.h"
#include "xmpp/iq/BoardOrder.h"
#include "xmpp/iq/HubInfo.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QSslCertificate>
#include <QString>
#include <QStringList>

#include <functional>
#include <initializer_list>

// The one object through which the program uses XMPP: it starts and ends the connection, keeps
// the directory of other hubs' addresses, sends every hub-to-hub message and every request to the
// hub server, and turns every received message, answer and event into a signal with plain
// arguments. GUI thread only; every signal is emitted synchronously from within the client's
// handling of what caused it.
//
// A hub's address enters the directory only from the hub server: a get-hub-jid answer, or the
// check the messenger makes itself when a hub writes from an address the directory does not give
// for its hub id. Every hub-to-hub message is taken only from the address the hub server gives
// for its sender's hub id: a message from another address waits for the check (and messages of
// the same hub wait behind it), then goes on or is dropped with a log line. Hub-to-hub messages
// addressed to another hub id than ours are dropped.
class XMPPMessenger : public QObject
{
    Q_OBJECT

public:
    enum XMPPErrorCode { UnkownError = 0, SslError = 1 };
    Q_ENUM(XMPPErrorCode)

    enum CallRefuseCode { CallRefuseByUser = 0, CallRefuseBusy = 1, CallRefuseNoCamera = 2 };
    enum JoinRefuseCode { JoinRefuseByUSer = 0, JoinRefuseNoActive = 1, JoinRefuseBusy = 2 };
    enum InviteRefuseCode { InviteRefuseByUser = 0, InviteRefuseBusy = 1 };

    explicit XMPPMessenger(QObject* parent = nullptr);
    ~XMPPMessenger() override;

    Q_INVOKABLE bool login(QString xmppServer, int xmppPort, QString xmppNode, QString xmppDomain, QString xmppResource,
                           QString xmppPassword);
    bool logout();
    bool isConnected();
    bool getHubJid(QString hubId);
    void setHubId(const QString& hubId);
    void setHubName(const QString& hubName);
    void setKeepAliveInterval(int seconds);
    void setKeepAliveTimeout(int seconds);

    // Certificate authorities trusted for the XMPP server besides the system's (next login).
    void setCaCertificates(const QList<QSslCertificate>& certificates);
    // How the connection finds its proxy; asked at each login.
    void setProxySettingsSource(std::function<xmpp::LoginProxySettings()> source);
    // The clock of the hub-server requests' time-outs; real time without one.
    void setClock(ManualClock* clock);

    // Hub-to-hub messages. True when the connection took the stanza.
    bool joinToHub(QString hubId);
    bool cancelJoin(QString hubId);
    bool joinAccepted(QString hubId, QString workspaceId);
    bool joinRefused(QString hubId, XMPPMessenger::JoinRefuseCode code);
    bool inviteToHub(QString hubId, QString workspaceId);
    bool cancelInvite(QString hubId);
    bool inviteAccepted(QString hubId);
    bool inviteRefused(QString hubId, XMPPMessenger::InviteRefuseCode code);
    bool callToHub(QString hubId);
    bool callAccepted(QString hubId);
    bool callRefused(QString hubId, XMPPMessenger::CallRefuseCode code);
    bool closeCall(QString hubId);
    bool enableCamera(QString hubId, bool enable);
    bool webrtcNegotiation(QString hubId, QString signalingType, int peerId, QString sdpMid, int sdpMLineIndex, QString body);
    bool inviteToFile(QString hubId, QString workspaceId, QString fileId, QString fileName);
    bool cancelInviteToFile(QString hubId, QString workspaceId, QString fileId, QString fileName);
    bool acceptInviteToFile(QString hubId, QString workspaceId, QString fileId, QString fileName);
    bool rejectInviteToFile(QString hubId, QString workspaceId, QString fileId, QString fileName);
    bool stopFilePresentation(QString hubId, QString workspaceId, QString fileId, QString fileName);
    bool leaveFilePresentation(QString hubId, QString workspaceId, QString fileId, QString fileName);
    bool openingFile(QString hubId, QString workspaceId, QString fileId);
    bool closingFile(QString hubId, QString workspaceId, QString fileId);

    // Requests to the hub server. True when the request went out; it then ends in exactly one
    // outcome signal.
    bool openWorkspace(QString workspaceId);
    bool joinWorkspace(QString workspaceId);
    bool leaveWorkspace(QString workspaceId);
    bool openBoard(QString workspaceId, QString boardId);
    bool closeBoard(QString workspaceId, QString boardId);
    bool openFile(const QString& workspaceId, const QString& fileUid);
    bool closeFile(const QString& workspaceId, const QString& fileUid);

    // The address the directory holds for a hub; empty when it holds none.
    QString hubJid(const QString& hubId) const { return m_hubJids.value(hubId); }

signals:
    void connected();
    void loginFail();
    void xmppError(XMPPMessenger::XMPPErrorCode errorCode);
    void disconnected();
    void joinToHubReceived(const QString& from, const QString& to, const QString& name);
    void cancelJoinReceived(const QString& from, const QString& to, const QString& name);
    void joinAcceptedReceived(const QString& from, const QString& to, const QString& name, const QString& workspaceId);
    void joinRefusedReceived(const QString& from, const QString& to, const QString& name, int code);
    void inviteToHubReceived(const QString& from, const QString& to, const QString& name, const QString& workspaceId);
    void cancelInviteReceived(const QString& from, const QString& to, const QString& name);
    void inviteAcceptedReceived(const QString& from, const QString& to, const QString& name);
    void inviteRefusedReceived(const QString& from, const QString& to, const QString& name, int code);
    void callToHubReceived(const QString& from, const QString& to, const QString& name);
    void callAcceptedReceived(const QString& from, const QString& to, const QString& name);
    void callRefusedReceived(const QString& from, const QString& to, const QString& name, int code);
    void closeCallReceived(const QString& from, const QString& to, const QString& name);
    void enableCameraReceived(const QString& from, const QString& to, bool enabled);
    void webrtcNegotiationReceived(const QString& from, const QString& to, const QString& m_signalingType, int m_peerId, const QString& m_sdpMid, int m_sdpMLineIndex, const QString& m_body);
    void inviteToFileReceived(const QString& from, const QString& to, const QString& name, const QString& workspaceId, const QString& fileUuid, const QString& fileName);
    void cancelInviteToFileReceived(const QString& from, const QString& to, const QString& name, const QString& workspaceId, const QString& fileUuid, const QString& fileName);
    void acceptInviteToFileReceived(const QString& from, const QString& to, const QString& name, const QString& workspaceId, const QString& fileUuid, const QString& fileName);
    void rejectInviteToFileReceived(const QString& from, const QString& to, const QString& name, const QString& workspaceId, const QString& fileUuid, const QString& fileName);
    void stopFilePresentationReceived(const QString& from, const QString& to, const QString& name, const QString& workspaceId, const QString& fileUuid, const QString& fileName);
    void leaveFilePresentationReceived(const QString& from, const QString& to, const QString& name, const QString& workspaceId, const QString& fileUuid, const QString& fileName);
    void openingFileReceived(const QString& from, const QString& to, const QString& workspaceId, const QString& fileUuid);
    void closingFileReceived(const QString& from, const QString& to, const QString& workspaceId, const QString& fileUuid);
    void getHubIdNotExist();
    void getHubIdDisconnected(const QString& hubId, const QString& hubName);
    void getHubIdConnected(const QString& hubId, const QString& hubName);
    void workspaceOpen(const QString& workspaceId);
    void workspaceOnGoing(const QString& hubId, const QString& hubName);
    void workspaceFull(const QString& workspaceId);
    void openWorkspaceError(int code);
    void workspaceJoined(const QString& workspaceId);
    void joinWorkspaceError(int code);
    void workspaceLeft(const QString& workspaceId);
    void leaveWorkspaceError(int code);
    void newHubWorkspaceJoined(const QString& workspaceId, const QString& hubId, const QString& hubName);
    void newHubWorkspaceLeft(const QString& workspaceId, const QString& hubId, const QString& hubName);
    void workspaceDeleted(const QString& workspaceId, const QString& hubId, const QString& hubName);
    void workspaceNameChanged(const QString& workspaceId, const QString& newName, const QString& hubId, const QString& hubName);
    void workspaceSaved(const QString& workspaceId, const QString& hubId, const QString& hubName);
    void itemCreated(const QString& workspaceId, const QString& itemId, qlonglong creationTs, const QString& content, const QString& hubName);
    void itemUpdated(const QString& workspaceId, const QString& itemId, qlonglong creationTs, qlonglong lastModificationTs, const QString& content, const QString& hubName);
    void itemDeleted(const QString& workspaceId, const QStringList& items, const QString& hubName);
    void undoRedoStatus(const QString& workspaceId, bool undoEnabled, bool redoEnabled);
    void fileCreated(const QString& workspaceId, qlonglong creationTs, const QString& uid, const QString& name, const QString& url, const QString& mimeType, qlonglong size, const QString& md5Sum);
    void fileDeleted(const QString& workspaceId, const QString& uid);
    void fileReplaced(const QString& workspaceId, qlonglong creationTs, const QString& uid, const QString& name, const QString& url, const QString& mimeType, qlonglong size, const QString& md5Sum);
    void openFileResponse(const QString& workspaceId, const QString& uid, const QList<xmpp::iq::HubInfo>& presence);
    void openFileError(int code);
    void closeFileResponse(const QString& workspaceId, const QString& uid);
    void closeFileError(int code);
    void fileOpened(const QString& workspaceId, const QString& uid, const xmpp::iq::HubInfo& presence);
    void fileClosed(const QString& workspaceId, const QString& uid, const xmpp::iq::HubInfo& presence);
    void filePreviewUpdated(const QString& workspaceId, const QString& uid);
    void filePreviewFailed(const QString& workspaceId, const QString& uid);
    void boardOpened(const QString& workspaceId, const QString& boardId, const QList<xmpp::iq::HubInfo>& presence);
    void openBoardError(int code);
    void boardClosed(const QString& workspaceId, const QString& boardId);
    void closeBoardError(int code);
    void boardsOrderUpdated(const QString& workspaceId, const QList<xmpp::iq::BoardOrder>& boards, const xmpp::iq::HubInfo& hubInfo);
    void boardCreated(const QString& workspaceId, const QString& boardId, const QString& boardName, int pageOrder);
    void boardDeleted(const QString& workspaceId, const QString& boardId, const QList<xmpp::iq::BoardOrder>& boardsOrder, const xmpp::iq::HubInfo& hubInfo);
    void boardNameChanged(const QString& workspaceId, const QString& boardId, const QString& boardName);
    void boardThumbnailGenerated(const QString& workspaceId, const QString& boardId, const QString& url);
    void boardOpenReceived(const QString& workspaceId, const QString& boardId, const xmpp::iq::HubInfo& hubInfo);
    void boardCloseReceived(const QString& workspaceId, const QString& boardId, const xmpp::iq::HubInfo& hubInfo);

public slots:
    void onJoinToHubIqReceived(const xmpp::iq::JoinToHubIq& joinToHubIq);
    void onCancelJoinIqReceived(const xmpp::iq::CancelJoinIq& cancelJoinIq);
    void onJoinAcceptedIqReceived(const xmpp::iq::JoinAcceptedIq& joinAcceptedIq);
    void onJoinRefusedIqReceived(const xmpp::iq::JoinRefusedIq& joinRefusedIq);
    void onInviteToHubIqReceived(const xmpp::iq::InviteToHubIq& inviteToHubIq);
    void onCancelInviteIqReceived(const xmpp::iq::CancelInviteIq& cancelInviteIq);
    void onInviteAcceptedIqReceived(const xmpp::iq::InviteAcceptedIq& inviteAcceptedIq);
    void onInviteRefusedIqReceived(const xmpp::iq::InviteRefusedIq& inviteRefusedIq);
    void onCallToHubIqReceived(const xmpp::iq::CallToHubIq& callToHubIq);
    void onCallAcceptedIqReceived(const xmpp::iq::CallAcceptedIq& callAcceptedIq);
    void onCallRefusedIqReceived(const xmpp::iq::CallRefusedIq& callRefusedIq);
    void onCloseCallIqReceived(const xmpp::iq::CloseCallIq& closeCallIq);
    void onEnableCameraIqReceived(const xmpp::iq::EnableCameraIq& enableCameraIq);
    void onWebrtcNegotiationIqReceived(const xmpp::iq::WebrtcNegotiationIq& webrtcNegotiationIq);
    void onInviteToFileIqReceived(const xmpp::iq::InviteToFileIq& inviteToFileIq);
    void onCancelInviteToFileIqReceived(const xmpp::iq::CancelInviteToFileIq& cancelInviteToFileIq);
    void onAcceptInviteToFileIqReceived(const xmpp::iq::AcceptInviteToFileIq& acceptInviteToFileIq);
    void onRejectInviteToFileIqReceived(const xmpp::iq::RejectInviteToFileIq& rejectInviteToFileIq);
    void onStopFilePresentationIqReceived(const xmpp::iq::StopFilePresentationIq& stopFilePresentationIq);
    void onLeaveFilePresentationIqReceived(const xmpp::iq::LeaveFilePresentationIq& leaveFilePresentationIq);
    void onOpeningFileIqReceived(const xmpp::iq::OpeningFileIq& openingFileIq);
    void onClosingFileIqReceived(const xmpp::iq::ClosingFileIq& closingFileIq);
    void onGetHubJidIqReceived(const xmpp::iq::GetHubJidIq& getHubJidIq);
    void onGetHubIdNotExist() { emit getHubIdNotExist(); }
    void onOpenWorkspaceIqReceived(const xmpp::iq::OpenWorkspaceIq& openWorkspaceIq);
    void onOpenWorkspaceError(int code) { emit openWorkspaceError(code); }
    void onJoinWorkspaceIqReceived(const xmpp::iq::JoinWorkspaceIq& joinWorkspaceIq);
    void onJoinWorkspaceError(int code) { emit joinWorkspaceError(code); }
    void onLeaveWorkspaceIqReceived(const xmpp::iq::LeaveWorkspaceIq& leaveWorkspaceIq);
    void onLeaveWorkspaceError(int code) { emit leaveWorkspaceError(code); }
    void onWorkspaceJoinedIqReceived(const xmpp::iq::WorkspaceJoinedIq& workspaceJoinedIq);
    void onWorkspaceLeftIqReceived(const xmpp::iq::WorkspaceLeftIq& workspaceLeftIq);
    void onWorkspaceDeletedIqReceived(const xmpp::iq::WorkspaceDeletedIq& workspaceDeletedIq);
    void onWorkspaceNameChangedIqReceived(const xmpp::iq::WorkspaceNameChangedIq& workspaceNameChangedIq);
    void onWorkspaceSavedIqReceived(const xmpp::iq::WorkspaceSavedIq& workspaceSavedIq);
    void onItemCreatedIqReceived(const xmpp::iq::ItemCreatedIq& itemCreatedIq);
    void onItemUpdatedIqReceived(const xmpp::iq::ItemUpdatedIq& itemUpdatedIq);
    void onItemDeletedIqReceived(const xmpp::iq::ItemDeletedIq& itemDeletedIq);
    void onUndoRedoStatusIqReceived(const xmpp::iq::UndoRedoStatusIq& undoRedoStatusIq);
    void onFileCreatedIqReceived(const xmpp::iq::FileCreatedIq& fileCreatedIq);
    void onFileDeletedIqReceived(const xmpp::iq::FileDeletedIq& fileDeletedIq);
    void onFileReplacedIqReceived(const xmpp::iq::FileReplacedIq& fileReplacedIq);
    void onOpenFileIqResponseReceived(const xmpp::iq::OpenFileIq& openFileIq);
    void onOpenFileError(int code) { emit openFileError(code); }
    void onCloseFileIqResponseReceived(const xmpp::iq::CloseFileIq& closeFileIq);
    void onCloseFileError(int code) { emit closeFileError(code); }
    void onFileOpenedIqReceived(const xmpp::iq::FileOpenedIq& fileOpenedIq);
    void onFileClosedIqReceived(const xmpp::iq::FileClosedIq& fileClosedIq);
    void onFilePreviewUpdatedIqReceived(const xmpp::iq::FilePreviewUpdatedIq& filePreviewUpdatedIq);
    void onFilePreviewFailedIqReceived(const xmpp::iq::FilePreviewFailedIq& filePreviewFailedIq);
    void onOpenBoardIqReceived(const xmpp::iq::OpenBoardIq& openBoardIq);
    void onOpenBoardError(int code) { emit openBoardError(code); }
    void onCloseBoardIqReceived(const xmpp::iq::CloseBoardIq& closeBoardIq);
    void onCloseBoardError(int code) { emit closeBoardError(code); }
    void onBoardOpenedIqReceived(const xmpp::iq::BoardOpenedIq& boardOpenedIq);
    void onBoardClosedIqReceived(const xmpp::iq::BoardClosedIq& boardClosedIq);
    void onBoardsOrderUpdatedIqReceived(const xmpp::iq::BoardsOrderIq& boardsOrderIq);
    void onBoardCreatedIqReceived(const xmpp::iq::BoardCreatedIq& boardCreatedIq);
    void onBoardDeletedIqReceived(const xmpp::iq::BoardDeletedIq& boardDeletedIq);
    void onBoardNameChangedIqReceived(const xmpp::iq::BoardNameChangedIq& boardNameChangedIq);
    void onBoardThumbnailGeneratedIqReceived(const xmpp::iq::BoardThumbnailGeneratedIq& boardThumbnailGeneratedIq);

private:
    // A hub-to-hub message waiting for the hub server to confirm where its hub is.
    struct ParkedSignal
    {
        QString sender; // the address it came from
        std::function<void()> deliver;
    };

    // An argument a method needs, with the warning that says it is missing.
    struct Required
    {
        const QString& value;
        const char* missing;
    };

    void _connectClient();
    // Checks a received hub-to-hub message and delivers it now, later or never.
    void _receive(const xmpp::iq::HubSignalingIq& stanza, std::function<void()> deliver);
    // Delivers a received hub-to-hub message as signal with the sender's and the addressee's hub
    // ids and the fields named, in that order.
    template <typename Iq, typename Signal, typename... Fields>
    void _deliver(const Iq& stanza, Signal signal, Fields... fields);
    void _onHubJidLookedUp(const QString& hubId, const xmpp::iq::GetHubJidIq& answer);
    void _releaseParked(const QString& hubId);
    // False, after the calling method's warning, at the first missing argument.
    static bool _given(const char* signature, std::initializer_list<Required> arguments);
    // The steps before every hub-to-hub send: the hub id and the other arguments given, then the
    // directory's address for the hub. False after the calling method's warning.
    bool _checkedAddress(const char* signature, const QString& hubId, std::initializer_list<Required> arguments,
                         QString* address, bool quoteId = false) const;
    bool _sendTo(xmpp::iq::HubSignalingIq& stanza, const QString& hubId, const QString& address);
    // A hub-to-hub send: the checks, then a stanza of the kind filled by fill, sent to the hub.
    template <typename Iq, typename Fill>
    bool _send(const char* signature, const QString& hubId, Fill fill, std::initializer_list<Required> arguments = {});
    template <typename Iq>
    bool _sendHubName(const char* signature, const QString& hubId);
    template <typename Iq>
    bool _sendFileMessage(const char* signature, const QString& hubId, const QString& workspaceId, const QString& fileId,
                          const QString& fileName);
    template <typename Iq>
    bool _sendFileWindowMessage(const char* signature, const QString& hubId, const QString& workspaceId,
                                const QString& fileId);

    xmpp::XMPPClient* m_client = nullptr;
    QHash<QString, QString> m_hubJids;
    QString m_hubId;
    QString m_hubName;
    bool m_connectionsMade = false;
    QHash<QString, QList<ParkedSignal>> m_parkedSignals;
};
