/*
 * Runs one Engine.IO session at a time over a WebSocket and makes it again after a loss. An
 * attempt goes from Connecting to Handshaking once the socket is up, and to Open once the server's
 * open packet is read; a loss leads to Waiting until the reconnect timer fires, and close() leads
 * to Idle. Socket errors, timeouts and a close by the server meet in _lostPrivate, which schedules
 * the retry while m_wanted holds. The namespace table outlives the sockets, so a new session asks
 * for its entries again. Received events go into the queue shared with the client.
 */
#include "socketio/Connection.h"

#include "app/Logging.h"

#include <QAuthenticator>
#include <QNetworkRequest>
#include <QSslCertificate>
#include <QUrlQuery>
#include <QWebSocket>

namespace socketio {

namespace {

// An incoming message this many times the limit is refused by the WebSocket itself, which
// closes the connection, so that a hostile server cannot make us hold a message of any size.
constexpr qint64 kHardLimitFactor = 8;
// A WebSocket frame's header: two bytes, eight of extended length, four of mask.
constexpr qint64 kMaxFrameHeaderBytes = 14;

// Builds the address the WebSocket opens. An https address with path /hub and query a=1 becomes
// wss with path /socket.io/ and query a=1&EIO=4&transport=websocket. Another scheme or an empty
// host gives an empty URL, which open() refuses.
QUrl engineEndpoint(const ClientOptions& options)
{
    QUrl endpoint = options.url;
    const QString scheme = endpoint.scheme().toLower();
    if (scheme == QLatin1String("https") || scheme == QLatin1String("wss"))
        endpoint.setScheme(QStringLiteral("wss"));
    else if (scheme == QLatin1String("http") || scheme == QLatin1String("ws"))
        endpoint.setScheme(QStringLiteral("ws"));
    else
        return QUrl();
    if (endpoint.host().isEmpty())
        return QUrl();
    endpoint.setPath(options.path.isEmpty() ? QStringLiteral("/socket.io/") : options.path);
    QUrlQuery query(endpoint);
    // Removed first, so that an address that already carries these two does not end up with them
    // twice.
    query.removeAllQueryItems(QStringLiteral("EIO"));
    query.removeAllQueryItems(QStringLiteral("transport"));
    query.addQueryItem(QStringLiteral("EIO"), QStringLiteral("4"));
    query.addQueryItem(QStringLiteral("transport"), QStringLiteral("websocket"));
    endpoint.setQuery(query);
    endpoint.setFragment(QString());
    return endpoint;
}

} // namespace

// The timers are members but still take this object as parent: moveToThread moves children along,
// and a timer left behind in the old thread could not be started from the network thread.
Connection::Connection(const ClientOptions& options, std::shared_ptr<EventQueue> events)
    : m_options(options)
    , m_endpoint(engineEndpoint(options))
    , m_logUrl(options.url.toString(QUrl::RemoveUserInfo))
    , m_backoff(options.reconnectDelayMs, options.reconnectDelayMaxMs, options.reconnectJitter)
    , m_connectTimer(this)
    , m_heartbeatTimer(this)
    , m_reconnectTimer(this)
    , m_events(std::move(events))
    , m_droppedLogTimer(this)
{
    m_sslConfiguration = QSslConfiguration::defaultConfiguration();
    m_sslConfiguration.setPeerVerifyMode(QSslSocket::VerifyPeer);
    if (!options.caCertificatesFile.isEmpty()) {
        const QList<QSslCertificate> authorities = QSslCertificate::fromPath(options.caCertificatesFile, QSsl::Pem);
        if (authorities.isEmpty())
            LOG_WARN << "No CA certificate in" << options.caCertificatesFile;
        // Added to the default authorities, not put in their place; an empty list changes nothing.
        m_sslConfiguration.addCaCertificates(authorities);
    }
    if (!m_endpoint.isValid())
        LOG_WARN << "Not a socket.io server address:" << options.url.toString(QUrl::RemoveUserInfo);

    m_connectTimer.setSingleShot(true);
    m_heartbeatTimer.setSingleShot(true);
    m_reconnectTimer.setSingleShot(true);
    connect(&m_connectTimer, &QTimer::timeout, this, &Connection::_onConnectTimeout);
    connect(&m_heartbeatTimer, &QTimer::timeout, this, &Connection::_onHeartbeatTimeout);
    connect(&m_reconnectTimer, &QTimer::timeout, this, &Connection::_connectPrivate);
    m_droppedLogTimer.setSingleShot(true);
    connect(&m_droppedLogTimer, &QTimer::timeout, this, &Connection::_logDroppedPrivate);
}

Connection::~Connection()
{
    _teardownSocketPrivate();
}

void Connection::open()
{
    // A second open() leaves the running session, or the wait for the next attempt, as it is.
    if (m_wanted)
        return;
    if (!m_endpoint.isValid()) {
        LOG_WARN << "No connection without a server address";
        return;
    }
    m_wanted = true;
    m_backoff.reset();
    _connectPrivate();
}

void Connection::close()
{
    m_wanted = false;
    m_reconnectTimer.stop();
    // True also for an attempt still under way, which then reports closed. In Waiting the loss has
    // already been reported, so no second signal follows.
    const bool wasConnected = m_state != State::Idle && m_state != State::Waiting;
    if (m_state == State::Open && m_socket) {
        // A goodbye the server can tell from a lost connection; close() sends what is queued.
        QWebSocket* socket = m_socket;
        // Detached before closing, for two reasons: the socket's disconnected signal must not be
        // taken for a loss, and the teardown below must not abort the socket before the close
        // packet has gone out.
        m_socket = nullptr;
        disconnect(socket, nullptr, this, nullptr);
        socket->sendTextMessage(encodeEnginePacket(EngineType::Close));
        socket->close();
        socket->deleteLater();
    }
    // Still needed after the branch above: it stops the timers, and aborts a socket that had not
    // reached Open.
    _teardownSocketPrivate();
    _closeNamespacesPrivate();
    m_state = State::Idle;
    if (wasConnected)
        emit closed(QStringLiteral("closed by the client"));
}

void Connection::connectNamespace(const QString& nsp, const QJsonObject& auth)
{
    // Creates the entry, or finds the one there, and keeps the auth for later sessions. Outside
    // Open nothing is sent now; _onOpenPacket sends the request. New auth for a namespace already
    // asked for is used the next time it is asked.
    Namespace& entry = m_namespaces[nsp];
    entry.auth = auth;
    if (m_state == State::Open && !entry.asked)
        _sendNamespaceConnectPrivate(nsp, entry);
}

void Connection::disconnectNamespace(const QString& nsp)
{
    const auto found = m_namespaces.find(nsp);
    if (found == m_namespaces.end())
        return;
    const bool wasOpen = found->open;
    // Once the entry is gone, a packet still on its way for this namespace is dropped in
    // _onSocketIoPacket, and a reconnection no longer asks for it.
    m_namespaces.erase(found);
    if (m_state == State::Open) {
        Packet packet;
        packet.type = PacketType::Disconnect;
        packet.nsp = nsp;
        _sendPrivate(encodeEnginePacket(EngineType::Message, encodePacket(packet)));
    }
    if (wasOpen)
        emit namespaceClosed(nsp);
}

void Connection::emitEvent(const QString& nsp, const QString& event, const QJsonArray& args, qint64 ackId)
{
    // Not queued for later: an event for a namespace that is not open is dropped.
    const auto found = m_namespaces.constFind(nsp);
    if (m_state != State::Open || found == m_namespaces.constEnd() || !found->open)
        return;
    Packet packet;
    packet.type = PacketType::Event;
    packet.nsp = nsp;
    packet.id = ackId;
    QJsonArray data = args;
    // The name travels as the first element: event "move" with arguments [1,2] is sent as
    // ["move",1,2]. _queueEventPrivate takes it off again on the way in.
    data.prepend(event);
    packet.data = data;
    const QString frame = encodeEnginePacket(EngineType::Message, encodePacket(packet));
    const qint64 limit = _outgoingLimit();
    // Zero means the frame fits. The whole frame is measured, with its packet prefixes, not just
    // the arguments.
    if (const qint64 size = utf8SizeAbove(frame, limit)) {
        LOG_WARN << "Event" << event << "not sent:" << size << "bytes, more than the limit of" << limit;
        return;
    }
    _sendPrivate(frame);
}

// Starts one attempt, from open() or from the reconnect timer, with a fresh socket; the rest
// happens in the socket's signals.
void Connection::_connectPrivate()
{
    if (!m_wanted)
        return;
    _teardownSocketPrivate();
    m_state = State::Connecting;

    m_socket = new QWebSocket(QString(), QWebSocketProtocol::VersionLatest, this);
    m_socket->setProxy(m_options.proxy);
    m_socket->setSslConfiguration(m_sslConfiguration);
    // With the default limit of 1048576 this is 8388608 bytes. A message between the two still
    // arrives and is dropped in _onTextMessage, with the connection kept.
    const quint64 hardLimit = quint64(qMax(1, m_options.maxIncomingMessageBytes)) * kHardLimitFactor;
    m_socket->setMaxAllowedIncomingMessageSize(hardLimit);
    m_socket->setMaxAllowedIncomingFrameSize(hardLimit);

    connect(m_socket, &QWebSocket::connected, this, [this, hardLimit] {
        // Live commands are small and must not wait for the acknowledgement of the one before:
        // no Nagle delay. QWebSocket has no option for it; its TCP (or TLS) socket is its child.
        if (auto* transport = m_socket->findChild<QAbstractSocket*>(QString(), Qt::FindDirectChildrenOnly)) {
            transport->setSocketOption(QAbstractSocket::LowDelayOption, 1);
            // A server sending faster than this thread reads waits in TCP, not in our memory. The
            // WebSocket waits for a whole frame in this buffer: room for the largest one.
            transport->setReadBufferSize(qint64(hardLimit) + kMaxFrameHeaderBytes);
        }
        // The WebSocket is up but the session is not: the connect timer keeps running until the
        // open packet arrives.
        m_state = State::Handshaking;
    });
    connect(m_socket, &QWebSocket::disconnected, this, [this] {
        const QString reason = m_socket && m_socket->closeReason().size()
                                   ? m_socket->closeReason()
                                   : QStringLiteral("the connection closed");
        _lostPrivate(reason);
    });
    connect(m_socket, &QWebSocket::textMessageReceived, this, &Connection::_onTextMessage);
    connect(m_socket, &QWebSocket::binaryMessageReceived, this, [](const QByteArray& message) {
        LOG_WARN << "Binary message of" << message.size() << "bytes dropped";
    });
    // One failure may raise both this and disconnected. The first to reach _lostPrivate
    // disconnects the socket's signals, so the failure counts as one attempt.
    connect(m_socket, QOverload<QAbstractSocket::SocketError>::of(&QWebSocket::error), this, &Connection::_onSocketError);
    connect(m_socket, &QWebSocket::sslErrors, this, &Connection::_onSslErrors);
    connect(m_socket, &QWebSocket::proxyAuthenticationRequired, this, &Connection::_onProxyAuthenticationRequired);

    // Started before the socket opens, so that one limit covers the proxy, TLS, the WebSocket
    // upgrade and the wait for the open packet.
    m_connectTimer.start(qMax(1, m_options.connectTimeoutMs));
    m_socket->open(QNetworkRequest(m_endpoint));
}

// The common end of a session or attempt that was not ended by close(). It takes the socket down,
// reports what closed and, while the connection is wanted, starts the wait for the next attempt.
void Connection::_lostPrivate(const QString& reason)
{
    if (m_state == State::Idle || m_state == State::Waiting)
        return;
    // Read before the state changes below; it decides which of the two log lines is written.
    const bool wasOpen = m_state == State::Open;
    _teardownSocketPrivate();
    _closeNamespacesPrivate();
    m_state = m_wanted ? State::Waiting : State::Idle;
    if (wasOpen)
        LOG_WARN << "Connection to" << m_logUrl << "lost:" << reason;
    // Sent for a failed attempt as well, so a receiver can get closed several times without an
    // opened in between.
    emit closed(reason);
    // Looked at after the signals, since a directly connected slot may have called close() and no
    // timer must start then.
    if (!m_wanted)
        return;
    // With the default options the first wait is 500 to 1500 ms and the second 1000 to 3000 ms.
    const int delay = m_backoff.next();
    const int attempt = m_backoff.attempts();
    // Every attempt of a long outage would flood the log: the first ones, then fewer and fewer.
    if (!wasOpen && _shouldLogAttempt(attempt))
        LOG_INFO << "Cannot reach" << m_logUrl << "(" << reason << "), attempt" << attempt
                 << "; next in" << delay << "ms";
    emit reconnecting(attempt, delay);
    m_reconnectTimer.start(delay);
}

void Connection::_teardownSocketPrivate()
{
    m_connectTimer.stop();
    m_heartbeatTimer.stop();
    if (!m_socket)
        return;
    QWebSocket* socket = m_socket;
    m_socket = nullptr;
    // Must come before abort(), which can emit disconnected at once and would lead back into
    // _lostPrivate.
    disconnect(socket, nullptr, this, nullptr);
    socket->abort();
    // Not a plain delete: this often runs inside a slot called by the socket itself, which still
    // needs the object when the slot returns.
    socket->deleteLater();
}

void Connection::_closeNamespacesPrivate()
{
    for (auto it = m_namespaces.begin(); it != m_namespaces.end(); ++it) {
        // Cleared for entries that were asked but not yet answered too; the request died with its
        // session. The entries stay, with their auth, for the next one.
        it->asked = false;
        if (!it->open)
            continue;
        it->open = false;
        emit namespaceClosed(it.key());
    }
}

void Connection::_sendPrivate(const QString& frame)
{
    if (m_socket)
        m_socket->sendTextMessage(frame);
}

void Connection::_sendNamespaceConnectPrivate(const QString& nsp, Namespace& entry)
{
    // Keeps connectNamespace from sending a second request while the first is unanswered or the
    // namespace is open.
    entry.asked = true;
    Packet packet;
    packet.type = PacketType::Connect;
    packet.nsp = nsp;
    if (!entry.auth.isEmpty())
        packet.data = entry.auth;
    _sendPrivate(encodeEnginePacket(EngineType::Message, encodePacket(packet)));
}

// Passes a frame through three checks before acting on it: its size, its Engine.IO form, and the
// state. During the handshake an open packet alone counts; afterwards messages go on to
// _onSocketIoPacket.
void Connection::_onTextMessage(const QString& frame)
{
    const qint64 limit = qMax(1, m_options.maxIncomingMessageBytes);
    if (const qint64 size = utf8SizeAbove(frame, limit)) {
        LOG_WARN << "Message of" << size << "bytes dropped: more than the limit of" << limit;
        return;
    }
    const std::optional<EnginePacket> packet = decodeEnginePacket(frame);
    if (!packet) {
        LOG_WARN << "Not an Engine.IO packet, dropped:" << frame.left(64);
        return;
    }
    if (m_state == State::Handshaking) {
        if (packet->type == EngineType::Open)
            _onOpenPacket(packet->data);
        else
            LOG_WARN << "Packet before the handshake dropped:" << frame.left(64);
        return;
    }
    if (m_state != State::Open)
        return;
    switch (packet->type) {
    case EngineType::Ping:
        // The server sends the pings, and their absence shows a dead link. With an interval of
        // 25000 ms and a timeout of 20000, the next must come within 45000 ms. Other traffic does
        // not restart the timer.
        m_heartbeatTimer.start(m_handshake.pingIntervalMs + m_handshake.pingTimeoutMs);
        _sendPrivate(encodeEnginePacket(EngineType::Pong, packet->data));
        break;
    case EngineType::Message:
        _onSocketIoPacket(packet->data);
        break;
    case EngineType::Close:
        // Treated like a lost connection: the client reconnects unless close() was called.
        _lostPrivate(QStringLiteral("the server closed the session"));
        break;
    case EngineType::Open:
        LOG_WARN << "Second open packet dropped";
        break;
    case EngineType::Pong:
    case EngineType::Upgrade:
    case EngineType::Noop:
        break;
    }
}

void Connection::_onOpenPacket(const QString& data)
{
    QString error;
    const std::optional<Handshake> handshake = decodeHandshake(data, &error);
    if (!handshake) {
        LOG_WARN << "Handshake refused:" << error;
        // A handshake that cannot be read is retried with the growing wait, like a failed
        // connection.
        _lostPrivate(error);
        return;
    }
    m_handshake = *handshake;
    m_state = State::Open;
    m_connectTimer.stop();
    // Reset here and not when the WebSocket connects, so that a server that accepts connections
    // but gives no valid handshake still meets growing waits.
    m_backoff.reset();
    m_heartbeatTimer.start(m_handshake.pingIntervalMs + m_handshake.pingTimeoutMs);
    LOG_INFO << "Connected to" << m_logUrl << "ping interval" << m_handshake.pingIntervalMs
             << "ms, timeout" << m_handshake.pingTimeoutMs << "ms";
    // Comes before the namespace requests, so that a receiver sees opened ahead of any
    // namespaceOpened of this session.
    emit opened(m_handshake.sid);
    for (auto it = m_namespaces.begin(); it != m_namespaces.end(); ++it)
        _sendNamespaceConnectPrivate(it.key(), it.value());
}

void Connection::_onSocketIoPacket(const QString& message)
{
    QString error;
    const std::optional<Packet> packet = decodePacket(message, &error);
    if (!packet) {
        LOG_WARN << "Packet dropped (" << error << "):" << message.left(64);
        return;
    }
    const auto found = m_namespaces.find(packet->nsp);
    if (found == m_namespaces.end()) {
        LOG_WARN << "Packet for namespace" << packet->nsp << "that was not asked for, dropped";
        return;
    }
    switch (packet->type) {
    case PacketType::Connect:
        // A repeated Connect for an open namespace is ignored, so namespaceOpened comes once per
        // opening.
        if (!found->open) {
            found->open = true;
            emit namespaceOpened(packet->nsp);
        }
        break;
    case PacketType::Disconnect:
        // The server let the namespace go; it is asked again after the next reconnection.
        LOG_WARN << "The server closed the namespace" << packet->nsp;
        // Also lets connectNamespace ask again within this session.
        found->asked = false;
        if (found->open) {
            found->open = false;
            emit namespaceClosed(packet->nsp);
        }
        break;
    case PacketType::ConnectError:
        LOG_WARN << "The server refused the namespace" << packet->nsp << ":" << packet->data;
        // The entry stays despite the refusal, so the namespace is asked for again on
        // reconnection, or sooner through connectNamespace.
        found->asked = false;
        if (found->open) {
            found->open = false;
            emit namespaceClosed(packet->nsp);
        }
        emit namespaceError(packet->nsp, packet->data);
        break;
    case PacketType::Event:
        // The size counts the whole message text as UTF-16: 100 characters count as 200 bytes.
        // Events for a namespace not open are dropped without a log line.
        if (found->open)
            _queueEventPrivate(packet->nsp, packet->data.toArray(), qint64(message.size()) * qint64(sizeof(QChar)));
        break;
    case PacketType::Ack:
        // In order with the events: what came before it was sent before the server handled the
        // event it acknowledges.
        if (found->open) {
            EventQueue::Event ack;
            ack.nsp = packet->nsp;
            ack.args = packet->data.toArray();
            ack.ackId = packet->id;
            if (m_events->push(std::move(ack), true) == EventQueue::Push::QueuedFirst)
                emit eventsWaiting();
        }
        break;
    case PacketType::BinaryEvent:
    case PacketType::BinaryAck:
        // Binary packets are not used here.
        break;
    }
}

void Connection::_onSocketError(QAbstractSocket::SocketError error)
{
    Q_UNUSED(error)
    const QString reason = m_socket ? m_socket->errorString() : QStringLiteral("socket error");
    _lostPrivate(reason);
}

void Connection::_onSslErrors(const QList<QSslError>& errors)
{
    // Never ignored: the handshake fails and the attempt ends.
    for (const QSslError& error : errors)
        LOG_WARN << "TLS error with" << m_options.url.host() << ":" << error.errorString();
}

void Connection::_onProxyAuthenticationRequired(const QNetworkProxy& proxy, QAuthenticator* authenticator)
{
    // The socket has already offered the proxy's own user and password when it has them; there
    // is nothing else to offer, and the attempt fails.
    Q_UNUSED(authenticator)
    if (proxy.user().isEmpty())
        LOG_WARN << "The proxy" << proxy.hostName() << "asks for credentials and none are set";
    else
        LOG_WARN << "The proxy" << proxy.hostName() << "refused the credentials of" << proxy.user();
}

// Catches a link that died without the socket noticing, where neither an error nor disconnected
// would arrive.
void Connection::_onHeartbeatTimeout()
{
    LOG_WARN << "No ping from" << m_logUrl << "within"
             << m_handshake.pingIntervalMs + m_handshake.pingTimeoutMs << "ms";
    _lostPrivate(QStringLiteral("ping timeout"));
}

void Connection::_onConnectTimeout()
{
    _lostPrivate(QStringLiteral("connect timeout"));
}

void Connection::_queueEventPrivate(const QString& nsp, QJsonArray args, qint64 bytes)
{
    EventQueue::Event event;
    event.nsp = nsp;
    // Removes the name, so that only the arguments remain: ["move",1,2] gives the name "move" and
    // the arguments [1,2].
    event.name = args.takeAt(0).toString();
    event.args = std::move(args);
    event.bytes = bytes;
    switch (m_events->push(std::move(event))) {
    case EventQueue::Push::QueuedFirst:
        // One signal is enough: the client's delivery goes on by itself until the queue is empty,
        // so events pushed meanwhile need no further call.
        emit eventsWaiting();
        break;
    case EventQueue::Push::Queued:
        break;
    case EventQueue::Push::Refused:
        // Counted, and told at once when nothing was told for a second, else at the second's end.
        ++m_droppedSinceLog;
        // The running timer marks the quiet second. A first drop is logged at once; 300 more
        // within that second give one line at its end.
        if (!m_droppedLogTimer.isActive())
            _logDroppedPrivate();
        break;
    }
}

void Connection::_logDroppedPrivate()
{
    // The timer ran out with nothing dropped: it is not started again, so the next drop is logged
    // at once.
    if (m_droppedSinceLog == 0)
        return;
    LOG_WARN << m_droppedSinceLog << "received events dropped from" << m_logUrl
             << ": the client's thread has not yet taken the" << m_events->size() << "before them (at most"
             << m_events->maxEvents() << "events and" << m_events->maxBytes() << "bytes wait)";
    m_droppedSinceLog = 0;
    m_droppedLogTimer.start(1000);
}

// The smaller of the client's own limit and the server's: with 1048576 here and 1000000 from the
// handshake, 1000000. A maxPayload of zero sets no limit.
qint64 Connection::_outgoingLimit() const
{
    qint64 limit = qMax(1, m_options.maxOutgoingMessageBytes);
    if (m_handshake.maxPayload > 0)
        limit = qMin(limit, m_handshake.maxPayload);
    return limit;
}

// True for powers of two: attempts 1, 2, 4, 8 and 16 are logged, while 6 is not, since 6 & 5 is 4.
// Zero would pass the bit test and is excluded on its own.
bool Connection::_shouldLogAttempt(int attempt)
{
    return attempt > 0 && (attempt & (attempt - 1)) == 0;
}

} // namespace socketio
