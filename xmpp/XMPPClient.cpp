/*
 * Runs one XMPP session with a hub server on top of QXmppClient and turns what happens on it into
 * Qt signals. login moves m_loginState from Disconnected to Connecting; the handlers for
 * connection, error, time-out and logout move it on, and the state they leave behind decides which
 * signal reports the end. Requests to the hub server wait in m_pendingRequests under their stanza
 * id until an answer, a time-out or the end of the connection takes them out. Stanzas sent to
 * other hubs are remembered apart, in m_sentSignals, so that a delivery error can be matched to
 * them. Pings on timers of this class find out a server that has gone silent.
 */
#include "xmpp/XMPPClient.h"

#include "xmpp/StanzaDepthGuard.h"
#include "xmpp/XMPPAddress.h"
#include "xmpp/XMPPConstants.h"
#include "xmpp/iq/AcceptInviteToFileManager.h"
#include "xmpp/iq/BoardClosedManager.h"
#include "xmpp/iq/BoardCreatedManager.h"
#include "xmpp/iq/BoardDeletedManager.h"
#include "xmpp/iq/BoardNameChangedManager.h"
#include "xmpp/iq/BoardOpenedManager.h"
#include "xmpp/iq/BoardThumbnailGeneratedManager.h"
#include "xmpp/iq/BoardsOrderManager.h"
#include "xmpp/iq/CallAcceptedManager.h"
#include "xmpp/iq/CallRefusedManager.h"
#include "xmpp/iq/CallToHubManager.h"
#include "xmpp/iq/CancelInviteManager.h"
#include "xmpp/iq/CancelInviteToFileManager.h"
#include "xmpp/iq/CancelJoinManager.h"
#include "xmpp/iq/CloseBoardManager.h"
#include "xmpp/iq/CloseCallManager.h"
#include "xmpp/iq/CloseFileManager.h"
#include "xmpp/iq/ClosingFileManager.h"
#include "xmpp/iq/EnableCameraManager.h"
#include "xmpp/iq/FileClosedManager.h"
#include "xmpp/iq/FileCreatedManager.h"
#include "xmpp/iq/FileDeletedManager.h"
#include "xmpp/iq/FileOpenedManager.h"
#include "xmpp/iq/FilePreviewFailedManager.h"
#include "xmpp/iq/FilePreviewUpdatedManager.h"
#include "xmpp/iq/FileReplacedManager.h"
#include "xmpp/iq/GetHubJidManager.h"
#include "xmpp/iq/InviteAcceptedManager.h"
#include "xmpp/iq/InviteRefusedManager.h"
#include "xmpp/iq/InviteToFileManager.h"
#include "xmpp/iq/InviteToHubManager.h"
#include "xmpp/iq/ItemCreatedManager.h"
#include "xmpp/iq/ItemDeletedManager.h"
#include "xmpp/iq/ItemUpdatedManager.h"
#include "xmpp/iq/JoinAcceptedManager.h"
#include "xmpp/iq/JoinRefusedManager.h"
#include "xmpp/iq/JoinToHubManager.h"
#include "xmpp/iq/JoinWorkspaceManager.h"
#include "xmpp/iq/LeaveFilePresentationManager.h"
#include "xmpp/iq/LeaveWorkspaceManager.h"
#include "xmpp/iq/OpenBoardManager.h"
#include "xmpp/iq/OpenFileManager.h"
#include "xmpp/iq/OpenWorkspaceManager.h"
#include "xmpp/iq/OpeningFileManager.h"
#include "xmpp/iq/RejectInviteToFileManager.h"
#include "xmpp/iq/StopFilePresentationManager.h"
#include "xmpp/iq/UndoRedoStatusManager.h"
#include "xmpp/iq/WebrtcNegotiationManager.h"
#include "xmpp/iq/WorkspaceDeletedManager.h"
#include "xmpp/iq/WorkspaceJoinedManager.h"
#include "xmpp/iq/WorkspaceLeftManager.h"
#include "xmpp/iq/WorkspaceNameChangedManager.h"
#include "xmpp/iq/WorkspaceSavedManager.h"

#include "app/ManualClock.h"

#include <QAuthenticator>
#include <QDomElement>
#include <QMutexLocker>
#include <QNetworkProxy>
#include <QNetworkProxyFactory>
#include <QSslConfiguration>
#include <QXmppClientExtension.h>
#include <QXmppConfiguration.h>
#include <QXmppOutgoingClient.h>
#include <QXmppPingIq.h>
#include <QXmppUtils.h>
#include <QtDebug>

#include <algorithm>
#include <initializer_list>
#include <iterator>
#include <new>
#include <type_traits>
#include <utility>

namespace xmpp {

namespace {

// Hub-to-hub stanzas not acknowledged within this time are forgotten.
constexpr qint64 kSentSignalLifetimeMs = 60000;

// The keep-alive of a new connection until its user sets its own: the library's interval and 3 s.
constexpr int kLoginKeepAliveTimeoutS = 3;
// How long a lost connection's report waits for the library to close the stream. Closing takes
// one turn of the event loop unless the server's receive window is full.
constexpr int kLossReportWaitMs = 1000;

int libraryKeepAliveInterval()
{
    // Read once from a default-constructed configuration, so the value follows the linked library
    // instead of repeating its number here.
    static const int seconds = QXmppConfiguration().keepAliveInterval();
    return seconds;
}

// Sees every element the server sends, ahead of the stanza managers, and lets it pass on: any
// word from the server answers the keep-alive.
class ServerActivityWatch : public QXmppClientExtension
{
public:
    explicit ServerActivityWatch(std::function<void()> heard)
        : m_heard(std::move(heard))
    {
    }

