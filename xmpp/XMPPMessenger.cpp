#include "xmpp/XMPPMessenger.h"

#include "xmpp/XMPPAddress.h"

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
    // The client's answers and events reach the messenger again after a logout, also on a
    // connection that outlived it: without them, the hub looks signed in and hears nothing.
    if (!m_connectionsMade)
        _connectClient();
    m_connectionsMade = true;
    if (m_client->isConnected()) {
        emit connected();
        return true;
    }
    return m_client->login(xmppServer, xmppPort, xmppNode, xmppDomain, xmppResource, xmppPassword);
}

bool XMPPMessenger::logout()
{
    QObject::disconnect(m_client, nullptr, nullptr, nullptr);
    m_connectionsMade = false;
    // Their checks can no longer be answered here.
    m_parkedSignals.clear();
    if (m_client->logout())
        return true;
    // Refused: there is no connection, or one is still being made. That one still reports here
    // when it comes up.
    _connectClient();
    m_connectionsMade = true;
    return false;
}

bool XMPPMessenger::isConnected()
{
    return m_client->isConnected();
}

bool XMPPMessenger::getHubJid(QString hubId)
{
    return _given(Q_FUNC_INFO, { { hubId, "No hub id specified" } }) && m_client->getHubJid(hubId);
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

void XMPPMessenger::setClock(ManualClock* clock)
{
    m_client->setClock(clock);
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

bool XMPPMessenger::_given(const char* signature, std::initializer_list<Required> arguments)
{
    for (const Required& argument : arguments) {
        if (argument.value.isEmpty()) {
            qWarning() << signature << argument.missing;
            return false;
        }
    }
    return true;
}

bool XMPPMessenger::_checkedAddress(const char* signature, const QString& hubId, std::initializer_list<Required> arguments,
                                    QString* address, bool quoteId) const
{
    if (!_given(signature, { { hubId, "No hub id specified" } }) || !_given(signature, arguments))
        return false;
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

template <typename Iq, typename Fill>
bool XMPPMessenger::_send(const char* signature, const QString& hubId, Fill fill, std::initializer_list<Required> arguments)
{
    QString address;
    if (!_checkedAddress(signature, hubId, arguments, &address))
        return false;
    Iq stanza;
    fill(stanza);
    return _sendTo(stanza, hubId, address);
}

template <typename Iq>
bool XMPPMessenger::_sendHubName(const char* signature, const QString& hubId)
{
    return _send<Iq>(signature, hubId, [this](Iq& stanza) { stanza.setHubName(m_hubName); });
}

template <typename Iq>
bool XMPPMessenger::_sendFileMessage(const char* signature, const QString& hubId, const QString& workspaceId,
                                     const QString& fileId, const QString& fileName)
{
    return _send<Iq>(
        signature, hubId,
        [&](Iq& stanza) {
            stanza.setHubName(m_hubName);
            stanza.setWorkspaceId(workspaceId);
            stanza.setFileUuid(fileId);
            stanza.setFileName(fileName);
        },
        { { workspaceId, "No workspace id specified" }, { fileId, "No file id specified" }, { fileName, "No file name specified" } });
}

template <typename Iq>
bool XMPPMessenger::_sendFileWindowMessage(const char* signature, const QString& hubId, const QString& workspaceId,
                                           const QString& fileId)
{
    return _send<Iq>(
        signature, hubId,
        [&](Iq& stanza) {
            stanza.setWorkspaceId(workspaceId);
            stanza.setFileUuid(fileId);
        },
        { { workspaceId, "No workspace id specified" }, { fileId, "No file id specified" } });
}

bool XMPPMessenger::joinToHub(QString hubId)
{
    return _sendHubName<iq::JoinToHubIq>(Q_FUNC_INFO, hubId);
}

bool XMPPMessenger::cancelJoin(QString hubId)
{
    return _sendHubName<iq::CancelJoinIq>(Q_FUNC_INFO, hubId);
}

bool XMPPMessenger::joinAccepted(QString hubId, QString workspaceId)
{
    return _send<iq::JoinAcceptedIq>(Q_FUNC_INFO, hubId, [&](iq::JoinAcceptedIq& stanza) {
        stanza.setWorkspaceId(workspaceId);
        stanza.setHubName(m_hubName);
    });
}

bool XMPPMessenger::joinRefused(QString hubId, XMPPMessenger::JoinRefuseCode code)
{
    return _send<iq::JoinRefusedIq>(Q_FUNC_INFO, hubId, [&](iq::JoinRefusedIq& stanza) {
        stanza.setHubName(m_hubName);
        stanza.setCode(code);
    });
}

bool XMPPMessenger::inviteToHub(QString hubId, QString workspaceId)
{
    return _send<iq::InviteToHubIq>(Q_FUNC_INFO, hubId, [&](iq::InviteToHubIq& stanza) {
        stanza.setHubName(m_hubName);
        stanza.setWorkspaceId(workspaceId);
    });
}

bool XMPPMessenger::cancelInvite(QString hubId)
{
    return _sendHubName<iq::CancelInviteIq>(Q_FUNC_INFO, hubId);
}

bool XMPPMessenger::inviteAccepted(QString hubId)
{
    return _sendHubName<iq::InviteAcceptedIq>(Q_FUNC_INFO, hubId);
}

bool XMPPMessenger::inviteRefused(QString hubId, XMPPMessenger::InviteRefuseCode code)
{
    return _send<iq::InviteRefusedIq>(Q_FUNC_INFO, hubId, [&](iq::InviteRefusedIq& stanza) {
        stanza.setHubName(m_hubName);
        stanza.setCode(code);
    });
}

bool XMPPMessenger::callToHub(QString hubId)
{
    return _sendHubName<iq::CallToHubIq>(Q_FUNC_INFO, hubId);
}

bool XMPPMessenger::callAccepted(QString hubId)
{
    return _sendHubName<iq::CallAcceptedIq>(Q_FUNC_INFO, hubId);
}

bool XMPPMessenger::callRefused(QString hubId, XMPPMessenger::CallRefuseCode code)
{
    QString address;
    if (!_checkedAddress(Q_FUNC_INFO, hubId, {}, &address))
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
    QString address;
    if (!_checkedAddress(Q_FUNC_INFO, hubId, {}, &address))
        return false;
    iq::CloseCallIq stanza;
    stanza.setHubName(m_hubName);
    qWarning() << Q_FUNC_INFO << "work";
    return _sendTo(stanza, hubId, address);
}

bool XMPPMessenger::enableCamera(QString hubId, bool enable)
{
    return _send<iq::EnableCameraIq>(Q_FUNC_INFO, hubId, [&](iq::EnableCameraIq& stanza) { stanza.setEnable(enable); });
}

bool XMPPMessenger::webrtcNegotiation(QString hubId, QString signalingType, int peerId, QString sdpMid, int sdpMLineIndex,
                                      QString body)
{
    QString address;
    if (!_checkedAddress(Q_FUNC_INFO, hubId, {}, &address, true))
        return false;
    iq::WebrtcNegotiationIq stanza;
    stanza.setSignalingType(signalingType);
    stanza.setPeerId(peerId);
    stanza.setSdpMid(sdpMid);
    stanza.setSdpMLineIndex(sdpMLineIndex);
    stanza.setBody(body);
    return _sendTo(stanza, hubId, address);
}

bool XMPPMessenger::inviteToFile(QString hubId, QString workspaceId, QString fileId, QString fileName)
{
    return _sendFileMessage<iq::InviteToFileIq>(Q_FUNC_INFO, hubId, workspaceId, fileId, fileName);
}

bool XMPPMessenger::cancelInviteToFile(QString hubId, QString workspaceId, QString fileId, QString fileName)
{
    return _sendFileMessage<iq::CancelInviteToFileIq>(Q_FUNC_INFO, hubId, workspaceId, fileId, fileName);
}

bool XMPPMessenger::acceptInviteToFile(QString hubId, QString workspaceId, QString fileId, QString fileName)
{
    return _sendFileMessage<iq::AcceptInviteToFileIq>(Q_FUNC_INFO, hubId, workspaceId, fileId, fileName);
}

bool XMPPMessenger::rejectInviteToFile(QString hubId, QString workspaceId, QString fileId, QString fileName)
{
    return _sendFileMessage<iq::RejectInviteToFileIq>(Q_FUNC_INFO, hubId, workspaceId, fileId, fileName);
}

bool XMPPMessenger::stopFilePresentation(QString hubId, QString workspaceId, QString fileId, QString fileName)
{
    return _sendFileMessage<iq::StopFilePresentationIq>(Q_FUNC_INFO, hubId, workspaceId, fileId, fileName);
}

bool XMPPMessenger::leaveFilePresentation(QString hubId, QString workspaceId, QString fileId, QString fileName)
{
    return _sendFileMessage<iq::LeaveFilePresentationIq>(Q_FUNC_INFO, hubId, workspaceId, fileId, fileName);
}

bool XMPPMessenger::openingFile(QString hubId, QString workspaceId, QString fileId)
{
    return _sendFileWindowMessage<iq::OpeningFileIq>(Q_FUNC_INFO, hubId, workspaceId, fileId);
}

bool XMPPMessenger::closingFile(QString hubId, QString workspaceId, QString fileId)
{
    return _sendFileWindowMessage<iq::ClosingFileIq>(Q_FUNC_INFO, hubId, workspaceId, fileId);
}

// ---------------------------------------------------------------- hub-to-hub: receiving

void XMPPMessenger::_receive(const iq::HubSignalingIq& stanza, std::function<void()> deliver)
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
        parked->append({ stanza.from(), std::move(deliver) });
        return;
    }
    if (sameAddress(m_hubJids.value(hubId), stanza.from())) {
        deliver();
        return;
    }
    // A hub writes from an address the hub server has not given for it: ask first.
    if (hubId.isEmpty() || !m_client->lookUpHubJid(hubId)) {
        qWarning() << Q_FUNC_INFO << "Dropped a message of hub" << hubId << "from" << stanza.from()
                   << ": its address cannot be checked";
        return;
    }
    m_parkedSignals[hubId].append({ stanza.from(), std::move(deliver) });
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
        if (!sameAddress(address, signal.sender)) {
            qWarning() << Q_FUNC_INFO << "Dropped a message of hub" << hubId << "from" << signal.sender
                       << ": the hub server does not place that hub there";
            continue;
        }
        signal.deliver();
    }
}

