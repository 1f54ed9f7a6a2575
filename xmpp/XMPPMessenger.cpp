#include "xmpp/XMPPMessenger.h"

#include <QDateTime>
#include <QtDebug>

using namespace xmpp;

namespace {

// Messages of one hub that wait for the hub server's answer about it, at most.
constexpr int kMaxParkedPerHub = 64;

const QString kConnected = QStringLiteral("connected");
const QString kNotConnected = QStringLiteral("not-connected");

} // namespace

XMPPMessenger::XMPPMessenger(QObject* parent)
    : QObject(parent)
    , m_client(new XMPPClient(nullptr))
{
}

XMPPMessenger::~XMPPMessenger()
{
    QObject::disconnect(m_client, nullptr, nullptr, nullptr);
    delete m_client;
}

bool XMPPMessenger::login(QString xmppServer, int xmppPort, QString xmppNode, QString xmppDomain, QString xmppResource,
                          QString xmppPassword)
{
    if (m_client->isConnected()) {
        emit connected();
        return true;
    }
    if (!m_connectionsMade)
        _connectClient();
    m_connectionsMade = true;
    return m_client->login(xmppServer, xmppPort, xmppNode, xmppDomain, xmppResource, xmppPassword);
}

bool XMPPMessenger::logout()
{
    QObject::disconnect(m_client, nullptr, nullptr, nullptr);
    m_connectionsMade = false;
    // Their checks can no longer be answered here.
    m_parkedSignals.clear();
    return m_client->logout();
}

bool XMPPMessenger::isConnected()
{
    return m_client->isConnected();
}

bool XMPPMessenger::getHubJid(QString hubId)
{
    if (hubId.isEmpty()) {
        qWarning() << Q_FUNC_INFO << "No hub id specified";
        return false;
    }
    return m_client->getHubJid(hubId);
}

void XMPPMessenger::setHubId(const QString& hubId)
{
    m_hubId = hubId;
}

void XMPPMessenger::setHubName(const QString& hubName)
{
    m_hubName = hubName;
}

void XMPPMessenger::setKeepAliveInterval(int seconds)
{
    m_client->setKeepAliveInterval(seconds);
}

void XMPPMessenger::setKeepAliveTimeout(int seconds)
{
    m_client->setKeepAliveTimeout(seconds);
}

void XMPPMessenger::setCaCertificates(const QList<QSslCertificate>& certificates)
{
    m_client->setCaCertificates(certificates);
}

void XMPPMessenger::setProxySettingsSource(std::function<LoginProxySettings()> source)
{
    m_client->setProxySettingsSource(std::move(source));
}