    bool handleStanza(const QDomElement&) override
    {
        m_heard();
        // False tells the library that the stanza is still unhandled, so it goes on to the next
        // extension. With true the stanza would end here and no manager would see it.
        return false;
    }

private:
    std::function<void()> m_heard;
};

} // namespace

// Sets up the timers only; the library client and the stanza managers are created by the first
// login that gets past its checks.
XMPPClient::XMPPClient(QObject* parent)
    : QObject(parent)
    , m_keepAliveInterval(libraryKeepAliveInterval())
    , m_keepAliveTimeout(kLoginKeepAliveTimeoutS)
{
    m_loginTimer.setSingleShot(true);
    // Qt's default coarse timers may be some 5% off; the precise type keeps the time-outs close to
    // the configured seconds.
    m_loginTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_loginTimer, &QTimer::timeout, this, &XMPPClient::_onLoginTimeout);
    // Unlike the other timers this one is not single-shot: it ticks once per interval until it is
    // stopped.
    m_keepAliveTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_keepAliveTimer, &QTimer::timeout, this, &XMPPClient::_sendKeepAlivePing);
    m_keepAliveAnswerTimer.setSingleShot(true);
    m_keepAliveAnswerTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_keepAliveAnswerTimer, &QTimer::timeout, this, &XMPPClient::_onKeepAliveTimeout);
    m_lossReportTimer.setSingleShot(true);
    m_lossReportTimer.setInterval(kLossReportWaitMs);
    connect(&m_lossReportTimer, &QTimer::timeout, this, &XMPPClient::_reportKeepAliveLoss);
}

XMPPClient::~XMPPClient()
{
    if (m_client) {
        // Cut before the delete: a library client that closes its stream while being destroyed
        // would otherwise call slots of this half-destroyed object.
        m_client->disconnect(this);
        // The extensions are the library client's children and go with it.
        delete m_client;
    }
    // Drops the pointers without deleting: the managers became extensions of the library client
    // and are gone with it, so qDeleteAll here would free them twice.
    m_managers.clear();
}

// True means that an attempt has begun, not that the user is signed in: the outcome follows as
// connected or loginFail. After false no signal follows, and an attempt or connection already
// there is left as it was.
bool XMPPClient::login(const QString& host, const int& port, const QString& user, const QString& domain,
                       const QString& resource, const QString& password)
{
    if (host.isEmpty() || user.isEmpty() || domain.isEmpty() || resource.isEmpty() || password.isEmpty() || port <= 0) {
        qWarning() << Q_FUNC_INFO << "Impossible to start login process." << "Some value is empty or invalid";
        return false;
    }
    {
        // The test and the change to Connecting share one lock, so of two simultaneous calls just
        // one can start an attempt.
        QMutexLocker lock(&m_stateMutex);
        if (m_loginState != Disconnected) {
            const int state = m_loginState;
            // Released before logging, so that an installed message handler does not run with the
            // mutex held.
            lock.unlock();
            qWarning() << Q_FUNC_INFO << "Trying to make a login when not disconnected." << "Current state: " << state;
            return false;
        }
        m_loginState = Connecting;
    }
    // Only an accepted login names the hub server: answers are checked against it.
    m_hubComponentAddress = QLatin1String(kHubComponentPrefix) + domain;

    // The library client is built once and reused by later logins. Building or connecting it again
    // for the same client would make each slot run twice per event.
    if (!m_client) {
        // Created ahead of the client and owned by this object until addExtensions hands them
        // over; that is why the failure branch below has to delete them itself.
        createManagers();
        m_client = new (std::nothrow) QXmppClient();
        // Nothing the server sends reaches the library's reader unchecked: a client that cannot
        // be guarded is not used.
        if (!m_client || !StanzaDepthGuard::install(m_client)) {
            qCritical() << Q_FUNC_INFO << "Impossible to create XMPP client";
            delete m_client;
            m_client = nullptr;
            qDeleteAll(m_managers);
            m_managers.clear();
            // Back to Disconnected, or each later login would be turned away as not disconnected.
            _setState(Disconnected);
            return false;
        }
        // The library's logger would write the stream, the SASL exchange included.
        m_client->setLogger(nullptr);
        addExtensions();
        // First in line, so that it sees the stanzas the managers take as well.
        m_client->insertExtension(0, new ServerActivityWatch([this] { _onServerHeard(); }));
        makeConnections();
        // The socket asks here, within its own handling of the proxy's answer.
        auto* stream = m_client->findChild<QXmppOutgoingClient*>(QString(), Qt::FindDirectChildrenOnly);
        // The connection must be direct: Qt reads the credentials from the authenticator as soon
        // as the signal returns, so a queued slot would fill it in too late. If the stream is not
        // found among the client's children, proxy challenges stay unanswered.
        if (QSslSocket* socket = stream ? stream->socket() : nullptr)
            connect(socket, &QAbstractSocket::proxyAuthenticationRequired, this,
                    &XMPPClient::_onProxyAuthenticationRequired, Qt::DirectConnection);
    }
    _stopKeepAlive();
    // Keep-alive values set during an earlier connection, or before this call, do not carry over.
    // Users set their own again once connected is emitted.
    m_keepAliveInterval = libraryKeepAliveInterval();
    m_keepAliveTimeout = kLoginKeepAliveTimeoutS;

    QXmppConfiguration configuration;
    configuration.setHost(host);
    configuration.setPort(port);
    configuration.setDomain(domain);
    configuration.setUser(user);
    configuration.setResource(resource);
    configuration.setPassword(password);
    // A reconnection by the library would bypass m_loginState: onConnected accepts a connection
    // only while Connecting, so nobody would hear of it.
    configuration.setAutoReconnectionEnabled(false);
    // The keep-alive is ours (_startKeepAlive). The library's would take its interval only when the
    // stream starts, so a change on the running connection would never apply, and it restarts its
    // answer time-out with every ping, so a time-out not shorter than the interval never ends.
    configuration.setKeepAliveInterval(0);
    configuration.setKeepAliveTimeout(m_keepAliveTimeout);
    // The password and every message travel encrypted, to a server whose certificate checks out.
    configuration.setStreamSecurityMode(QXmppConfiguration::TLSRequired);
    configuration.setIgnoreSslErrors(false);
    // The extra certificates are added to the system's, not put in their place. With none set, the
    // configuration keeps its default authorities.
    if (!m_caCertificates.isEmpty())
        configuration.setCaCertificates(QSslConfiguration::systemCaCertificates() + m_caCertificates);

    // Asked anew at each login, so changed settings apply from the next attempt. The copy is kept
    // because the proxy may ask for credentials long after this method has returned.
    m_loginProxySettings = m_proxySettingsSource ? m_proxySettingsSource() : LoginProxySettings();
    // Gives the new attempt its own single chance to answer the proxy.
    m_proxyChallengeAnswered = false;
    {
        const LoginProxySettings& settings = m_loginProxySettings;
        if (settings.useProxyFactory) {
            const QList<QNetworkProxy> proxies = QNetworkProxyFactory::proxyForQuery(QNetworkProxyQuery());
            // The first proxy offered is taken. With an empty list the configuration's proxy is
            // left as it is.
            if (!proxies.isEmpty()) {
                QNetworkProxy proxy = proxies.first();
                proxy.setUser(settings.user);
                proxy.setPassword(settings.password);
                configuration.setNetworkProxy(proxy);
            }
        }
    }

    // Started before the connection is even asked for, so the limit covers the queued step below,
    // the proxy, TLS and the sign-in together.
    m_loginTimer.start(m_loginTimeoutMs);
    // From the event loop: login may be called by a receiver of connection's end, inside the
    // library's own notification of it, where its socket takes no new connection.
    const quint64 attempt = ++m_loginAttempt;
    // By the time this runs the attempt may have timed out and another begun. If attempt 4 is
    // overtaken by attempt 5, its call finds m_loginAttempt at 5 and does nothing, although the
    // state is Connecting again. The configuration is captured by value because the local one is
    // gone by then.
    QTimer::singleShot(0, this, [this, attempt, configuration] {
        if (attempt == m_loginAttempt && _state() == Connecting)
            m_client->connectToServer(configuration, QXmppPresence(QXmppPresence::Available));
    });
    return true;
}

