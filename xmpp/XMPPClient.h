#pragma once

#include "xmpp/iq/AcceptInviteToFileIq.h"
#include "xmpp/iq/BoardClosedIq.h"
#include "xmpp/iq/BoardCreatedIq.h"
#include "xmpp/iq/BoardDeletedIq.h"
#include "xmpp/iq/BoardNameChangedIq.h"
#include "xmpp/iq/BoardOpenedIq.h"
#include "xmpp/iq/BoardThumbnailGeneratedIq.h"
#include "xmpp/iq/BoardsOrderIq.h"
#include "xmpp/iq/CallAcceptedIq.h"
#include "xmpp/iq/CallRefusedIq.h"
#include "xmpp/iq/CallToHubIq.h"
#include "xmpp/iq/CancelInviteIq.h"
#include "xmpp/iq/CancelInviteToFileIq.h"
#include "xmpp/iq/CancelJoinIq.h"
#include "xmpp/iq/CloseBoardIq.h"
#include "xmpp/iq/CloseCallIq.h"
#include "xmpp/iq/CloseFileIq.h"
#include "xmpp/iq/ClosingFileIq.h"
#include "xmpp/iq/EnableCameraIq.h"
#include "xmpp/iq/FileClosedIq.h"
#include "xmpp/iq/FileCreatedIq.h"
#include "xmpp/iq/FileDeletedIq.h"
#include "xmpp/iq/FileOpenedIq.h"
#include "xmpp/iq/FilePreviewFailedIq.h"
#include "xmpp/iq/FilePreviewUpdatedIq.h"
#include "xmpp/iq/FileReplacedIq.h"
#include "xmpp/iq/GetHubJidIq.h"
#include "xmpp/iq/InviteAcceptedIq.h"
#include "xmpp/iq/InviteRefusedIq.h"
#include "xmpp/iq/InviteToFileIq.h"
#include "xmpp/iq/InviteToHubIq.h"
#include "xmpp/iq/ItemCreatedIq.h"
#include "xmpp/iq/ItemDeletedIq.h"
#include "xmpp/iq/ItemUpdatedIq.h"
#include "xmpp/iq/JoinAcceptedIq.h"
#include "xmpp/iq/JoinRefusedIq.h"
#include "xmpp/iq/JoinToHubIq.h"
#include "xmpp/iq/JoinWorkspaceIq.h"
#include "xmpp/iq/LeaveFilePresentationIq.h"
#include "xmpp/iq/LeaveWorkspaceIq.h"
#include "xmpp/iq/OpenBoardIq.h"
#include "xmpp/iq/OpenFileIq.h"
#include "xmpp/iq/OpenWorkspaceIq.h"
#include "xmpp/iq/OpeningFileIq.h"
#include "xmpp/iq/RejectInviteToFileIq.h"
#include "xmpp/iq/StopFilePresentationIq.h"
#include "xmpp/iq/UndoRedoStatusIq.h"
#include "xmpp/iq/WebrtcNegotiationIq.h"
#include "xmpp/iq/WorkspaceDeletedIq.h"
#include "xmpp/iq/WorkspaceJoinedIq.h"
#include "xmpp/iq/WorkspaceLeftIq.h"
#include "xmpp/iq/WorkspaceNameChangedIq.h"
#include "xmpp/iq/WorkspaceSavedIq.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QSslCertificate>
#include <QSslError>
#include <QString>
#include <QTimer>
#include <QXmppClient.h>
#include <QXmppLogger.h>
#include <QXmppMessage.h>
#include <QXmppPresence.h>

#include <functional>

class ManualClock;
class QAuthenticator;
class QNetworkProxy;
class QXmppClientExtension;