void XMPPMessenger::_connectClient()
{
    connect(m_client, &xmpp::XMPPClient::joinToHubIqReceived, this, &XMPPMessenger::onJoinToHubIqReceived);
    connect(m_client, &xmpp::XMPPClient::cancelJoinIqReceived, this, &XMPPMessenger::onCancelJoinIqReceived);
    connect(m_client, &xmpp::XMPPClient::joinAcceptedIqReceived, this, &XMPPMessenger::onJoinAcceptedIqReceived);
    connect(m_client, &xmpp::XMPPClient::joinRefusedIqReceived, this, &XMPPMessenger::onJoinRefusedIqReceived);
    connect(m_client, &xmpp::XMPPClient::inviteToHubIqReceived, this, &XMPPMessenger::onInviteToHubIqReceived);
    connect(m_client, &xmpp::XMPPClient::cancelInviteIqReceived, this, &XMPPMessenger::onCancelInviteIqReceived);
    connect(m_client, &xmpp::XMPPClient::inviteAcceptedIqReceived, this, &XMPPMessenger::onInviteAcceptedIqReceived);
    connect(m_client, &xmpp::XMPPClient::inviteRefusedIqReceived, this, &XMPPMessenger::onInviteRefusedIqReceived);
    connect(m_client, &xmpp::XMPPClient::callToHubIqReceived, this, &XMPPMessenger::onCallToHubIqReceived);
    connect(m_client, &xmpp::XMPPClient::callAcceptedIqReceived, this, &XMPPMessenger::onCallAcceptedIqReceived);
    connect(m_client, &xmpp::XMPPClient::callRefusedIqReceived, this, &XMPPMessenger::onCallRefusedIqReceived);
    connect(m_client, &xmpp::XMPPClient::closeCallIqReceived, this, &XMPPMessenger::onCloseCallIqReceived);
    connect(m_client, &xmpp::XMPPClient::enableCameraIqReceived, this, &XMPPMessenger::onEnableCameraIqReceived);
    connect(m_client, &xmpp::XMPPClient::webrtcNegotiationIqReceived, this, &XMPPMessenger::onWebrtcNegotiationIqReceived);
    connect(m_client, &xmpp::XMPPClient::inviteToFileIqReceived, this, &XMPPMessenger::onInviteToFileIqReceived);
    connect(m_client, &xmpp::XMPPClient::cancelInviteToFileIqReceived, this, &XMPPMessenger::onCancelInviteToFileIqReceived);
    connect(m_client, &xmpp::XMPPClient::acceptInviteToFileIqReceived, this, &XMPPMessenger::onAcceptInviteToFileIqReceived);
    connect(m_client, &xmpp::XMPPClient::rejectInviteToFileIqReceived, this, &XMPPMessenger::onRejectInviteToFileIqReceived);
    connect(m_client, &xmpp::XMPPClient::stopFilePresentationIqReceived, this, &XMPPMessenger::onStopFilePresentationIqReceived);
    connect(m_client, &xmpp::XMPPClient::leaveFilePresentationIqReceived, this, &XMPPMessenger::onLeaveFilePresentationIqReceived);
    connect(m_client, &xmpp::XMPPClient::openingFileIqReceived, this, &XMPPMessenger::onOpeningFileIqReceived);
    connect(m_client, &xmpp::XMPPClient::closingFileIqReceived, this, &XMPPMessenger::onClosingFileIqReceived);
    connect(m_client, &xmpp::XMPPClient::getHubJidIqReceived, this, &XMPPMessenger::onGetHubJidIqReceived);
    connect(m_client, &xmpp::XMPPClient::getHubIdNotExist, this, &XMPPMessenger::onGetHubIdNotExist);
    connect(m_client, &xmpp::XMPPClient::openWorkspaceIqReceived, this, &XMPPMessenger::onOpenWorkspaceIqReceived);
    connect(m_client, &xmpp::XMPPClient::openWorkspaceError, this, &XMPPMessenger::onOpenWorkspaceError);
    connect(m_client, &xmpp::XMPPClient::joinWorkspaceIqReceived, this, &XMPPMessenger::onJoinWorkspaceIqReceived);
    connect(m_client, &xmpp::XMPPClient::joinWorkspaceError, this, &XMPPMessenger::onJoinWorkspaceError);
    connect(m_client, &xmpp::XMPPClient::leaveWorkspaceIqReceived, this, &XMPPMessenger::onLeaveWorkspaceIqReceived);
    connect(m_client, &xmpp::XMPPClient::leaveWorkspaceError, this, &XMPPMessenger::onLeaveWorkspaceError);
    connect(m_client, &xmpp::XMPPClient::workspaceJoinedIqReceived, this, &XMPPMessenger::onWorkspaceJoinedIqReceived);
    connect(m_client, &xmpp::XMPPClient::workspaceLeftIqReceived, this, &XMPPMessenger::onWorkspaceLeftIqReceived);
    connect(m_client, &xmpp::XMPPClient::workspaceDeletedIqReceived, this, &XMPPMessenger::onWorkspaceDeletedIqReceived);
    connect(m_client, &xmpp::XMPPClient::workspaceNameChangedIqReceived, this, &XMPPMessenger::onWorkspaceNameChangedIqReceived);
    connect(m_client, &xmpp::XMPPClient::workspaceSavedIqReceived, this, &XMPPMessenger::onWorkspaceSavedIqReceived);
    connect(m_client, &xmpp::XMPPClient::itemCreatedIqReceived, this, &XMPPMessenger::onItemCreatedIqReceived);
    connect(m_client, &xmpp::XMPPClient::itemUpdatedIqReceived, this, &XMPPMessenger::onItemUpdatedIqReceived);
    connect(m_client, &xmpp::XMPPClient::itemDeletedIqReceived, this, &XMPPMessenger::onItemDeletedIqReceived);
    connect(m_client, &xmpp::XMPPClient::undoRedoStatusIqReceived, this, &XMPPMessenger::onUndoRedoStatusIqReceived);
    connect(m_client, &xmpp::XMPPClient::fileCreatedIqReceived, this, &XMPPMessenger::onFileCreatedIqReceived);
    connect(m_client, &xmpp::XMPPClient::fileDeletedIqReceived, this, &XMPPMessenger::onFileDeletedIqReceived);
    connect(m_client, &xmpp::XMPPClient::fileReplacedIqReceived, this, &XMPPMessenger::onFileReplacedIqReceived);
    connect(m_client, &xmpp::XMPPClient::openFileIqResponseReceived, this, &XMPPMessenger::onOpenFileIqResponseReceived);
    connect(m_client, &xmpp::XMPPClient::openFileError, this, &XMPPMessenger::onOpenFileError);
    connect(m_client, &xmpp::XMPPClient::closeFileIqResponseReceived, this, &XMPPMessenger::onCloseFileIqResponseReceived);
    connect(m_client, &xmpp::XMPPClient::closeFileError, this, &XMPPMessenger::onCloseFileError);
    connect(m_client, &xmpp::XMPPClient::fileOpenedIqReceived, this, &XMPPMessenger::onFileOpenedIqReceived);
    connect(m_client, &xmpp::XMPPClient::fileClosedIqReceived, this, &XMPPMessenger::onFileClosedIqReceived);
    connect(m_client, &xmpp::XMPPClient::filePreviewUpdatedIqReceived, this, &XMPPMessenger::onFilePreviewUpdatedIqReceived);
    connect(m_client, &xmpp::XMPPClient::filePreviewFailedIqReceived, this, &XMPPMessenger::onFilePreviewFailedIqReceived);
    connect(m_client, &xmpp::XMPPClient::openBoardIqReceived, this, &XMPPMessenger::onOpenBoardIqReceived);
    connect(m_client, &xmpp::XMPPClient::openBoardError, this, &XMPPMessenger::onOpenBoardError);
    connect(m_client, &xmpp::XMPPClient::closeBoardIqReceived, this, &XMPPMessenger::onCloseBoardIqReceived);
    connect(m_client, &xmpp::XMPPClient::closeBoardError, this, &XMPPMessenger::onCloseBoardError);
    connect(m_client, &xmpp::XMPPClient::boardOpenedIqReceived, this, &XMPPMessenger::onBoardOpenedIqReceived);
    connect(m_client, &xmpp::XMPPClient::boardClosedIqReceived, this, &XMPPMessenger::onBoardClosedIqReceived);
    connect(m_client, &xmpp::XMPPClient::boardsOrderUpdatedIqReceived, this, &XMPPMessenger::onBoardsOrderUpdatedIqReceived);
    connect(m_client, &xmpp::XMPPClient::boardCreatedIqReceived, this, &XMPPMessenger::onBoardCreatedIqReceived);
    connect(m_client, &xmpp::XMPPClient::boardDeletedIqReceived, this, &XMPPMessenger::onBoardDeletedIqReceived);
    connect(m_client, &xmpp::XMPPClient::boardNameChangedIqReceived, this, &XMPPMessenger::onBoardNameChangedIqReceived);
    connect(m_client, &xmpp::XMPPClient::boardThumbnailGeneratedIqReceived, this, &XMPPMessenger::onBoardThumbnailGeneratedIqReceived);

    // The connection state, relayed directly.
    connect(m_client, &XMPPClient::connected, m_client, [this] { emit connected(); }, Qt::DirectConnection);
    connect(m_client, &XMPPClient::loginFail, m_client, [this] { emit loginFail(); }, Qt::DirectConnection);
    connect(m_client, &XMPPClient::disconnected, m_client, [this] { emit disconnected(); }, Qt::DirectConnection);
    connect(m_client, &XMPPClient::error, m_client, [this] { emit xmppError(UnkownError); }, Qt::DirectConnection);
    connect(m_client, &XMPPClient::sslError, m_client, [this] { emit xmppError(SslError); }, Qt::DirectConnection);

    // The messenger's own checks of where a hub writes from, and failed deliveries.
    connect(m_client, &XMPPClient::hubJidLookedUp, m_client,
            [this](const QString& hubId, const iq::GetHubJidIq& answer) { _onHubJidLookedUp(hubId, answer); });
    connect(m_client, &XMPPClient::hubJidLookUpFailed, m_client, [this](const QString& hubId) { _releaseParked(hubId); });
    connect(m_client, &XMPPClient::deliveryFailed, m_client, [this](const QString& addressee, const QString&, int code) {
        qWarning() << Q_FUNC_INFO << "A message to hub" << m_hubJids.key(addressee) << "at" << addressee
                   << "was not delivered, error" << code;
    });
}