// Works on an established connection only; an attempt still Connecting is refused and ends by
// itself. True means that closing has begun, and disconnected follows from onDisconnected.
bool XMPPClient::logout()
{
    if (!m_client)
        return false;
    {
        QMutexLocker lock(&m_stateMutex);
        if (m_loginState != Connected) {
            const int state = m_loginState;
            lock.unlock();
            qWarning() << Q_FUNC_INFO << "Trying to disconnect when not in connected state." << "Current state: " << state;
            return false;
        }
        m_loginState = Disconnecting;
    }
    // Stopped before closing, so that a server which no longer answers pings during the close is
    // not taken for a lost connection.
    _stopKeepAlive();
    m_client->disconnectFromServer();
    return true;
}

// The full address comes from the configuration of the running session. Outside the Connected
// state the result is an empty string, which callers must be ready for.
QString XMPPClient::jid()
{
    const LoginState state = _state();
    if (state == Connected && m_client)
        return m_client->configuration().jid();
    qWarning() << Q_FUNC_INFO << "Impossible to get jid when user is not connected." << "Current state: " << int(state);
    return QString();
}

// The one gate for stanzas of this class's users: it refuses them unless the state is Connected,
// and it remembers hub-to-hub requests so that _settleSentSignal can match their answers.
// Keep-alive pings go to the library client directly.
bool XMPPClient::sendPacket(const QXmppStanza& stanza)
{
    const LoginState state = _state();
    if (state != Connected || !m_client) {
        qWarning() << Q_FUNC_INFO << "Impossible to send a packet when user is not connected." << "Current state: " << int(state);
        return false;
    }
    // A stanza that could not be sent is not remembered: the caller learns of it from the result,
    // and no deliveryFailed follows.
    if (!m_client->sendPacket(stanza))
        return false;
    // Only get and set are answered in XMPP; a result or an error sent to another hub would sit in
    // the table until it expired.
    const auto* signal = dynamic_cast<const iq::HubSignalingIq*>(&stanza);
    if (signal && (signal->type() == QXmppIq::Get || signal->type() == QXmppIq::Set)) {
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        // No timer clears this table; old entries go when the next one is added. With a lifetime
        // of 60000 ms, an entry sent at 1000 survives a send at 61000 and is dropped by one at
        // 61001.
        for (auto it = m_sentSignals.begin(); it != m_sentSignals.end();)
            it = now - it->sentAt > kSentSignalLifetimeMs ? m_sentSignals.erase(it) : std::next(it);
        m_sentSignals.insert(signal->id(), { signal->to(), now });
    }
    return true;
}

bool XMPPClient::sendIq(const QXmppStanza& stanza)
{
    return sendPacket(stanza);
}

// Asks the library about its stream, not m_loginState. The two can differ for a while, for
// instance when a lost connection is Disconnected here but its stream is still closing.
bool XMPPClient::isConnected() const
{
    return m_client && m_client->isConnected();
}

// Zero or a negative value turns the pings off. The value lasts for the current connection, since
// login sets the library's interval again.
void XMPPClient::setKeepAliveInterval(int seconds)
{
    m_keepAliveInterval = seconds;
    // The next ping goes one new interval from now; a ping awaiting its answer keeps its time-out.
    if (_state() == Connected) {
        if (seconds > 0)
            m_keepAliveTimer.start(seconds * 1000);
        else
            m_keepAliveTimer.stop();
    }
}

// With zero or less, pings still go out but no answer is waited for, so a silent server is not
// reported.
void XMPPClient::setKeepAliveTimeout(int seconds)
{
    // Applies from the next ping.
    m_keepAliveTimeout = seconds;
}

// Read when login builds its configuration; a running connection keeps the authorities it started
// with.
void XMPPClient::setCaCertificates(const QList<QSslCertificate>& certificates)
{
    m_caCertificates = certificates;
}

// The source is called once per login, on the thread that calls it. Without a source, a default
// LoginProxySettings is used.
void XMPPClient::setProxySettingsSource(std::function<LoginProxySettings()> source)
{
    m_proxySettingsSource = std::move(source);
}

// Ends in getHubJidIqReceived or getHubIdNotExist. The id is kept as the request's subject, to
// check that the answer is about the same hub.
bool XMPPClient::getHubJid(const QString& hubId)
{
    iq::GetHubJidIq request;
    request.setHubId(hubId);
    return _sendRequest(request, GetHubJid, hubId);
}

// Sends the same iq as getHubJid but under another kind, so the outcome arrives as hubJidLookedUp
// or hubJidLookUpFailed. Both carry the hub id, which lets a caller tell several look-ups apart.
bool XMPPClient::lookUpHubJid(const QString& hubId)
{
    iq::GetHubJidIq request;
    request.setHubId(hubId);
    return _sendRequest(request, LookUpHubJid, hubId);
}