namespace xmpp {

// How the connection finds its proxy at each login. With useProxyFactory the first proxy that
// the process-wide proxy factory names for the XMPP connection is used, with these credentials;
// otherwise the connection takes the application's proxy. A proxy that asks for credentials on
// the way gets those answerChallenge gives for it (once per login); answerChallenge returns false
// for a proxy that is not to have any, which then gets none.
struct LoginProxySettings
{
    bool useProxyFactory = false;
    QString user;
    QString password;
    std::function<bool(const QNetworkProxy& asking, QString* user, QString* password)> answerChallenge;
};

// The program's one connection to the XMPP server, owned by XMPPMessenger. It keeps its login
// state under a lock (released before any signal and any call into QXmpp), refuses to send while
// not connected, owns one extension per received stanza kind and re-emits what they take, sends
// the hub-server requests and matches their answers. The stream is always encrypted and the
// server's certificate is always verified; it never reconnects by itself. GUI thread only.
class XMPPClient : public QObject
{
    Q_OBJECT

public:
    enum LoginState { Disconnected = 0, Disconnecting = 1, Connecting = 2, Connected = 3 };
    Q_ENUM(LoginState)

    // The request kinds of the pending-request table. LookUpHubJid is the messenger's own check of
    // the address a hub writes from; its outcome never reaches the messenger's users.
    enum RequestKind {
        GetHubJid = 0,
        OpenWorkspace = 1,
        JoinWorkspace = 2,
        LeaveWorkspace = 3,
        OpenFile = 4,
        CloseFile = 5,
        OpenBoard = 6,
        CloseBoard = 7,
        LookUpHubJid = 8,
    };
    Q_ENUM(RequestKind)

    static constexpr int kLoginTimeoutMs = 15000;
    static constexpr int kRequestTimeoutMs = 10000;
    // The code of a request that got no answer: its time ran out, or the connection ended first.
    static constexpr int kNoAnswerCode = 404;

    explicit XMPPClient(QObject* parent = nullptr);
    ~XMPPClient() override;

    bool login(const QString& host, const int& port, const QString& user, const QString& domain, const QString& resource,
               const QString& password);
    bool logout();
    QString jid();
    bool sendPacket(const QXmppStanza& stanza);
    bool sendIq(const QXmppStanza& stanza);
    bool isConnected() const;
    // The keep-alive of the running connection, in seconds: a ping to the server every interval;
    // when nothing comes back from the server within the time-out of a ping, the connection is
    // taken for lost (closed, error). An interval of 0 or less sends no pings, a time-out of 0 or
    // less awaits no answer. Every login starts with the library's interval and 3 s.
    void setKeepAliveInterval(int seconds);
    void setKeepAliveTimeout(int seconds);
    // How long a hub-server request waits for its answer (kRequestTimeoutMs unless set), from the
    // next request on, and how long a login waits for the connection (kLoginTimeoutMs unless
    // set), from the next login on.
    void setRequestTimeout(int ms) { m_requestTimeoutMs = ms; }
    int requestTimeout() const { return m_requestTimeoutMs; }
    void setLoginTimeout(int ms) { m_loginTimeoutMs = ms; }
    int loginTimeout() const { return m_loginTimeoutMs; }

    // Certificate authorities trusted for the server's certificate besides the system's; taken
    // at the next login.
    void setCaCertificates(const QList<QSslCertificate>& certificates);
    // Asked at each login; without one the connection takes the application's proxy.
    void setProxySettingsSource(std::function<LoginProxySettings()> source);
    // The clock of the hub-server requests' time-outs; real time without one.
    void setClock(ManualClock* clock) { m_clock = clock; }

    bool getHubJid(const QString& hubId);
    bool openWorkspace(const QString& workspaceId);
    bool joinWorkspace(const QString& workspaceId);
    bool leaveWorkspace(const QString& workspaceId);
    bool openFile(const QString& workspaceId, const QString& fileUuid);
    bool closeFile(const QString& workspaceId, const QString& fileUuid);
    bool openBoard(const QString& workspaceId, const QString& boardId);
    bool closeBoard(const QString& workspaceId, const QString& boardId);
    // Asks the hub server where a hub is without telling the messenger's users: the answer comes
    // as hubJidLookedUp or hubJidLookUpFailed.
    bool lookUpHubJid(const QString& hubId);

    // The hub server's address: "hub." and the domain of the last accepted login.
    QString hubComponentAddress() const { return m_hubComponentAddress; }
    int pendingRequestCount() const { return m_pendingRequests.size(); }

signals:
    void connected();
    void loginFail();
    void disconnected();
    void error();
    void sslError();
    void messageReceived(const QString& message);