// ---------------------------------------------------------------- hub-to-hub: sending

bool XMPPMessenger::_addressOf(const char* signature, const QString& hubId, QString* address, bool quoteId) const
{
    const auto it = m_hubJids.constFind(hubId);
    if (it != m_hubJids.constEnd()) {
        *address = it.value();
        return true;
    }
    if (quoteId)
        qWarning() << signature << "Cannot localize '" << hubId << "'";
    else
        qWarning() << signature << "Cannot localize " << hubId;
    return false;
}

bool XMPPMessenger::_sendTo(iq::HubSignalingIq& stanza, const QString& hubId, const QString& address)
{
    stanza.setFrom(m_client->jid());
    stanza.setTo(address);
    stanza.setFromHubId(m_hubId);
    stanza.setToHubId(hubId);
    return m_client->sendPacket(stanza);
}

#define TESSARY_REQUIRE_HUB_ID(hubId)                                                                                 \
    if ((hubId).isEmpty()) {                                                                                           \
        qWarning() << Q_FUNC_INFO << "No hub id specified";                                                            \
        return false;                                                                                                  \
    }

bool XMPPMessenger::joinToHub(QString hubId)
{
    TESSARY_REQUIRE_HUB_ID(hubId)
    QString address;
    if (!_addressOf(Q_FUNC_INFO, hubId, &address))
        return false;
    iq::JoinToHubIq stanza;
    stanza.setHubName(m_hubName);
    return _sendTo(stanza, hubId, address);
}

bool XMPPMessenger::cancelJoin(QString hubId)
{
    TESSARY_REQUIRE_HUB_ID(hubId)
    QString address;
    if (!_addressOf(Q_FUNC_INFO, hubId, &address))
        return false;
    iq::CancelJoinIq stanza;
    stanza.setHubName(m_hubName);
    return _sendTo(stanza, hubId, address);
}

bool XMPPMessenger::joinAccepted(QString hubId, QString workspaceId)
{
    TESSARY_REQUIRE_HUB_ID(hubId)
    QString address;
    if (!_addressOf(Q_FUNC_INFO, hubId, &address))
        return false;
    iq::JoinAcceptedIq stanza;
    stanza.setWorkspaceId(workspaceId);
    stanza.setHubName(m_hubName);
    return _sendTo(stanza, hubId, address);
}

bool XMPPMessenger::joinRefused(QString hubId, XMPPMessenger::JoinRefuseCode code)
{
    TESSARY_REQUIRE_HUB_ID(hubId)
    QString address;
    if (!_addressOf(Q_FUNC_INFO, hubId, &address))
        return false;
    iq::JoinRefusedIq stanza;
    stanza.setHubName(m_hubName);
    stanza.setCode(code);
    return _sendTo(stanza, hubId, address);
}

bool XMPPMessenger::inviteToHub(QString hubId, QString workspaceId)
{
    TESSARY_REQUIRE_HUB_ID(hubId)
    QString address;
    if (!_addressOf(Q_FUNC_INFO, hubId, &address))
        return false;
    iq::InviteToHubIq stanza;
    stanza.setHubName(m_hubName);
    stanza.setWorkspaceId(workspaceId);
    return _sendTo(stanza, hubId, address);
}

bool XMPPMessenger::cancelInvite(QString hubId)
{
    TESSARY_REQUIRE_HUB_ID(hubId)
    QString address;
    if (!_addressOf(Q_FUNC_INFO, hubId, &address))
        return false;
    iq::CancelInviteIq stanza;
    stanza.setHubName(m_hubName);
    return _sendTo(stanza, hubId, address);
}

bool XMPPMessenger::inviteAccepted(QString hubId)
{
    TESSARY_REQUIRE_HUB_ID(hubId)
    QString address;
    if (!_addressOf(Q_FUNC_INFO, hubId, &address))
        return false;
    iq::InviteAcceptedIq stanza;
    stanza.setHubName(m_hubName);
    return _sendTo(stanza, hubId, address);
}

bool XMPPMessenger::inviteRefused(QString hubId, XMPPMessenger::InviteRefuseCode code)
{
    TESSARY_REQUIRE_HUB_ID(hubId)
    QString address;
    if (!_addressOf(Q_FUNC_INFO, hubId, &address))
        return false;
    iq::InviteRefusedIq stanza;
    stanza.setHubName(m_hubName);
    stanza.setCode(code);
    return _sendTo(stanza, hubId, address);
}

bool XMPPMessenger::callToHub(QString hubId)
{
    TESSARY_REQUIRE_HUB_ID(hubId)
    QString address;
    if (!_addressOf(Q_FUNC_INFO, hubId, &address))
        return false;
    iq::CallToHubIq stanza;
    stanza.setHubName(m_hubName);
    return _sendTo(stanza, hubId, address);
}