// This request and those below pass no subject: their error signals carry just a code, so a
// receiver cannot tell from the signal which workspace, file or board failed. The kind given to
// _sendRequest selects that signal.
bool XMPPClient::openWorkspace(const QString& workspaceId)
{
    iq::OpenWorkspaceIq request;
    request.setWorkspaceId(workspaceId);
    return _sendRequest(request, OpenWorkspace);
}

bool XMPPClient::joinWorkspace(const QString& workspaceId)
{
    iq::JoinWorkspaceIq request;
    request.setWorkspaceId(workspaceId);
    return _sendRequest(request, JoinWorkspace);
}

bool XMPPClient::leaveWorkspace(const QString& workspaceId)
{
    iq::LeaveWorkspaceIq request;
    request.setWorkspaceId(workspaceId);
    return _sendRequest(request, LeaveWorkspace);
}

bool XMPPClient::openFile(const QString& workspaceId, const QString& fileUuid)
{
    iq::OpenFileIq request;
    request.setWorkspaceId(workspaceId);
    request.setFileUuid(fileUuid);
    return _sendRequest(request, OpenFile);
}

bool XMPPClient::closeFile(const QString& workspaceId, const QString& fileUuid)
{
    iq::CloseFileIq request;
    request.setWorkspaceId(workspaceId);
    request.setFileUuid(fileUuid);
    return _sendRequest(request, CloseFile);
}

bool XMPPClient::openBoard(const QString& workspaceId, const QString& boardId)
{
    iq::OpenBoardIq request;
    request.setWorkspaceId(workspaceId);
    request.setBoardId(boardId);
    return _sendRequest(request, OpenBoard);
}

bool XMPPClient::closeBoard(const QString& workspaceId, const QString& boardId)
{
    iq::CloseBoardIq request;
    request.setWorkspaceId(workspaceId);
    request.setBoardId(boardId);
    return _sendRequest(request, CloseBoard);
}

// ---------------------------------------------------------------- library events

void XMPPClient::onConnected()
{
    {
        // A connection that comes up after the login time-out finds the state Disconnected and is
        // ignored; _onLoginTimeout has already asked for it to be closed.
        QMutexLocker lock(&m_stateMutex);
        if (m_loginState != Connecting)
            return;
        m_loginState = Connected;
    }
    m_loginTimer.stop();
    // Running before the users hear of the connection: they may set their own keep-alive at once.
    _startKeepAlive();
    // Emitted after the lock is released, because receivers are likely to call jid or send a
    // request at once, and both take the same mutex.
    emit connected();
}

// The stream's end is reported here unless another handler has already done so. A previous state
// of Connecting gives loginFail, Connected or Disconnecting gives disconnected, and Disconnected
// stays silent because the error or time-out was announced before.
void XMPPClient::onDisconnected()
{
    m_loginTimer.stop();
    _stopKeepAlive();
    // Must come before the state test: _onKeepAliveTimeout has already set Disconnected, so that
    // test would return and leave the loss unreported until the timer ran out.
    if (m_lossReportTimer.isActive()) {
        _reportKeepAliveLoss();
        return;
    }
    const LoginState previous = _setState(Disconnected);
    if (previous == Disconnected)
        return;
    // Callers waiting for an answer hear of their failure before the connection's own signal goes
    // out.
    _failPendingRequests();
    if (previous == Connecting)
        emit loginFail();
    else
        emit disconnected();
}

void XMPPClient::onError(QXmppClient::Error error)
{
    // What went wrong, for the log: the stream's condition (a refused sign-in is "not-authorized")
    // or the socket's own error.
    if (error == QXmppClient::XmppStreamError)
        qWarning() << Q_FUNC_INFO << "XMPP stream error, condition" << int(m_client->xmppStreamError());
    else if (error == QXmppClient::SocketError)
        qWarning() << Q_FUNC_INFO << "XMPP socket error:" << m_client->socketErrorString();
    else
        qWarning() << Q_FUNC_INFO << "XMPP error" << int(error);
    // NoError changes nothing; a lost connection being closed is reported once, as lost.
    if (error == QXmppClient::NoError || m_lossReportTimer.isActive())
        return;
    // From here the session counts as over. With the state set to Disconnected, the library's
    // disconnected signal that may follow is not reported a second time.
    m_loginTimer.stop();
    _stopKeepAlive();
    const LoginState previous = _setState(Disconnected);
    _failPendingRequests();
    if (previous == Connecting)
        emit loginFail();
    else
        emit this->error();
}

void XMPPClient::onLoggerChanged(QXmppLogger*)
{
}

// Receivers get the body alone; the sender and the other parts of the message are not passed on.
void XMPPClient::onMessageReceived(const QXmppMessage& message)
{
    emit messageReceived(message.body());
}

void XMPPClient::onPresenceReceived(const QXmppPresence&)
{
}

// Handles answers that reach the library's general signal. One iq may settle a hub-to-hub stanza
// or, if it is an error, fail a request to the hub server.
void XMPPClient::onIqReceived(const QXmppIq& iq)
{
    if (iq.type() != QXmppIq::Error && iq.type() != QXmppIq::Result)
        return;
    // Done for results as well as errors: a result proves delivery, so its entry can be forgotten.
    _settleSentSignal(iq);
    if (iq.type() != QXmppIq::Error)
        return;
    // An error without the request's element: the request failed with the error's code.
    auto it = m_pendingRequests.find(iq.id());
    // A matching id is not enough, the sender must be the hub server too. Otherwise the request
    // stays pending and ends by its real answer or its time-out.
    if (it == m_pendingRequests.end() || !_isHubServer(iq.from()))
        return;
    // Copied first, since erasing invalidates the iterator, and erased before the signal goes out,
    // since a receiver may send a new request and change the table.
    const PendingRequest request = it.value();
    m_pendingRequests.erase(it);
    _emitRequestError(request, _errorCode(iq.error()));
}