    void joinToHubIqReceived(const xmpp::iq::JoinToHubIq& joinToHubIq);
    void cancelJoinIqReceived(const xmpp::iq::CancelJoinIq& cancelJoinIq);
    void joinAcceptedIqReceived(const xmpp::iq::JoinAcceptedIq& joinAcceptedIq);
    void joinRefusedIqReceived(const xmpp::iq::JoinRefusedIq& joinRefusedIq);
    void inviteToHubIqReceived(const xmpp::iq::InviteToHubIq& inviteToHubIq);
    void cancelInviteIqReceived(const xmpp::iq::CancelInviteIq& cancelInviteIq);
    void inviteAcceptedIqReceived(const xmpp::iq::InviteAcceptedIq& inviteAcceptedIq);
    void inviteRefusedIqReceived(const xmpp::iq::InviteRefusedIq& inviteRefusedIq);
    void callToHubIqReceived(const xmpp::iq::CallToHubIq& callToHubIq);
    void callAcceptedIqReceived(const xmpp::iq::CallAcceptedIq& callAcceptedIq);
    void callRefusedIqReceived(const xmpp::iq::CallRefusedIq& callRefusedIq);
    void closeCallIqReceived(const xmpp::iq::CloseCallIq& closeCallIq);
    void enableCameraIqReceived(const xmpp::iq::EnableCameraIq& enableCameraIq);
    void webrtcNegotiationIqReceived(const xmpp::iq::WebrtcNegotiationIq& webrtcNegotiationIq);
    void inviteToFileIqReceived(const xmpp::iq::InviteToFileIq& inviteToFileIq);
    void cancelInviteToFileIqReceived(const xmpp::iq::CancelInviteToFileIq& cancelInviteToFileIq);
    void acceptInviteToFileIqReceived(const xmpp::iq::AcceptInviteToFileIq& acceptInviteToFileIq);
    void rejectInviteToFileIqReceived(const xmpp::iq::RejectInviteToFileIq& rejectInviteToFileIq);
    void stopFilePresentationIqReceived(const xmpp::iq::StopFilePresentationIq& stopFilePresentationIq);
    void leaveFilePresentationIqReceived(const xmpp::iq::LeaveFilePresentationIq& leaveFilePresentationIq);
    void openingFileIqReceived(const xmpp::iq::OpeningFileIq& openingFileIq);
    void closingFileIqReceived(const xmpp::iq::ClosingFileIq& closingFileIq);
    void getHubJidIqReceived(const xmpp::iq::GetHubJidIq& getHubJidIq);
    void openWorkspaceIqReceived(const xmpp::iq::OpenWorkspaceIq& openWorkspaceIq);
    void joinWorkspaceIqReceived(const xmpp::iq::JoinWorkspaceIq& joinWorkspaceIq);
    void leaveWorkspaceIqReceived(const xmpp::iq::LeaveWorkspaceIq& leaveWorkspaceIq);
    void workspaceJoinedIqReceived(const xmpp::iq::WorkspaceJoinedIq& workspaceJoinedIq);
    void workspaceLeftIqReceived(const xmpp::iq::WorkspaceLeftIq& workspaceLeftIq);
    void workspaceDeletedIqReceived(const xmpp::iq::WorkspaceDeletedIq& workspaceDeletedIq);
    void workspaceNameChangedIqReceived(const xmpp::iq::WorkspaceNameChangedIq& workspaceNameChangedIq);
    void workspaceSavedIqReceived(const xmpp::iq::WorkspaceSavedIq& workspaceSavedIq);
    void itemCreatedIqReceived(const xmpp::iq::ItemCreatedIq& itemCreatedIq);
    void itemUpdatedIqReceived(const xmpp::iq::ItemUpdatedIq& itemUpdatedIq);
    void itemDeletedIqReceived(const xmpp::iq::ItemDeletedIq& itemDeletedIq);
    void fileCreatedIqReceived(const xmpp::iq::FileCreatedIq& fileCreatedIq);
    void fileDeletedIqReceived(const xmpp::iq::FileDeletedIq& fileDeletedIq);
    void fileReplacedIqReceived(const xmpp::iq::FileReplacedIq& fileReplacedIq);
    void openFileIqResponseReceived(const xmpp::iq::OpenFileIq& openFileIq);
    void openFileError(int code);
    void closeFileIqResponseReceived(const xmpp::iq::CloseFileIq& closeFileIq);
    void closeFileError(int code);
    void fileOpenedIqReceived(const xmpp::iq::FileOpenedIq& fileOpenedIq);
    void fileClosedIqReceived(const xmpp::iq::FileClosedIq& fileClosedIq);
    void filePreviewUpdatedIqReceived(const xmpp::iq::FilePreviewUpdatedIq& filePreviewUpdatedIq);
    void filePreviewFailedIqReceived(const xmpp::iq::FilePreviewFailedIq& filePreviewFailedIq);
    void undoRedoStatusIqReceived(const xmpp::iq::UndoRedoStatusIq& undoRedoStatusIq);
    void openBoardIqReceived(const xmpp::iq::OpenBoardIq& openBoardIq);
    void closeBoardIqReceived(const xmpp::iq::CloseBoardIq& closeBoardIq);
    void boardOpenedIqReceived(const xmpp::iq::BoardOpenedIq& boardOpenedIq);
    void boardClosedIqReceived(const xmpp::iq::BoardClosedIq& boardClosedIq);
    void boardsOrderUpdatedIqReceived(const xmpp::iq::BoardsOrderIq& boardsOrderIq);
    void boardCreatedIqReceived(const xmpp::iq::BoardCreatedIq& boardCreatedIq);
    void boardDeletedIqReceived(const xmpp::iq::BoardDeletedIq& boardDeletedIq);
    void boardNameChangedIqReceived(const xmpp::iq::BoardNameChangedIq& boardNameChangedIq);
    void boardThumbnailGeneratedIqReceived(const xmpp::iq::BoardThumbnailGeneratedIq& boardThumbnailGeneratedIq);