template <typename Iq, typename Signal, typename... Fields>
void XMPPMessenger::_deliver(const Iq& stanza, Signal signal, Fields... fields)
{
    _receive(stanza, [this, stanza, signal, fields...] {
        emit (this->*signal)(stanza.fromHubId(), stanza.toHubId(), (stanza.*fields)()...);
    });
}

void XMPPMessenger::onJoinToHubIqReceived(const iq::JoinToHubIq& stanza)
{
    _deliver(stanza, &XMPPMessenger::joinToHubReceived, &iq::JoinToHubIq::hubName);
}

void XMPPMessenger::onCancelJoinIqReceived(const iq::CancelJoinIq& stanza)
{
    _deliver(stanza, &XMPPMessenger::cancelJoinReceived, &iq::CancelJoinIq::hubName);
}

void XMPPMessenger::onJoinAcceptedIqReceived(const iq::JoinAcceptedIq& stanza)
{
    _deliver(stanza, &XMPPMessenger::joinAcceptedReceived,
             &iq::JoinAcceptedIq::hubName, &iq::JoinAcceptedIq::workspaceId);
}

void XMPPMessenger::onJoinRefusedIqReceived(const iq::JoinRefusedIq& stanza)
{
    _deliver(stanza, &XMPPMessenger::joinRefusedReceived,
             &iq::JoinRefusedIq::hubName, &iq::JoinRefusedIq::code);
}