void XMPPClient::onSSLErrors(const QList<QSslError>& errors)
{
    qWarning() << Q_FUNC_INFO << "TLS errors on the XMPP connection";
    for (const QSslError& error : errors)
        qWarning() << Q_FUNC_INFO << error.errorString();
    // The closing of a lost connection is already going to be reported through error; a TLS error
    // on the way must not add a second report.
    if (m_lossReportTimer.isActive())
        return;
    m_loginTimer.stop();
    _stopKeepAlive();
    const LoginState previous = _setState(Disconnected);
    _failPendingRequests();
    if (previous == Connecting)
        emit loginFail();
    else
        emit sslError();
}

void XMPPClient::onStateChanged(QXmppClient::State)
{
}

void XMPPClient::onLogMessage(QXmppLogger::MessageType, const QString&)
{
}

// ---------------------------------------------------------------- relays

void XMPPClient::onGetHubJidIqReceived(const iq::GetHubJidIq& getHubJidIq)
{
    // Looks in the table itself instead of using _takeAnswer, because that accepts one kind and
    // this iq answers two.
    auto it = m_pendingRequests.find(getHubJidIq.id());
    if (it == m_pendingRequests.end() || (it->kind != GetHubJid && it->kind != LookUpHubJid)
        || !_isHubServer(getHubJidIq.from()))
        return;
    const PendingRequest request = it.value();
    m_pendingRequests.erase(it);
    // An error is an error, and an answer about another hub than the one asked for is none.
    const iq::HubInfo hub = getHubJidIq.hubInfo();
    // Asked about hub A, an answer naming hub B counts as a failure. An answer without hub
    // information is not about another hub and is passed on, so receivers have to look at its
    // present flag.
    const bool aboutAnotherHub = hub.present && hub.id != request.subject;
    if (getHubJidIq.type() == QXmppIq::Error || aboutAnotherHub) {
        // The code has no effect for these two kinds, as neither of their failure signals carries
        // one.
        _emitRequestError(request, _errorCode(getHubJidIq.error()));
        return;
    }
    if (request.kind == LookUpHubJid)
        emit hubJidLookedUp(request.subject, getHubJidIq);
    else
        emit getHubJidIqReceived(getHubJidIq);
}

// ---------------------------------------------------------------- private

template <typename Manager, typename Iq>
void XMPPClient::_addManager(void (Manager::*received)(const Iq&), void (XMPPClient::*relay)(const Iq&))
{
    // Both template types are deduced from the signal and slot given, so the two must agree on the
    // iq type or the call does not compile. The manager has no parent yet; m_managers holds it
    // until a client takes it over.
    auto* manager = new Manager;
    // Managers of this base class get the sender check. It reads m_hubComponentAddress when it is
    // called, so managers made at the first login also follow a later login to another domain. if
    // constexpr keeps the call from being compiled for managers without that method.
    if constexpr (std::is_base_of_v<iq::XMPPHubManager, Manager>)
        manager->setHubServerCheck([this](const QString& from) { return _isHubServer(from); });
    connect(manager, received, this, relay);
    m_managers.append(manager);
}