    void getHubIdNotExist();
    void openWorkspaceError(int code);
    void joinWorkspaceError(int code);
    void leaveWorkspaceError(int code);
    void openBoardError(int code);
    void closeBoardError(int code);

    // The answer to lookUpHubJid: the hub server knows the hub asked for and answered about it.
    void hubJidLookedUp(const QString& hubId, const xmpp::iq::GetHubJidIq& answer);
    void hubJidLookUpFailed(const QString& hubId);
    // A hub-to-hub stanza came back as an error: its addressee never got it.
    void deliveryFailed(const QString& addressee, const QString& stanzaId, int code);

public slots:
    void onConnected();
    void onDisconnected();
    void onError(QXmppClient::Error error);
    void onLoggerChanged(QXmppLogger* logger);
    void onMessageReceived(const QXmppMessage& message);
    void onPresenceReceived(const QXmppPresence& presence);
    void onIqReceived(const QXmppIq& iq);
    void onSSLErrors(const QList<QSslError>& errors);
    void onStateChanged(QXmppClient::State state);
    void onLogMessage(QXmppLogger::MessageType type, const QString& msg);

    void onJoinToHubIqReceived(const xmpp::iq::JoinToHubIq& stanza) { _relaySignal(stanza, &XMPPClient::joinToHubIqReceived); }
    void onCancelJoinIqReceived(const xmpp::iq::CancelJoinIq& stanza) { _relaySignal(stanza, &XMPPClient::cancelJoinIqReceived); }
    void onJoinAcceptedIqReceived(const xmpp::iq::JoinAcceptedIq& stanza) { _relaySignal(stanza, &XMPPClient::joinAcceptedIqReceived); }
    void onJoinRefusedIqReceived(const xmpp::iq::JoinRefusedIq& stanza) { _relaySignal(stanza, &XMPPClient::joinRefusedIqReceived); }
    void onInviteToHubIqReceived(const xmpp::iq::InviteToHubIq& stanza) { _relaySignal(stanza, &XMPPClient::inviteToHubIqReceived); }
    void onCancelInviteIqReceived(const xmpp::iq::CancelInviteIq& stanza) { _relaySignal(stanza, &XMPPClient::cancelInviteIqReceived); }
    void onInviteAcceptedIqReceived(const xmpp::iq::InviteAcceptedIq& stanza) { _relaySignal(stanza, &XMPPClient::inviteAcceptedIqReceived); }
    void onInviteRefusedIqReceived(const xmpp::iq::InviteRefusedIq& stanza) { _relaySignal(stanza, &XMPPClient::inviteRefusedIqReceived); }
    void onCallToHubIqReceived(const xmpp::iq::CallToHubIq& stanza) { _relaySignal(stanza, &XMPPClient::callToHubIqReceived); }
    void onCallAcceptedIqReceived(const xmpp::iq::CallAcceptedIq& stanza) { _relaySignal(stanza, &XMPPClient::callAcceptedIqReceived); }
    void onCallRefusedIqReceived(const xmpp::iq::CallRefusedIq& stanza) { _relaySignal(stanza, &XMPPClient::callRefusedIqReceived); }
    void onCloseCallIqReceived(const xmpp::iq::CloseCallIq& stanza) { _relaySignal(stanza, &XMPPClient::closeCallIqReceived); }
    void onEnableCameraIqReceived(const xmpp::iq::EnableCameraIq& stanza) { _relaySignal(stanza, &XMPPClient::enableCameraIqReceived); }
    void onWebrtcNegotiationIqReceived(const xmpp::iq::WebrtcNegotiationIq& stanza) { _relaySignal(stanza, &XMPPClient::webrtcNegotiationIqReceived); }
    void onInviteToFileIqReceived(const xmpp::iq::InviteToFileIq& stanza) { _relaySignal(stanza, &XMPPClient::inviteToFileIqReceived); }
    void onCancelInviteToFileIqReceived(const xmpp::iq::CancelInviteToFileIq& stanza) { _relaySignal(stanza, &XMPPClient::cancelInviteToFileIqReceived); }
    void onAcceptInviteToFileIqReceived(const xmpp::iq::AcceptInviteToFileIq& stanza) { _relaySignal(stanza, &XMPPClient::acceptInviteToFileIqReceived); }
    void onRejectInviteToFileIqReceived(const xmpp::iq::RejectInviteToFileIq& stanza) { _relaySignal(stanza, &XMPPClient::rejectInviteToFileIqReceived); }
    void onStopFilePresentationIqReceived(const xmpp::iq::StopFilePresentationIq& stanza) { _relaySignal(stanza, &XMPPClient::stopFilePresentationIqReceived); }
    void onLeaveFilePresentationIqReceived(const xmpp::iq::LeaveFilePresentationIq& stanza) { _relaySignal(stanza, &XMPPClient::leaveFilePresentationIqReceived); }
    void onOpeningFileIqReceived(const xmpp::iq::OpeningFileIq& stanza) { _relaySignal(stanza, &XMPPClient::openingFileIqReceived); }
    void onClosingFileIqReceived(const xmpp::iq::ClosingFileIq& stanza) { _relaySignal(stanza, &XMPPClient::closingFileIqReceived); }
    void onGetHubJidIqReceived(const xmpp::iq::GetHubJidIq& getHubJidIq);
    void onOpenWorkspaceIqReceived(const xmpp::iq::OpenWorkspaceIq& stanza) { _relayAnswer(stanza, OpenWorkspace, &XMPPClient::openWorkspaceIqReceived); }
    void onJoinWorkspaceIqReceived(const xmpp::iq::JoinWorkspaceIq& stanza) { _relayAnswer(stanza, JoinWorkspace, &XMPPClient::joinWorkspaceIqReceived); }
    void onLeaveWorkspaceIqReceived(const xmpp::iq::LeaveWorkspaceIq& stanza) { _relayAnswer(stanza, LeaveWorkspace, &XMPPClient::leaveWorkspaceIqReceived); }
    void onWorkspaceJoinedIqReceived(const xmpp::iq::WorkspaceJoinedIq& stanza) { emit workspaceJoinedIqReceived(stanza); }
    void onWorkspaceLeftIqReceived(const xmpp::iq::WorkspaceLeftIq& stanza) { emit workspaceLeftIqReceived(stanza); }
    void onWorkspaceDeletedIqReceived(const xmpp::iq::WorkspaceDeletedIq& stanza) { emit workspaceDeletedIqReceived(stanza); }
    void onWorkspaceNameChangedIqReceived(const xmpp::iq::WorkspaceNameChangedIq& stanza) { emit workspaceNameChangedIqReceived(stanza); }
    void onWorkspaceSavedIqReceived(const xmpp::iq::WorkspaceSavedIq& stanza) { emit workspaceSavedIqReceived(stanza); }
    void onItemCreatedIqReceived(const xmpp::iq::ItemCreatedIq& stanza) { emit itemCreatedIqReceived(stanza); }
    void onItemUpdatedIqReceived(const xmpp::iq::ItemUpdatedIq& stanza) { emit itemUpdatedIqReceived(stanza); }
    void onItemDeletedIqReceived(const xmpp::iq::ItemDeletedIq& stanza) { emit itemDeletedIqReceived(stanza); }
    void onFileCreatedIqReceived(const xmpp::iq::FileCreatedIq& stanza) { emit fileCreatedIqReceived(stanza); }
    void onFileDeletedIqReceived(const xmpp::iq::FileDeletedIq& stanza) { emit fileDeletedIqReceived(stanza); }
    void onFileReplacedIqReceived(const xmpp::iq::FileReplacedIq& stanza) { emit fileReplacedIqReceived(stanza); }
    void onOpenFileIqResponseReceived(const xmpp::iq::OpenFileIq& stanza) { _relayAnswer(stanza, OpenFile, &XMPPClient::openFileIqResponseReceived); }
    void onCloseFileIqResponseReceived(const xmpp::iq::CloseFileIq& stanza) { _relayAnswer(stanza, CloseFile, &XMPPClient::closeFileIqResponseReceived); }
    void onFileOpenedIqReceived(const xmpp::iq::FileOpenedIq& stanza) { emit fileOpenedIqReceived(stanza); }
    void onFileClosedIqReceived(const xmpp::iq::FileClosedIq& stanza) { emit fileClosedIqReceived(stanza); }
    void onFilePreviewUpdatedIqReceived(const xmpp::iq::FilePreviewUpdatedIq& stanza) { emit filePreviewUpdatedIqReceived(stanza); }
    void onFilePreviewFailedIqReceived(const xmpp::iq::FilePreviewFailedIq& stanza) { emit filePreviewFailedIqReceived(stanza); }
    void onUndoRedoStatusIqReceived(const xmpp::iq::UndoRedoStatusIq& stanza) { emit undoRedoStatusIqReceived(stanza); }
    void onOpenBoardIqReceived(const xmpp::iq::OpenBoardIq& stanza) { _relayAnswer(stanza, OpenBoard, &XMPPClient::openBoardIqReceived); }
    void onCloseBoardIqReceived(const xmpp::iq::CloseBoardIq& stanza) { _relayAnswer(stanza, CloseBoard, &XMPPClient::closeBoardIqReceived); }
    void onBoardOpenedIqReceived(const xmpp::iq::BoardOpenedIq& stanza) { emit boardOpenedIqReceived(stanza); }
    void onBoardClosedIqReceived(const xmpp::iq::BoardClosedIq& stanza) { emit boardClosedIqReceived(stanza); }
    void onBoardsOrderUpdatedIqReceived(const xmpp::iq::BoardsOrderIq& stanza) { emit boardsOrderUpdatedIqReceived(stanza); }
    void onBoardCreatedIqReceived(const xmpp::iq::BoardCreatedIq& stanza) { emit boardCreatedIqReceived(stanza); }
    void onBoardDeletedIqReceived(const xmpp::iq::BoardDeletedIq& stanza) { emit boardDeletedIqReceived(stanza); }
    void onBoardNameChangedIqReceived(const xmpp::iq::BoardNameChangedIq& stanza) { emit boardNameChangedIqReceived(stanza); }
    void onBoardThumbnailGeneratedIqReceived(const xmpp::iq::BoardThumbnailGeneratedIq& stanza) { emit boardThumbnailGeneratedIqReceived(stanza); }

private:
    struct PendingRequest
    {
        RequestKind kind;
        QString subject; // the hub id of a hub-JID request
    };
    struct SentSignal
    {
        QString addressee;
        qint64 sentAt; // ms since the epoch
    };