bool XMPPMessenger::callAccepted(QString hubId)
{
    TESSARY_REQUIRE_HUB_ID(hubId)
    QString address;
    if (!_addressOf(Q_FUNC_INFO, hubId, &address))
        return false;
    iq::CallAcceptedIq stanza;
    stanza.setHubName(m_hubName);
    return _sendTo(stanza, hubId, address);
}

bool XMPPMessenger::callRefused(QString hubId, XMPPMessenger::CallRefuseCode code)
{
    TESSARY_REQUIRE_HUB_ID(hubId)
    QString address;
    if (!_addressOf(Q_FUNC_INFO, hubId, &address))
        return false;
    qInfo() << Q_FUNC_INFO << hubId << address;
    iq::CallRefusedIq stanza;
    stanza.setHubName(m_hubName);
    stanza.setCode(code);
    return _sendTo(stanza, hubId, address);
}

bool XMPPMessenger::closeCall(QString hubId)
{
    qWarning() << Q_FUNC_INFO;
    TESSARY_REQUIRE_HUB_ID(hubId)
    QString address;
    if (!_addressOf(Q_FUNC_INFO, hubId, &address))
        return false;
    iq::CloseCallIq stanza;
    stanza.setHubName(m_hubName);
    qWarning() << Q_FUNC_INFO << "work";
    return _sendTo(stanza, hubId, address);
}

bool XMPPMessenger::enableCamera(QString hubId, bool enable)
{
    TESSARY_REQUIRE_HUB_ID(hubId)
    QString address;
    if (!_addressOf(Q_FUNC_INFO, hubId, &address))
        return false;
    iq::EnableCameraIq stanza;
    stanza.setEnable(enable);
    return _sendTo(stanza, hubId, address);
}

bool XMPPMessenger::webrtcNegotiation(QString hubId, QString signalingType, int peerId, QString sdpMid, int sdpMLineIndex,
                                      QString body)
{
    TESSARY_REQUIRE_HUB_ID(hubId)
    QString address;
    if (!_addressOf(Q_FUNC_INFO, hubId, &address, true))
        return false;
    iq::WebrtcNegotiationIq stanza;
    stanza.setSignalingType(signalingType);
    stanza.setPeerId(peerId);
    stanza.setSdpMid(sdpMid);
    stanza.setSdpMLineIndex(sdpMLineIndex);
    stanza.setBody(body);
    return _sendTo(stanza, hubId, address);
}

bool XMPPMessenger::_sendFileMessage(const char* signature, iq::FilePresentationIq& stanza, const QString& hubId,
                                     const QString& workspaceId, const QString& fileId, const QString& fileName)
{
    const char* missing = hubId.isEmpty()        ? "No hub id specified"
                        : workspaceId.isEmpty()  ? "No workspace id specified"
                        : fileId.isEmpty()       ? "No file id specified"
                        : fileName.isEmpty()     ? "No file name specified"
                                                 : nullptr;
    if (missing) {
        qWarning() << signature << missing;
        return false;
    }
    QString address;
    if (!_addressOf(signature, hubId, &address))
        return false;
    stanza.setHubName(m_hubName);
    stanza.setWorkspaceId(workspaceId);
    stanza.setFileUuid(fileId);
    stanza.setFileName(fileName);
    return _sendTo(stanza, hubId, address);
}

bool XMPPMessenger::_sendFileWindowMessage(const char* signature, iq::FileWindowIq& stanza, const QString& hubId,
                                           const QString& workspaceId, const QString& fileId)
{
    const char* missing = hubId.isEmpty()       ? "No hub id specified"
                        : workspaceId.isEmpty() ? "No workspace id specified"
                        : fileId.isEmpty()      ? "No file id specified"
                                                : nullptr;
    if (missing) {
        qWarning() << signature << missing;
        return false;
    }
    QString address;
    if (!_addressOf(signature, hubId, &address))
        return false;
    stanza.setWorkspaceId(workspaceId);
    stanza.setFileUuid(fileId);
    return _sendTo(stanza, hubId, address);
}

bool XMPPMessenger::inviteToFile(QString hubId, QString workspaceId, QString fileId, QString fileName)
{
    iq::InviteToFileIq stanza;
    return _sendFileMessage(Q_FUNC_INFO, stanza, hubId, workspaceId, fileId, fileName);
}

bool XMPPMessenger::cancelInviteToFile(QString hubId, QString workspaceId, QString fileId, QString fileName)
{
    iq::CancelInviteToFileIq stanza;
    return _sendFileMessage(Q_FUNC_INFO, stanza, hubId, workspaceId, fileId, fileName);
}

bool XMPPMessenger::acceptInviteToFile(QString hubId, QString workspaceId, QString fileId, QString fileName)
{
    iq::AcceptInviteToFileIq stanza;
    return _sendFileMessage(Q_FUNC_INFO, stanza, hubId, workspaceId, fileId, fileName);
}

bool XMPPMessenger::rejectInviteToFile(QString hubId, QString workspaceId, QString fileId, QString fileName)
{
    iq::RejectInviteToFileIq stanza;
    return _sendFileMessage(Q_FUNC_INFO, stanza, hubId, workspaceId, fileId, fileName);
}

bool XMPPMessenger::stopFilePresentation(QString hubId, QString workspaceId, QString fileId, QString fileName)
{
    iq::StopFilePresentationIq stanza;
    return _sendFileMessage(Q_FUNC_INFO, stanza, hubId, workspaceId, fileId, fileName);
}

bool XMPPMessenger::leaveFilePresentation(QString hubId, QString workspaceId, QString fileId, QString fileName)
{
    iq::LeaveFilePresentationIq stanza;
    return _sendFileMessage(Q_FUNC_INFO, stanza, hubId, workspaceId, fileId, fileName);
}