void XMPPMessenger::onInviteToHubIqReceived(const iq::InviteToHubIq& stanza)
{
    _deliver(stanza, &XMPPMessenger::inviteToHubReceived,
             &iq::InviteToHubIq::hubName, &iq::InviteToHubIq::workspaceId);
}

void XMPPMessenger::onCancelInviteIqReceived(const iq::CancelInviteIq& stanza)
{
    _deliver(stanza, &XMPPMessenger::cancelInviteReceived, &iq::CancelInviteIq::hubName);
}

void XMPPMessenger::onInviteAcceptedIqReceived(const iq::InviteAcceptedIq& stanza)
{
    _deliver(stanza, &XMPPMessenger::inviteAcceptedReceived, &iq::InviteAcceptedIq::hubName);
}

void XMPPMessenger::onInviteRefusedIqReceived(const iq::InviteRefusedIq& stanza)
{
    _deliver(stanza, &XMPPMessenger::inviteRefusedReceived,
             &iq::InviteRefusedIq::hubName, &iq::InviteRefusedIq::code);
}

void XMPPMessenger::onCallToHubIqReceived(const iq::CallToHubIq& stanza)
{
    _deliver(stanza, &XMPPMessenger::callToHubReceived, &iq::CallToHubIq::hubName);
}

void XMPPMessenger::onCallAcceptedIqReceived(const iq::CallAcceptedIq& stanza)
{
    _deliver(stanza, &XMPPMessenger::callAcceptedReceived, &iq::CallAcceptedIq::hubName);
}