    void createManagers();
    void addExtensions();
    void makeConnections();

    template <typename Manager, typename Iq>
    void _addManager(void (Manager::*received)(const Iq&), void (XMPPClient::*relay)(const Iq&));
    bool _isHubServer(const QString& from) const;
    LoginState _state() const;
    // Sets the state and returns the one it replaces.
    LoginState _setState(LoginState state);
    bool _sendRequest(iq::HubIq& request, RequestKind kind, const QString& subject = QString());
    void _onRequestTimeout(const QString& id);
    // Takes a pending request out of the table when the answer fits it; false when it does not.
    bool _takeAnswer(const QXmppIq& answer, RequestKind kind, PendingRequest* request = nullptr);
    void _emitRequestError(const PendingRequest& request, int code);
    void _failPendingRequests();
    void _onLoginTimeout();
    void _onProxyAuthenticationRequired(const QNetworkProxy& proxy, QAuthenticator* authenticator);
    void _startKeepAlive();
    void _stopKeepAlive();
    void _sendKeepAlivePing();
    void _onServerHeard();
    void _onKeepAliveTimeout();
    void _reportKeepAliveLoss();
    // Drops a hub-to-hub relay of type result or error; reports an error as a failed delivery.
    bool _passesSignalingRelay(const QXmppIq& iq);