bool XMPPMessenger::openingFile(QString hubId, QString workspaceId, QString fileId)
{
    iq::OpeningFileIq stanza;
    return _sendFileWindowMessage(Q_FUNC_INFO, stanza, hubId, workspaceId, fileId);
}

bool XMPPMessenger::closingFile(QString hubId, QString workspaceId, QString fileId)
{
    iq::ClosingFileIq stanza;
    return _sendFileWindowMessage(Q_FUNC_INFO, stanza, hubId, workspaceId, fileId);
}

// ---------------------------------------------------------------- hub-to-hub: receiving

void XMPPMessenger::_receive(const iq::HubSignalingIq& stanza, bool opensExchange, std::function<void()> deliver)
{
    if (m_hubId.isEmpty() || stanza.toHubId() != m_hubId) {
        qWarning() << Q_FUNC_INFO << "Dropped a hub-to-hub message for hub" << stanza.toHubId() << "from" << stanza.from();
        return;
    }
    const QString hubId = stanza.fromHubId();
    auto parked = m_parkedSignals.find(hubId);
    if (parked != m_parkedSignals.end()) {
        // In order behind the message that waits for the check of its hub.
        if (parked->size() >= kMaxParkedPerHub) {
            qWarning() << Q_FUNC_INFO << "Dropped a message of hub" << hubId << "while its address is checked";
            return;
        }
        parked->append({ stanza.from(), opensExchange, std::move(deliver) });
        return;
    }
    const auto known = m_hubJids.constFind(hubId);
    if (!opensExchange || (known != m_hubJids.constEnd() && known.value() == stanza.from())) {
        deliver();
        return;
    }
    // A hub opens an exchange from an address the hub server has not given for it: ask first.
    if (hubId.isEmpty() || !m_client->lookUpHubJid(hubId)) {
        qWarning() << Q_FUNC_INFO << "Dropped a message of hub" << hubId << "from" << stanza.from()
                   << ": its address cannot be checked";
        return;
    }
    m_parkedSignals[hubId].append({ stanza.from(), opensExchange, std::move(deliver) });
}

void XMPPMessenger::_onHubJidLookedUp(const QString& hubId, const iq::GetHubJidIq& answer)
{
    const iq::HubInfo hub = answer.hubInfo();
    if (answer.status() == kConnected && !answer.hubJid().isEmpty() && hub.present && hub.id == hubId)
        m_hubJids.insert(hubId, answer.hubJid());
    _releaseParked(hubId);
}

void XMPPMessenger::_releaseParked(const QString& hubId)
{
    const QList<ParkedSignal> parked = m_parkedSignals.take(hubId);
    const QString address = m_hubJids.value(hubId);
    for (const ParkedSignal& signal : parked) {
        if (signal.opensExchange && (address.isEmpty() || signal.sender != address)) {
            qWarning() << Q_FUNC_INFO << "Dropped a message of hub" << hubId << "from" << signal.sender
                       << ": the hub server does not place that hub there";
            continue;
        }
        signal.deliver();
    }
}

void XMPPMessenger::onJoinToHubIqReceived(const iq::JoinToHubIq& joinToHubIq)
{
    const iq::JoinToHubIq s = joinToHubIq;
    _receive(s, true, [this, s] { emit joinToHubReceived(s.fromHubId(), s.toHubId(), s.hubName()); });
}

void XMPPMessenger::onCancelJoinIqReceived(const iq::CancelJoinIq& cancelJoinIq)
{
    const iq::CancelJoinIq s = cancelJoinIq;
    _receive(s, false, [this, s] { emit cancelJoinReceived(s.fromHubId(), s.toHubId(), s.hubName()); });
}

void XMPPMessenger::onJoinAcceptedIqReceived(const iq::JoinAcceptedIq& joinAcceptedIq)
{
    const iq::JoinAcceptedIq s = joinAcceptedIq;
    _receive(s, false, [this, s] { emit joinAcceptedReceived(s.fromHubId(), s.toHubId(), s.hubName(), s.workspaceId()); });
}

void XMPPMessenger::onJoinRefusedIqReceived(const iq::JoinRefusedIq& joinRefusedIq)
{
    const iq::JoinRefusedIq s = joinRefusedIq;
    _receive(s, false, [this, s] { emit joinRefusedReceived(s.fromHubId(), s.toHubId(), s.hubName(), s.code()); });
}

void XMPPMessenger::onInviteToHubIqReceived(const iq::InviteToHubIq& inviteToHubIq)
{
    const iq::InviteToHubIq s = inviteToHubIq;
    _receive(s, true, [this, s] { emit inviteToHubReceived(s.fromHubId(), s.toHubId(), s.hubName(), s.workspaceId()); });
}

void XMPPMessenger::onCancelInviteIqReceived(const iq::CancelInviteIq& cancelInviteIq)
{
    const iq::CancelInviteIq s = cancelInviteIq;
    _receive(s, false, [this, s] { emit cancelInviteReceived(s.fromHubId(), s.toHubId(), s.hubName()); });
}

void XMPPMessenger::onInviteAcceptedIqReceived(const iq::InviteAcceptedIq& inviteAcceptedIq)
{
    const iq::InviteAcceptedIq s = inviteAcceptedIq;
    _receive(s, false, [this, s] { emit inviteAcceptedReceived(s.fromHubId(), s.toHubId(), s.hubName()); });
}

void XMPPMessenger::onInviteRefusedIqReceived(const iq::InviteRefusedIq& inviteRefusedIq)
{
    const iq::InviteRefusedIq s = inviteRefusedIq;
    _receive(s, false, [this, s] { emit inviteRefusedReceived(s.fromHubId(), s.toHubId(), s.hubName(), s.code()); });
}

void XMPPMessenger::onCallToHubIqReceived(const iq::CallToHubIq& callToHubIq)
{
    const iq::CallToHubIq s = callToHubIq;
    _receive(s, true, [this, s] { emit callToHubReceived(s.fromHubId(), s.toHubId(), s.hubName()); });
}