void XMPPMessenger::onCallRefusedIqReceived(const iq::CallRefusedIq& stanza)
{
    _deliver(stanza, &XMPPMessenger::callRefusedReceived,
             &iq::CallRefusedIq::hubName, &iq::CallRefusedIq::code);
}

void XMPPMessenger::onCloseCallIqReceived(const iq::CloseCallIq& stanza)
{
    _deliver(stanza, &XMPPMessenger::closeCallReceived, &iq::CloseCallIq::hubName);
}

void XMPPMessenger::onEnableCameraIqReceived(const iq::EnableCameraIq& stanza)
{
    _deliver(stanza, &XMPPMessenger::enableCameraReceived, &iq::EnableCameraIq::enable);
}

void XMPPMessenger::onWebrtcNegotiationIqReceived(const iq::WebrtcNegotiationIq& stanza)
{
    _deliver(stanza, &XMPPMessenger::webrtcNegotiationReceived,
             &iq::WebrtcNegotiationIq::signalingType, &iq::WebrtcNegotiationIq::peerId, &iq::WebrtcNegotiationIq::sdpMid, &iq::WebrtcNegotiationIq::sdpMLineIndex, &iq::WebrtcNegotiationIq::body);
}

void XMPPMessenger::onInviteToFileIqReceived(const iq::InviteToFileIq& stanza)
{
    _deliver(stanza, &XMPPMessenger::inviteToFileReceived,
             &iq::InviteToFileIq::hubName, &iq::InviteToFileIq::workspaceId, &iq::InviteToFileIq::fileUuid, &iq::InviteToFileIq::fileName);
}

void XMPPMessenger::onCancelInviteToFileIqReceived(const iq::CancelInviteToFileIq& stanza)
{
    _deliver(stanza, &XMPPMessenger::cancelInviteToFileReceived,
             &iq::CancelInviteToFileIq::hubName, &iq::CancelInviteToFileIq::workspaceId, &iq::CancelInviteToFileIq::fileUuid, &iq::CancelInviteToFileIq::fileName);
}

void XMPPMessenger::onAcceptInviteToFileIqReceived(const iq::AcceptInviteToFileIq& stanza)
{
    _deliver(stanza, &XMPPMessenger::acceptInviteToFileReceived,
             &iq::AcceptInviteToFileIq::hubName, &iq::AcceptInviteToFileIq::workspaceId, &iq::AcceptInviteToFileIq::fileUuid, &iq::AcceptInviteToFileIq::fileName);
}

void XMPPMessenger::onRejectInviteToFileIqReceived(const iq::RejectInviteToFileIq& stanza)
{
    _deliver(stanza, &XMPPMessenger::rejectInviteToFileReceived,
             &iq::RejectInviteToFileIq::hubName, &iq::RejectInviteToFileIq::workspaceId, &iq::RejectInviteToFileIq::fileUuid, &iq::RejectInviteToFileIq::fileName);
}

void XMPPMessenger::onStopFilePresentationIqReceived(const iq::StopFilePresentationIq& stanza)
{
    _deliver(stanza, &XMPPMessenger::stopFilePresentationReceived,
             &iq::StopFilePresentationIq::hubName, &iq::StopFilePresentationIq::workspaceId, &iq::StopFilePresentationIq::fileUuid, &iq::StopFilePresentationIq::fileName);
}