void XMPPClient::createManagers()
{
    // Deleting here is right only while no library client owns the managers. login keeps to that
    // by calling this method only when m_client is null.
    qDeleteAll(m_managers);
    m_managers.clear();
    // The order of these lines is the order in which addExtensions registers the managers, and so
    // the order in which the library offers them a stanza. A new stanza type needs a line here, or
    // its relay slot is not called.
    _addManager(&iq::JoinToHubManager::joinToHubIqReceived, &XMPPClient::onJoinToHubIqReceived);
    _addManager(&iq::CancelJoinManager::cancelJoinIqReceived, &XMPPClient::onCancelJoinIqReceived);
    _addManager(&iq::JoinAcceptedManager::joinAcceptedIqReceived, &XMPPClient::onJoinAcceptedIqReceived);
    _addManager(&iq::JoinRefusedManager::joinRefusedIqReceived, &XMPPClient::onJoinRefusedIqReceived);
    _addManager(&iq::InviteToHubManager::inviteToHubIqReceived, &XMPPClient::onInviteToHubIqReceived);
    _addManager(&iq::CancelInviteManager::cancelInviteIqReceived, &XMPPClient::onCancelInviteIqReceived);
    _addManager(&iq::InviteAcceptedManager::inviteAcceptedIqReceived, &XMPPClient::onInviteAcceptedIqReceived);
    _addManager(&iq::InviteRefusedManager::inviteRefusedIqReceived, &XMPPClient::onInviteRefusedIqReceived);
    _addManager(&iq::CallToHubManager::callToHubIqReceived, &XMPPClient::onCallToHubIqReceived);
    _addManager(&iq::CallAcceptedManager::callAcceptedIqReceived, &XMPPClient::onCallAcceptedIqReceived);
    _addManager(&iq::CallRefusedManager::callRefusedIqReceived, &XMPPClient::onCallRefusedIqReceived);
    _addManager(&iq::CloseCallManager::closeCallIqReceived, &XMPPClient::onCloseCallIqReceived);
    _addManager(&iq::EnableCameraManager::enableCameraIqReceived, &XMPPClient::onEnableCameraIqReceived);
    _addManager(&iq::WebrtcNegotiationManager::webrtcNegotiationIqReceived, &XMPPClient::onWebrtcNegotiationIqReceived);
    _addManager(&iq::InviteToFileManager::inviteToFileIqReceived, &XMPPClient::onInviteToFileIqReceived);
    _addManager(&iq::CancelInviteToFileManager::cancelInviteToFileIqReceived, &XMPPClient::onCancelInviteToFileIqReceived);
    _addManager(&iq::AcceptInviteToFileManager::acceptInviteToFileIqReceived, &XMPPClient::onAcceptInviteToFileIqReceived);
    _addManager(&iq::RejectInviteToFileManager::rejectInviteToFileIqReceived, &XMPPClient::onRejectInviteToFileIqReceived);
    _addManager(&iq::StopFilePresentationManager::stopFilePresentationIqReceived, &XMPPClient::onStopFilePresentationIqReceived);
    _addManager(&iq::LeaveFilePresentationManager::leaveFilePresentationIqReceived, &XMPPClient::onLeaveFilePresentationIqReceived);
    _addManager(&iq::OpeningFileManager::openingFileIqReceived, &XMPPClient::onOpeningFileIqReceived);
    _addManager(&iq::ClosingFileManager::closingFileIqReceived, &XMPPClient::onClosingFileIqReceived);
    _addManager(&iq::GetHubJidManager::getHubJidIqReceived, &XMPPClient::onGetHubJidIqReceived);
    _addManager(&iq::OpenWorkspaceManager::openWorkspaceIqReceived, &XMPPClient::onOpenWorkspaceIqReceived);
    _addManager(&iq::JoinWorkspaceManager::joinWorkspaceIqReceived, &XMPPClient::onJoinWorkspaceIqReceived);
    _addManager(&iq::LeaveWorkspaceManager::leaveWorkspaceIqReceived, &XMPPClient::onLeaveWorkspaceIqReceived);
    _addManager(&iq::WorkspaceJoinedManager::workspaceJoinedIqReceived, &XMPPClient::onWorkspaceJoinedIqReceived);
    _addManager(&iq::WorkspaceLeftManager::workspaceLeftIqReceived, &XMPPClient::onWorkspaceLeftIqReceived);
    _addManager(&iq::WorkspaceDeletedManager::workspaceDeletedIqReceived, &XMPPClient::onWorkspaceDeletedIqReceived);
    _addManager(&iq::WorkspaceNameChangedManager::workspaceNameChangedIqReceived, &XMPPClient::onWorkspaceNameChangedIqReceived);
    _addManager(&iq::WorkspaceSavedManager::workspaceSavedIqReceived, &XMPPClient::onWorkspaceSavedIqReceived);
    _addManager(&iq::ItemCreatedManager::itemCreatedIqReceived, &XMPPClient::onItemCreatedIqReceived);
    _addManager(&iq::ItemUpdatedManager::itemUpdatedIqReceived, &XMPPClient::onItemUpdatedIqReceived);
    _addManager(&iq::ItemDeletedManager::itemDeletedIqReceived, &XMPPClient::onItemDeletedIqReceived);
    _addManager(&iq::FileCreatedManager::fileCreatedIqReceived, &XMPPClient::onFileCreatedIqReceived);
    _addManager(&iq::FileDeletedManager::fileDeletedIqReceived, &XMPPClient::onFileDeletedIqReceived);
    _addManager(&iq::FileReplacedManager::fileReplacedIqReceived, &XMPPClient::onFileReplacedIqReceived);
    _addManager(&iq::OpenFileManager::openFileIqReceived, &XMPPClient::onOpenFileIqResponseReceived);
    _addManager(&iq::CloseFileManager::closeFileIqReceived, &XMPPClient::onCloseFileIqResponseReceived);
    _addManager(&iq::FileOpenedManager::fileOpenedIqReceived, &XMPPClient::onFileOpenedIqReceived);
    _addManager(&iq::FileClosedManager::fileClosedIqReceived, &XMPPClient::onFileClosedIqReceived);
    _addManager(&iq::FilePreviewUpdatedManager::filePreviewUpdatedIqReceived, &XMPPClient::onFilePreviewUpdatedIqReceived);
    _addManager(&iq::FilePreviewFailedManager::filePreviewFailedIqReceived, &XMPPClient::onFilePreviewFailedIqReceived);
    _addManager(&iq::UndoRedoStatusManager::undoRedoStatusIqReceived, &XMPPClient::onUndoRedoStatusIqReceived);
    _addManager(&iq::OpenBoardManager::openBoardIqReceived, &XMPPClient::onOpenBoardIqReceived);
    _addManager(&iq::CloseBoardManager::closeBoardIqReceived, &XMPPClient::onCloseBoardIqReceived);
    _addManager(&iq::BoardOpenedManager::boardOpenedIqReceived, &XMPPClient::onBoardOpenedIqReceived);
    _addManager(&iq::BoardClosedManager::boardClosedIqReceived, &XMPPClient::onBoardClosedIqReceived);
    _addManager(&iq::BoardsOrderManager::boardsOrderIqReceived, &XMPPClient::onBoardsOrderUpdatedIqReceived);
    _addManager(&iq::BoardCreatedManager::boardCreatedIqReceived, &XMPPClient::onBoardCreatedIqReceived);
    _addManager(&iq::BoardDeletedManager::boardDeletedIqReceived, &XMPPClient::onBoardDeletedIqReceived);
    _addManager(&iq::BoardNameChangedManager::boardNameChangedIqReceived, &XMPPClient::onBoardNameChangedIqReceived);
    _addManager(&iq::BoardThumbnailGeneratedManager::boardThumbnailGeneratedIqReceived, &XMPPClient::onBoardThumbnailGeneratedIqReceived);
}

// Hands the managers to the library client, which becomes their owner. m_managers keeps plain
// pointers that must not be deleted from then on.
void XMPPClient::addExtensions()
{
    if (!m_client) {
        qWarning() << Q_FUNC_INFO << "Impossible add extensions QXMMPClient is NULL.";
        return;
    }
    for (QXmppClientExtension* manager : qAsConst(m_managers))
        m_client->addExtension(manager);
}

// To be called once for each library client: Qt does not merge equal connections, so a second call
// would run every slot here twice per signal.
void XMPPClient::makeConnections()
{
    if (!m_client) {
        qWarning() << Q_FUNC_INFO << "Impossible add extensions QXMMPClient is NULL.";
        return;
    }
    connect(m_client, &QXmppClient::connected, this, &XMPPClient::onConnected);
    connect(m_client, &QXmppClient::disconnected, this, &XMPPClient::onDisconnected);
    connect(m_client, &QXmppClient::error, this, &XMPPClient::onError);
    connect(m_client, &QXmppClient::stateChanged, this, &XMPPClient::onStateChanged);
    connect(m_client, &QXmppClient::iqReceived, this, &XMPPClient::onIqReceived);
    connect(m_client, &QXmppClient::messageReceived, this, &XMPPClient::onMessageReceived);
    connect(m_client, &QXmppClient::sslErrors, this, &XMPPClient::onSSLErrors);
    connect(m_client, &QXmppClient::presenceReceived, this, &XMPPClient::onPresenceReceived);
    connect(m_client, &QXmppClient::loggerChanged, this, &XMPPClient::onLoggerChanged);
    connect(m_client, &QXmppLoggable::logMessage, this, &XMPPClient::onLogMessage);
}