void XMPPMessenger::onCallAcceptedIqReceived(const iq::CallAcceptedIq& callAcceptedIq)
{
    const iq::CallAcceptedIq s = callAcceptedIq;
    _receive(s, false, [this, s] { emit callAcceptedReceived(s.fromHubId(), s.toHubId(), s.hubName()); });
}

void XMPPMessenger::onCallRefusedIqReceived(const iq::CallRefusedIq& callRefusedIq)
{
    const iq::CallRefusedIq s = callRefusedIq;
    _receive(s, false, [this, s] { emit callRefusedReceived(s.fromHubId(), s.toHubId(), s.hubName(), s.code()); });
}

void XMPPMessenger::onCloseCallIqReceived(const iq::CloseCallIq& closeCallIq)
{
    const iq::CloseCallIq s = closeCallIq;
    _receive(s, false, [this, s] { emit closeCallReceived(s.fromHubId(), s.toHubId(), s.hubName()); });
}

void XMPPMessenger::onEnableCameraIqReceived(const iq::EnableCameraIq& enableCameraIq)
{
    const iq::EnableCameraIq s = enableCameraIq;
    _receive(s, false, [this, s] { emit enableCameraReceived(s.fromHubId(), s.toHubId(), s.enable()); });
}

void XMPPMessenger::onWebrtcNegotiationIqReceived(const iq::WebrtcNegotiationIq& webrtcNegotiationIq)
{
    const iq::WebrtcNegotiationIq s = webrtcNegotiationIq;
    _receive(s, false, [this, s] {
        emit webrtcNegotiationReceived(s.fromHubId(), s.toHubId(), s.signalingType(), s.peerId(), s.sdpMid(),
                                       s.sdpMLineIndex(), s.body());
    });
}

#define TESSARY_FILE_PRESENTATION_SLOT(Slot, Class, Signal)                                                           \
    void XMPPMessenger::Slot(const iq::Class& stanza)                                                                 \
    {                                                                                                                  \
        const iq::Class s = stanza;                                                                                    \
        _receive(s, false, [this, s] {                                                                                 \
            emit Signal(s.fromHubId(), s.toHubId(), s.hubName(), s.workspaceId(), s.fileUuid(), s.fileName());         \
        });                                                                                                            \
    }

TESSARY_FILE_PRESENTATION_SLOT(onInviteToFileIqReceived, InviteToFileIq, inviteToFileReceived)
TESSARY_FILE_PRESENTATION_SLOT(onCancelInviteToFileIqReceived, CancelInviteToFileIq, cancelInviteToFileReceived)
TESSARY_FILE_PRESENTATION_SLOT(onAcceptInviteToFileIqReceived, AcceptInviteToFileIq, acceptInviteToFileReceived)
TESSARY_FILE_PRESENTATION_SLOT(onRejectInviteToFileIqReceived, RejectInviteToFileIq, rejectInviteToFileReceived)
TESSARY_FILE_PRESENTATION_SLOT(onStopFilePresentationIqReceived, StopFilePresentationIq, stopFilePresentationReceived)
TESSARY_FILE_PRESENTATION_SLOT(onLeaveFilePresentationIqReceived, LeaveFilePresentationIq, leaveFilePresentationReceived)

void XMPPMessenger::onOpeningFileIqReceived(const iq::OpeningFileIq& openingFileIq)
{
    const iq::OpeningFileIq s = openingFileIq;
    _receive(s, false, [this, s] { emit openingFileReceived(s.fromHubId(), s.toHubId(), s.workspaceId(), s.fileUuid()); });
}

void XMPPMessenger::onClosingFileIqReceived(const iq::ClosingFileIq& closingFileIq)
{
    const iq::ClosingFileIq s = closingFileIq;
    _receive(s, false, [this, s] { emit closingFileReceived(s.fromHubId(), s.toHubId(), s.workspaceId(), s.fileUuid()); });
}

// ---------------------------------------------------------------- hub directory

void XMPPMessenger::onGetHubJidIqReceived(const iq::GetHubJidIq& getHubJidIq)
{
    const iq::HubInfo hub = getHubJidIq.hubInfo();
    const QString status = getHubJidIq.status();
    // The client passes on only answers about the hub asked for; only a reachable hub's
    // address is worth keeping.
    if (status == kConnected && !getHubJidIq.hubJid().isEmpty() && hub.present)
        m_hubJids.insert(hub.id, getHubJidIq.hubJid());
    if (status == kConnected) {
        if (hub.present)
            emit getHubIdConnected(hub.id, hub.name);
        else
            emit getHubIdNotExist();
    } else if (status == kNotConnected) {
        if (hub.present)
            emit getHubIdDisconnected(hub.id, hub.name);
        else
            emit getHubIdNotExist();
    } else {
        qWarning() << Q_FUNC_INFO << "status received not known" << status;
    }
}

void XMPPMessenger::onGetHubIdNotExist()
{
    emit getHubIdNotExist();
}

// ---------------------------------------------------------------- hub-server requests

bool XMPPMessenger::openWorkspace(QString workspaceId)
{
    if (workspaceId.isEmpty()) {
        qWarning() << Q_FUNC_INFO << "No workspace id specified";
        return false;
    }
    return m_client->openWorkspace(workspaceId);
}

bool XMPPMessenger::joinWorkspace(QString workspaceId)
{
    if (workspaceId.isEmpty()) {
        qWarning() << Q_FUNC_INFO << "No workspace id specified";
        return false;
    }
    return m_client->joinWorkspace(workspaceId);
}

bool XMPPMessenger::leaveWorkspace(QString workspaceId)
{
    if (workspaceId.isEmpty()) {
        qWarning() << Q_FUNC_INFO << "No workspace id specified";
        return false;
    }
    return m_client->leaveWorkspace(workspaceId);
}

bool XMPPMessenger::openBoard(QString workspaceId, QString boardId)
{
    if (workspaceId.isEmpty() || boardId.isEmpty()) {
        qWarning() << Q_FUNC_INFO << "No workspace or board id specified";
        return false;
    }
    return m_client->openBoard(workspaceId, boardId);
}