    // The relays of the managers' signals. A hub-to-hub stanza goes on as a get or set only.
    template <typename Iq>
    void _relaySignal(const Iq& stanza, void (XMPPClient::*relay)(const Iq&))
    {
        if (_passesSignalingRelay(stanza))
            emit (this->*relay)(stanza);
    }
    // A hub-server answer goes on only when it answers a pending request of its kind; an error
    // answer is the request's error even when it repeats the request's element.
    template <typename Iq>
    void _relayAnswer(const Iq& answer, RequestKind kind, void (XMPPClient::*relay)(const Iq&))
    {
        PendingRequest request;
        if (!_takeAnswer(answer, kind, &request))
            return;
        if (answer.type() == QXmppIq::Error)
            _emitRequestError(request, _errorCode(answer.error()));
        else
            emit (this->*relay)(answer);
    }
    // Forgets a hub-to-hub stanza its addressee answered; an error answer is a failed delivery.
    void _settleSentSignal(const QXmppIq& iq);
    static int _errorCode(const QXmppStanza::Error& error);

    QHash<QString, PendingRequest> m_pendingRequests;
    QXmppClient* m_client = nullptr;
    LoginState m_loginState = Disconnected;
    mutable QMutex m_stateMutex;
    QString m_hubComponentAddress;
    QList<QXmppClientExtension*> m_managers;
    QTimer m_loginTimer;
    int m_loginTimeoutMs = kLoginTimeoutMs;
    int m_requestTimeoutMs = kRequestTimeoutMs;
    quint64 m_loginAttempt = 0; // the latest login's number: an earlier one never connects
    QList<QSslCertificate> m_caCertificates;
    int m_keepAliveInterval; // seconds
    int m_keepAliveTimeout;  // seconds
    // Every interval a ping; the answer timer runs from a ping until the server is next heard.
    QTimer m_keepAliveTimer;
    QTimer m_keepAliveAnswerTimer;
    // A lost connection is reported once the library has closed it, or after a short wait.
    QTimer m_lossReportTimer;
    std::function<LoginProxySettings()> m_proxySettingsSource;
    // The proxy settings of the running login, and whether a proxy's challenge was answered.
    LoginProxySettings m_loginProxySettings;
    bool m_proxyChallengeAnswered = false;
    ManualClock* m_clock = nullptr;
    // Hub-to-hub stanzas sent and not yet acknowledged, by id, to tell a bounce from noise.
    QHash<QString, SentSignal> m_sentSignals;
};

} // namespace xmpp