// Compares without the resource, so a stanza from the component's address followed by "/x" matches
// as well. The address compared with is the one set by the latest accepted login.
bool XMPPClient::_isHubServer(const QString& from) const
{
    return sameAddress(QXmppUtils::jidToBareJid(from), m_hubComponentAddress);
}

// Returns a copy taken under the lock. The state may change right afterwards, so code that tests
// and then changes it must hold the mutex over both steps, as login does.
XMPPClient::LoginState XMPPClient::_state() const
{
    QMutexLocker lock(&m_stateMutex);
    return m_loginState;
}

// Reads the old state and writes the new one under one lock. Callers choose their signal by the
// result, so when two events end the same session only the first sees Connecting or Connected.
XMPPClient::LoginState XMPPClient::_setState(LoginState state)
{
    QMutexLocker lock(&m_stateMutex);
    const LoginState previous = m_loginState;
    m_loginState = state;
    return previous;
}

// Addresses the request to the hub server, records it and sends it. After true, the entry leaves
// the table through an answer, an error, the time-out or the end of the connection; after false,
// no signal follows. When not connected, jid is empty and sendPacket refuses the stanza.
bool XMPPClient::_sendRequest(iq::HubIq& request, RequestKind kind, const QString& subject)
{
    request.setFrom(jid());
    request.setTo(m_hubComponentAddress);
    const QString id = request.id();
    // In place before the send: the answer may arrive while the send is still on the stack.
    m_pendingRequests.insert(id, { kind, subject });
    if (!sendPacket(request)) {
        // The caller learns it from the result; nothing follows later.
        m_pendingRequests.remove(id);
        return false;
    }
    // The time-out is not cancelled when an answer comes: _onRequestTimeout then finds no entry
    // and does nothing. The id is captured by value, because the request is a local variable of
    // the caller.
    ManualClock::after(m_clock, m_requestTimeoutMs, this, [this, id] { _onRequestTimeout(id); });
    return true;
}

// Returning without filling the authenticator means that no credentials are given to the proxy.
// They are handed out at most once per login.
void XMPPClient::_onProxyAuthenticationRequired(const QNetworkProxy& proxy, QAuthenticator* authenticator)
{
    if (!authenticator)
        return;
    if (m_proxyChallengeAnswered) {
        // The same credentials again would only be refused again.
        qWarning() << Q_FUNC_INFO << "The proxy" << proxy.hostName() << proxy.port() << "refused the credentials";
        return;
    }
    QString user;
    QString password;
    const auto& answer = m_loginProxySettings.answerChallenge;
    // The settings' callback decides for the very proxy that asks and supplies the credentials.
    // Without a callback they are withheld.
    if (!answer || !answer(proxy, &user, &password)) {
        qWarning() << Q_FUNC_INFO << "Proxy credentials withheld from" << proxy.hostName() << proxy.port()
                   << ": it is not the proxy the hub is configured with";
        return;
    }
    if (user.isEmpty()) {
        qWarning() << Q_FUNC_INFO << "The proxy" << proxy.hostName() << proxy.port() << "asks for credentials and none are set";
        return;
    }
    authenticator->setUser(user);
    authenticator->setPassword(password);
    // Set only when credentials were really given, so a challenge that was turned down does not
    // use up the one answer of this login.
    m_proxyChallengeAnswered = true;
}

// Runs for answered requests too; a missing entry is the normal case, not an error.
void XMPPClient::_onRequestTimeout(const QString& id)
{
    auto it = m_pendingRequests.find(id);
    if (it == m_pendingRequests.end())
        return;
    const PendingRequest request = it.value();
    m_pendingRequests.erase(it);
    _emitRequestError(request, kNoAnswerCode);
}

// Claims an answer for a request of the given kind. True removes the entry, so a second answer
// with the same id gets false. On false the table is unchanged and the caller should ignore the
// stanza. The request pointer may be null when the caller does not need the details.
bool XMPPClient::_takeAnswer(const QXmppIq& answer, RequestKind kind, PendingRequest* request)
{
    auto it = m_pendingRequests.find(answer.id());
    if (it == m_pendingRequests.end() || it->kind != kind || !_isHubServer(answer.from()))
        return false;
    if (request)
        *request = it.value();
    m_pendingRequests.erase(it);
    return true;
}

void XMPPClient::_emitRequestError(const PendingRequest& request, int code)
{
    // There is no default branch: a new RequestKind needs its own case here, or its failures would
    // go unreported.
    switch (request.kind) {
    case GetHubJid:
        emit getHubIdNotExist();
        break;
    case LookUpHubJid:
        emit hubJidLookUpFailed(request.subject);
        break;
    case OpenWorkspace:
        emit openWorkspaceError(code);
        break;
    case JoinWorkspace:
        emit joinWorkspaceError(code);
        break;
    case LeaveWorkspace:
        emit leaveWorkspaceError(code);
        break;
    case OpenFile:
        emit openFileError(code);
        break;
    case CloseFile:
        emit closeFileError(code);
        break;
    case OpenBoard:
        emit openBoardError(code);
        break;
    case CloseBoard:
        emit closeBoardError(code);
        break;
    }
}

// Each waiting request gets its error signal with kNoAnswerCode, the same code as a time-out. The
// hash has no fixed order, so receivers must not rely on the order of sending. Hub-to-hub stanzas
// are forgotten without a deliveryFailed.
void XMPPClient::_failPendingRequests()
{
    // No answer can come on a closed connection. The table is emptied first: a receiver may
    // send a new request from its handler.
    const QHash<QString, PendingRequest> pending = std::exchange(m_pendingRequests, {});
    for (const PendingRequest& request : pending)
        _emitRequestError(request, kNoAnswerCode);
    m_sentSignals.clear();
}

void XMPPClient::_onLoginTimeout()
{
    {
        // The state is set before the stream is closed below, so that onDisconnected finds
        // Disconnected and does not emit loginFail a second time.
        QMutexLocker lock(&m_stateMutex);
        if (m_loginState != Connecting)
            return;
        m_loginState = Disconnected;
    }
    qWarning() << "XMPPClient::login: timeout";
    _failPendingRequests();
    // The attempt ends here: a connection that comes up later is not left open.
    if (m_client)
        m_client->disconnectFromServer();
    emit loginFail();
}