bool XMPPMessenger::closeBoard(QString workspaceId, QString boardId)
{
    if (workspaceId.isEmpty() || boardId.isEmpty()) {
        qWarning() << Q_FUNC_INFO << "No workspace or board id specified";
        return false;
    }
    return m_client->closeBoard(workspaceId, boardId);
}

bool XMPPMessenger::openFile(const QString& workspaceId, const QString& fileUid)
{
    if (workspaceId.isEmpty()) {
        qWarning() << Q_FUNC_INFO << "No workspace id specified";
        return false;
    }
    if (fileUid.isEmpty()) {
        qWarning() << Q_FUNC_INFO << "No fileUid id specified";
        return false;
    }
    return m_client->openFile(workspaceId, fileUid);
}

bool XMPPMessenger::closeFile(const QString& workspaceId, const QString& fileUid)
{
    if (workspaceId.isEmpty()) {
        qWarning() << Q_FUNC_INFO << "No workspace id specified";
        return false;
    }
    if (fileUid.isEmpty()) {
        qWarning() << Q_FUNC_INFO << "No fileUid id specified";
        return false;
    }
    return m_client->closeFile(workspaceId, fileUid);
}

void XMPPMessenger::onOpenWorkspaceIqReceived(const iq::OpenWorkspaceIq& openWorkspaceIq)
{
    const QString status = openWorkspaceIq.status();
    if (status == QLatin1String("open"))
        emit workspaceOpen(openWorkspaceIq.workspaceId());
    else if (status == QLatin1String("ongoing"))
        emit workspaceOnGoing(openWorkspaceIq.hubInfo().id, openWorkspaceIq.hubInfo().name);
    else if (status == QLatin1String("full"))
        emit workspaceFull(openWorkspaceIq.workspaceId());
    else
        emit openWorkspaceError(XMPPClient::kNoAnswerCode);
}

void XMPPMessenger::onOpenWorkspaceError(int code)
{
    emit openWorkspaceError(code);
}

void XMPPMessenger::onJoinWorkspaceIqReceived(const iq::JoinWorkspaceIq& joinWorkspaceIq)
{
    const QString status = joinWorkspaceIq.status();
    if (status == QLatin1String("joined"))
        emit workspaceJoined(joinWorkspaceIq.workspaceId());
    else if (status == QLatin1String("full"))
        emit workspaceFull(joinWorkspaceIq.workspaceId());
    else
        emit joinWorkspaceError(XMPPClient::kNoAnswerCode);
}

void XMPPMessenger::onJoinWorkspaceError(int code)
{
    emit joinWorkspaceError(code);
}

void XMPPMessenger::onLeaveWorkspaceIqReceived(const iq::LeaveWorkspaceIq& leaveWorkspaceIq)
{
    emit workspaceLeft(leaveWorkspaceIq.workspaceId());
}

void XMPPMessenger::onLeaveWorkspaceError(int code)
{
    emit leaveWorkspaceError(code);
}

void XMPPMessenger::onOpenFileIqResponseReceived(const iq::OpenFileIq& openFileIq)
{
    emit openFileResponse(openFileIq.workspaceId(), openFileIq.fileUuid(), openFileIq.presence());
}

void XMPPMessenger::onOpenFileError(int code)
{
    emit openFileError(code);
}

void XMPPMessenger::onCloseFileIqResponseReceived(const iq::CloseFileIq& closeFileIq)
{
    emit closeFileResponse(closeFileIq.workspaceId(), closeFileIq.fileUuid());
}

void XMPPMessenger::onCloseFileError(int code)
{
    emit closeFileError(code);
}

void XMPPMessenger::onOpenBoardIqReceived(const iq::OpenBoardIq& openBoardIq)
{
    emit boardOpened(openBoardIq.workspaceId(), openBoardIq.boardId(), openBoardIq.presence());
}

void XMPPMessenger::onOpenBoardError(int code)
{
    emit openBoardError(code);
}

void XMPPMessenger::onCloseBoardIqReceived(const iq::CloseBoardIq& closeBoardIq)
{
    emit boardClosed(closeBoardIq.workspaceId(), closeBoardIq.boardId());
}

void XMPPMessenger::onCloseBoardError(int code)
{
    emit closeBoardError(code);
}

// ---------------------------------------------------------------- hub-server events

void XMPPMessenger::onWorkspaceJoinedIqReceived(const iq::WorkspaceJoinedIq& workspaceJoinedIq)
{
    const iq::HubInfo hub = workspaceJoinedIq.hubInfo();
    emit newHubWorkspaceJoined(workspaceJoinedIq.workspaceId(), hub.id, hub.name);
}

void XMPPMessenger::onWorkspaceLeftIqReceived(const iq::WorkspaceLeftIq& workspaceLeftIq)
{
    const iq::HubInfo hub = workspaceLeftIq.hubInfo();
    emit newHubWorkspaceLeft(workspaceLeftIq.workspaceId(), hub.id, hub.name);
}

void XMPPMessenger::onWorkspaceDeletedIqReceived(const iq::WorkspaceDeletedIq& workspaceDeletedIq)
{
    const iq::HubInfo hub = workspaceDeletedIq.hubInfo();
    emit workspaceDeleted(workspaceDeletedIq.workspaceId(), hub.id, hub.name);
}

void XMPPMessenger::onWorkspaceNameChangedIqReceived(const iq::WorkspaceNameChangedIq& workspaceNameChangedIq)
{
    const iq::HubInfo hub = workspaceNameChangedIq.hubInfo();
    emit workspaceNameChanged(workspaceNameChangedIq.workspaceId(), workspaceNameChangedIq.workspaceName(), hub.id, hub.name);
}

void XMPPMessenger::onWorkspaceSavedIqReceived(const iq::WorkspaceSavedIq& workspaceSavedIq)
{
    const iq::HubInfo hub = workspaceSavedIq.hubInfo();
    emit workspaceSaved(workspaceSavedIq.workspaceId(), hub.id, hub.name);
}