void XMPPMessenger::onLeaveFilePresentationIqReceived(const iq::LeaveFilePresentationIq& stanza)
{
    _deliver(stanza, &XMPPMessenger::leaveFilePresentationReceived,
             &iq::LeaveFilePresentationIq::hubName, &iq::LeaveFilePresentationIq::workspaceId, &iq::LeaveFilePresentationIq::fileUuid, &iq::LeaveFilePresentationIq::fileName);
}

void XMPPMessenger::onOpeningFileIqReceived(const iq::OpeningFileIq& stanza)
{
    _deliver(stanza, &XMPPMessenger::openingFileReceived,
             &iq::OpeningFileIq::workspaceId, &iq::OpeningFileIq::fileUuid);
}

void XMPPMessenger::onClosingFileIqReceived(const iq::ClosingFileIq& stanza)
{
    _deliver(stanza, &XMPPMessenger::closingFileReceived,
             &iq::ClosingFileIq::workspaceId, &iq::ClosingFileIq::fileUuid);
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

// ---------------------------------------------------------------- hub-server requests

bool XMPPMessenger::openWorkspace(QString workspaceId)
{
    return _given(Q_FUNC_INFO, { { workspaceId, "No workspace id specified" } }) && m_client->openWorkspace(workspaceId);
}

bool XMPPMessenger::joinWorkspace(QString workspaceId)
{
    return _given(Q_FUNC_INFO, { { workspaceId, "No workspace id specified" } }) && m_client->joinWorkspace(workspaceId);
}

bool XMPPMessenger::leaveWorkspace(QString workspaceId)
{
    return _given(Q_FUNC_INFO, { { workspaceId, "No workspace id specified" } }) && m_client->leaveWorkspace(workspaceId);
}

bool XMPPMessenger::openBoard(QString workspaceId, QString boardId)
{
    const char* missing = "No workspace or board id specified";
    return _given(Q_FUNC_INFO, { { workspaceId, missing }, { boardId, missing } }) && m_client->openBoard(workspaceId, boardId);
}

bool XMPPMessenger::closeBoard(QString workspaceId, QString boardId)
{
    const char* missing = "No workspace or board id specified";
    return _given(Q_FUNC_INFO, { { workspaceId, missing }, { boardId, missing } }) && m_client->closeBoard(workspaceId, boardId);
}

bool XMPPMessenger::openFile(const QString& workspaceId, const QString& fileUid)
{
    return _given(Q_FUNC_INFO, { { workspaceId, "No workspace id specified" }, { fileUid, "No fileUid id specified" } })
        && m_client->openFile(workspaceId, fileUid);
}

bool XMPPMessenger::closeFile(const QString& workspaceId, const QString& fileUid)
{
    return _given(Q_FUNC_INFO, { { workspaceId, "No workspace id specified" }, { fileUid, "No fileUid id specified" } })
        && m_client->closeFile(workspaceId, fileUid);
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

void XMPPMessenger::onLeaveWorkspaceIqReceived(const iq::LeaveWorkspaceIq& leaveWorkspaceIq)
{
    emit workspaceLeft(leaveWorkspaceIq.workspaceId());
}

void XMPPMessenger::onOpenFileIqResponseReceived(const iq::OpenFileIq& openFileIq)
{
    emit openFileResponse(openFileIq.workspaceId(), openFileIq.fileUuid(), openFileIq.presence());
}

void XMPPMessenger::onCloseFileIqResponseReceived(const iq::CloseFileIq& closeFileIq)
{
    emit closeFileResponse(closeFileIq.workspaceId(), closeFileIq.fileUuid());
}

void XMPPMessenger::onOpenBoardIqReceived(const iq::OpenBoardIq& openBoardIq)
{
    emit boardOpened(openBoardIq.workspaceId(), openBoardIq.boardId(), openBoardIq.presence());
}

void XMPPMessenger::onCloseBoardIqReceived(const iq::CloseBoardIq& closeBoardIq)
{
    emit boardClosed(closeBoardIq.workspaceId(), closeBoardIq.boardId());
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