void XMPPClient::_startKeepAlive()
{
    // Clears a wait left from before, so that the new connection is not ended by an unanswered
    // ping of an older one.
    m_keepAliveAnswerTimer.stop();
    if (m_keepAliveInterval > 0)
        m_keepAliveTimer.start(m_keepAliveInterval * 1000);
}

void XMPPClient::_stopKeepAlive()
{
    m_keepAliveTimer.stop();
    m_keepAliveAnswerTimer.stop();
}

// Called at each tick of the interval. With an interval of 10 s and a time-out of 25 s, a ping
// goes out at 10 s, the ticks at 20 s and 30 s send nothing, and a server silent throughout is
// declared lost at 35 s.
void XMPPClient::_sendKeepAlivePing()
{
    if (_state() != Connected || !m_client) {
        _stopKeepAlive();
        return;
    }
    // While a ping awaits its answer no other goes out: its time-out must not move.
    if (m_keepAliveAnswerTimer.isActive())
        return;
    QXmppPingIq ping;
    // Goes to the server's own domain, not to the hub component, so it tests the connection and
    // not the hub service.
    ping.setTo(m_client->configuration().domain());
    // A ping that cannot be sent gets no answer either: the time-out settles it.
    m_client->sendPacket(ping);
    // Without a time-out the answer timer stays idle, and so the next tick sends another ping.
    if (m_keepAliveTimeout > 0)
        m_keepAliveAnswerTimer.start(m_keepAliveTimeout * 1000);
}

void XMPPClient::_onServerHeard()
{
    // Ends the wait for the ping's answer whatever the stanza is; ids are not compared. The
    // interval timer is left running, so pings keep their pace during traffic too.
    m_keepAliveAnswerTimer.stop();
}

void XMPPClient::_onKeepAliveTimeout()
{
    {
        // Acts on a live connection only: during a logout or after another handler has ended the
        // session there is nothing left to report.
        QMutexLocker lock(&m_stateMutex);
        if (m_loginState != Connected)
            return;
        m_loginState = Disconnected;
    }
    qWarning() << Q_FUNC_INFO << "The XMPP server did not answer the keep-alive within" << m_keepAliveTimeout << "s;"
               << "the connection is lost.";
    _stopKeepAlive();
    // Reported once the stream is closed (onDisconnected): while it is closing, the library
    // would ignore a new login from a receiver of the report.
    m_lossReportTimer.start();
    // The report timer has to be running before this call, because the library may announce the
    // disconnection from within it and onDisconnected looks at that timer. If closing takes longer
    // than the timer's 1000 ms, the timer makes the report and the late disconnection finds
    // nothing to add.
    if (m_client)
        m_client->disconnectFromServer();
}

void XMPPClient::_reportKeepAliveLoss()
{
    // Called by the timer or by onDisconnected, whichever comes first. Stopping the timer before
    // any signal goes out keeps the loss from being reported twice.
    m_lossReportTimer.stop();
    _failPendingRequests();
    emit error();
}

// Tells whether a hub-to-hub stanza is a message to relay. Gets and sets come from the other hub
// and pass; results and errors answer a stanza of ours, so they are settled here and go no
// further.
bool XMPPClient::_passesSignalingRelay(const QXmppIq& iq)
{
    if (iq.type() == QXmppIq::Get || iq.type() == QXmppIq::Set)
        return true;
    _settleSentSignal(iq);
    return false;
}

void XMPPClient::_settleSentSignal(const QXmppIq& iq)
{
    // The id finds the entry, but only the hub that was addressed may settle it. An answer from
    // elsewhere leaves the entry until it expires.
    auto it = m_sentSignals.find(iq.id());
    // The server may answer with the address in its normalised (lower-case) form.
    if (it != m_sentSignals.end() && sameAddress(it->addressee, iq.from())) {
        // Removed before deliveryFailed goes out, as its receiver may send another stanza and
        // change the table.
        m_sentSignals.erase(it);
        if (iq.type() == QXmppIq::Error) {
            const int code = _errorCode(iq.error());
            qWarning() << Q_FUNC_INFO << "A hub-to-hub message was not delivered to" << iq.from() << "error" << code;
            emit deliveryFailed(iq.from(), iq.id(), code);
        }
    }
}

// Gives one numeric code for a stanza error. A code in the error itself wins; otherwise the
// condition is looked up, so ItemNotFound without a code becomes 404 and Gone becomes 302.
int XMPPClient::_errorCode(const QXmppStanza::Error& error)
{
    if (error.code() != 0)
        return error.code();
    // Errors without a legacy code: the code their condition stands for.
    using Error = QXmppStanza::Error;
    struct ConditionsOfCode
    {
        int code;
        std::initializer_list<Error::Condition> conditions;
    };
    // Static, so the table is built once and the arrays behind the initializer lists, which do not
    // own their elements, live as long as it does.
    static const ConditionsOfCode codes[] = {
        { 400, { Error::BadRequest, Error::JidMalformed, Error::UnexpectedRequest } },
        { 401, { Error::NotAuthorized } },
        { 403, { Error::Forbidden, Error::PolicyViolation } },
        { 404, { Error::ItemNotFound, Error::RecipientUnavailable, Error::RemoteServerNotFound } },
        { 405, { Error::NotAllowed } },
        { 406, { Error::NotAcceptable } },
        { 407, { Error::RegistrationRequired, Error::SubscriptionRequired } },
        { 409, { Error::Conflict } },
        { 501, { Error::FeatureNotImplemented } },
        { 503, { Error::ServiceUnavailable } },
        { 504, { Error::RemoteServerTimeout } },
        { 302, { Error::Gone, Error::Redirect } },
    };
    // No condition stands in two rows, so the order of the rows does not affect the result. Keep
    // it so when adding one.
    for (const ConditionsOfCode& entry : codes) {
        if (std::find(entry.conditions.begin(), entry.conditions.end(), error.condition()) != entry.conditions.end())
            return entry.code;
    }
    // Conditions without a row, and errors with no condition set, end up here as a general
    // failure.
    return 500;
}

} // namespace xmpp