void XMPPMessenger::onItemCreatedIqReceived(const iq::ItemCreatedIq& itemCreatedIq)
{
    emit itemCreated(itemCreatedIq.workspaceId(), itemCreatedIq.itemId(), itemCreatedIq.creationTs(),
                     itemCreatedIq.itemContent(), itemCreatedIq.hubInfo().name);
}

void XMPPMessenger::onItemUpdatedIqReceived(const iq::ItemUpdatedIq& itemUpdatedIq)
{
    // The change's own time; an event that carries none gets the local clock's.
    qint64 lastModificationTs = itemUpdatedIq.lastModificationTs();
    if (lastModificationTs == 0)
        lastModificationTs = QDateTime::currentMSecsSinceEpoch();
    emit itemUpdated(itemUpdatedIq.workspaceId(), itemUpdatedIq.itemId(), itemUpdatedIq.creationTs(), lastModificationTs,
                     itemUpdatedIq.itemContent(), itemUpdatedIq.hubInfo().name);
}

void XMPPMessenger::onItemDeletedIqReceived(const iq::ItemDeletedIq& itemDeletedIq)
{
    emit itemDeleted(itemDeletedIq.workspaceId(), itemDeletedIq.items(), itemDeletedIq.hubInfo().name);
}

void XMPPMessenger::onUndoRedoStatusIqReceived(const iq::UndoRedoStatusIq& undoRedoStatusIq)
{
    emit undoRedoStatus(undoRedoStatusIq.workspaceId(), undoRedoStatusIq.undoEnabled(), undoRedoStatusIq.redoEnabled());
}

void XMPPMessenger::onFileCreatedIqReceived(const iq::FileCreatedIq& fileCreatedIq)
{
    const iq::FileCreatedIq& f = fileCreatedIq;
    emit fileCreated(f.workspaceId(), f.creationTs(), f.uuid(), f.name(), f.url(), f.mimeType(), f.fileSize(), f.md5sum());
}

void XMPPMessenger::onFileDeletedIqReceived(const iq::FileDeletedIq& fileDeletedIq)
{
    emit fileDeleted(fileDeletedIq.workspaceId(), fileDeletedIq.fileUuid());
}

void XMPPMessenger::onFileReplacedIqReceived(const iq::FileReplacedIq& fileReplacedIq)
{
    const iq::FileReplacedIq& f = fileReplacedIq;
    emit fileReplaced(f.workspaceId(), f.creationTs(), f.uuid(), f.name(), f.url(), f.mimeType(), f.fileSize(), f.md5sum());
}

void XMPPMessenger::onFileOpenedIqReceived(const iq::FileOpenedIq& fileOpenedIq)
{
    emit fileOpened(fileOpenedIq.workspaceId(), fileOpenedIq.fileUuid(), fileOpenedIq.hubInfo());
}

void XMPPMessenger::onFileClosedIqReceived(const iq::FileClosedIq& fileClosedIq)
{
    emit fileClosed(fileClosedIq.workspaceId(), fileClosedIq.fileUuid(), fileClosedIq.hubInfo());
}

void XMPPMessenger::onFilePreviewUpdatedIqReceived(const iq::FilePreviewUpdatedIq& filePreviewUpdatedIq)
{
    emit filePreviewUpdated(filePreviewUpdatedIq.workspaceId(), filePreviewUpdatedIq.fileUuid());
}

void XMPPMessenger::onFilePreviewFailedIqReceived(const iq::FilePreviewFailedIq& filePreviewFailedIq)
{
    emit filePreviewFailed(filePreviewFailedIq.workspaceId(), filePreviewFailedIq.fileUuid());
}

void XMPPMessenger::onBoardOpenedIqReceived(const iq::BoardOpenedIq& boardOpenedIq)
{
    emit boardOpenReceived(boardOpenedIq.workspaceId(), boardOpenedIq.boardId(), boardOpenedIq.hubInfo());
}

void XMPPMessenger::onBoardClosedIqReceived(const iq::BoardClosedIq& boardClosedIq)
{
    emit boardCloseReceived(boardClosedIq.workspaceId(), boardClosedIq.boardId(), boardClosedIq.hubInfo());
}

void XMPPMessenger::onBoardsOrderUpdatedIqReceived(const iq::BoardsOrderIq& boardsOrderIq)
{
    emit boardsOrderUpdated(boardsOrderIq.workspaceId(), boardsOrderIq.boards(), boardsOrderIq.hubInfo());
}

void XMPPMessenger::onBoardCreatedIqReceived(const iq::BoardCreatedIq& boardCreatedIq)
{
    int pageOrder = -1;
    for (const iq::BoardOrder& board : boardCreatedIq.boards()) {
        if (board.boardId == boardCreatedIq.boardId()) {
            pageOrder = board.order;
            break;
        }
    }
    emit boardCreated(boardCreatedIq.workspaceId(), boardCreatedIq.boardId(), boardCreatedIq.boardName(), pageOrder);
}

void XMPPMessenger::onBoardDeletedIqReceived(const iq::BoardDeletedIq& boardDeletedIq)
{
    emit boardDeleted(boardDeletedIq.workspaceId(), boardDeletedIq.boardId(), boardDeletedIq.boards(), boardDeletedIq.hubInfo());
}

void XMPPMessenger::onBoardNameChangedIqReceived(const iq::BoardNameChangedIq& boardNameChangedIq)
{
    emit boardNameChanged(boardNameChangedIq.workspaceId(), boardNameChangedIq.boardId(), boardNameChangedIq.boardName());
}

void XMPPMessenger::onBoardThumbnailGeneratedIqReceived(const iq::BoardThumbnailGeneratedIq& boardThumbnailGeneratedIq)
{
    emit boardThumbnailGenerated(boardThumbnailGeneratedIq.workspaceId(), boardThumbnailGeneratedIq.boardId(),
                                 boardThumbnailGeneratedIq.url());
}
