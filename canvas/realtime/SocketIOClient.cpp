/*
 * Holds one socket.io connection and keeps the hub in at most one room on it. A join request is
 * remembered until leaveRoom, so it can be sent when the namespace opens and sent again after a
 * reconnection. Each join waits for its own acknowledgement or for the timer, whichever comes
 * first, and both end in the same confirmation. Events in and out pass the same size limit.
 * Workspace, board and token have to be set before connectToRoom.
 */
#include "canvas/realtime/SocketIOClient.h"

#include "app/AppConfiguration.h"
#include "app/Logging.h"
#include "socketio/Client.h"
#include "socketio/Packet.h"

#include <QJsonObject>
#include <QTimer>
#include <QUrl>

SocketIOClient::Settings SocketIOClient::Settings::fromConfiguration(const AppConfiguration& configuration)
{
    Settings settings;
    // The constructor takes an empty url as "no server": no connection is made then.
    settings.connection.url = QUrl(configuration.realtimeUrl());
    settings.connection.caCertificatesFile = configuration.restCaCertificates();
    settings.serialNumber = configuration.serialNumber();
    return settings;
}

SocketIOClient::SocketIOClient(const Settings& settings, QObject* parent)
    : QObject(parent)
    , m_serverUrl(settings.connection.url.toString(QUrl::RemoveUserInfo))
    , m_serialNumber(settings.serialNumber)
    , m_connection(settings.connection)
    , m_joinConfirmTimer(new QTimer(this))
{
    m_joinConfirmTimer->setSingleShot(true);
    // At least 1 ms, so a zero or negative setting still gives a valid interval.
    m_joinConfirmTimer->setInterval(qMax(1, settings.joinConfirmTimeoutMs));
    connect(m_joinConfirmTimer, &QTimer::timeout, this, [this] {
        // Nothing is left to confirm if the room was left or the acknowledgement came first.
        if (!m_inRoom || m_joined)
            return;
        LOG_WARN << "The room server did not confirm joining the room of board" << m_roomBoardUuid << "within"
                 << m_joinConfirmTimer->interval() << "ms: its live commands count from now";
        _confirmJoinPrivate();
    });
    if (m_serverUrl.isEmpty()) {
        LOG_WARN << "No url for SocketIO server specified";
        return;
    }
    LOG_INFO << "SocketIO server url" << m_serverUrl;
    if (!settings.connectWithFirstRoom)
        _connect();
}

SocketIOClient::~SocketIOClient() = default;

void SocketIOClient::setApiToken(const QString& token)
{
    m_apiToken = token;
}

void SocketIOClient::setWorkspaceUuid(const QString& uuid)
{
    m_workspaceUuid = uuid;
}

void SocketIOClient::setBoardUuid(const QString& uuid)
{
    m_boardUuid = uuid;
}

void SocketIOClient::connectToRoom()
{
    // Covers connectWithFirstRoom: the first join makes the connection. Without a url m_client
    // stays null and the request is dropped below.
    if (!m_client && !m_serverUrl.isEmpty())
        _connect();
    if (!m_client)
        return;
    m_inRoom = true;
    // Copied, so that setters called later do not change which room a reconnection joins.
    m_roomWorkspaceUuid = m_workspaceUuid;
    m_roomBoardUuid = m_boardUuid;
    // Clears the previous room's state at once; otherwise hasJoinedRoom would stay true for the
    // new room until its join is sent.
    _forgetJoinPrivate();
    if (isConnected())
        _sendJoinPrivate();
    else
        LOG_INFO << "Not connected yet: the room of board" << m_roomBoardUuid << "is joined on connection";
}

void SocketIOClient::leaveRoom()
{
    // Cleared even when the event below cannot be sent, so a later reconnection does not bring the
    // hub back into the room.
    m_inRoom = false;
    _forgetJoinPrivate();
    // Uses the board uuid stored now, so leave before setBoardUuid names the next board.
    sendEvent(m_leaveRoomEvent, m_boardUuid);
}

void SocketIOClient::sendEvent(const QString& name, const QString& value)
{
    if (!isConnected())
        return;
    // An oversized value is dropped whole, never cut, as part of a command would be of no use to
    // the receiver.
    if (const qint64 size = socketio::utf8SizeAbove(value, maxCommandBytes)) {
        LOG_WARN << "Event" << name << "not sent:" << size << "bytes, more than" << maxCommandBytes;
        return;
    }
    m_client->emitEvent(m_namespacePath, name, QJsonArray { value });
}

void SocketIOClient::sendRealtimeCommand(const QString& command)
{
    sendEvent(m_realtimeCommandEvent, command);
}

bool SocketIOClient::isConnected() const
{
    return m_client && m_client->isNamespaceOpen(m_namespacePath);
}

void SocketIOClient::_connect()
{
    // Signals are connected before open, so the first namespaceOpened cannot be missed.
    m_client = new socketio::Client(m_connection, this);
    connect(m_client, &socketio::Client::namespaceOpened, this, &SocketIOClient::_onNamespaceOpened);
    connect(m_client, &socketio::Client::eventReceived, this, &SocketIOClient::_onEventReceived);
    connect(m_client, &socketio::Client::acknowledged, this, &SocketIOClient::_onAcknowledged);
    // A room is not kept across connections: until it is joined again, nothing counts.
    connect(m_client, &socketio::Client::namespaceClosed, this, [this](const QString& nsp) {
        // m_inRoom is kept on purpose: it makes _onNamespaceOpened send the join again.
        if (nsp == m_namespacePath)
            _forgetJoinPrivate();
    });
    m_client->connectNamespace(QLatin1Char('/') + m_namespaceName);
    m_client->open();
}

void SocketIOClient::_onNamespaceOpened(const QString& nsp)
{
    if (nsp != m_namespacePath)
        return;
    // A room is not kept by the server across connections: ask for it again.
    if (m_inRoom)
        _sendJoinPrivate();
    emit connectionSuccessfully();
}

void SocketIOClient::_onEventReceived(const QString& nsp, const QString& event, const QJsonArray& args)
{
    if (nsp != m_namespacePath || event != m_realtimeCommandEvent)
        return;
    if (args.isEmpty() || !args.first().isString()) {
        LOG_WARN << "realtime-command without a text argument dropped";
        return;
    }
    const QString command = args.first().toString();
    if (const qint64 size = socketio::utf8SizeAbove(command, maxCommandBytes)) {
        LOG_WARN << "realtime-command of" << size << "bytes dropped, more than" << maxCommandBytes;
        return;
    }
    // Whether it counts for the board on show is the board's owner's to decide (the listener's
    // gate), with what hasJoinedRoom says.
    emit realTimeEventReceived(command);
}

void SocketIOClient::_onAcknowledged(const QString& nsp, qint64 id)
{
    // Only the latest join counts. If a first join waits for id 7 and a second for id 8, a late 7
    // is ignored; after a timeout the awaited id is -1 and m_joined is set, so roomJoined is not
    // emitted twice for one join.
    if (nsp == m_namespacePath && m_inRoom && !m_joined && id == m_joinAckId)
        _confirmJoinPrivate();
}

void SocketIOClient::_confirmJoinPrivate()
{
    m_joined = true;
    m_joinAckId = -1;
    m_joinConfirmTimer->stop();
    emit roomJoined(m_roomWorkspaceUuid, m_roomBoardUuid);
}

void SocketIOClient::_forgetJoinPrivate()
{
    m_joined = false;
    m_joinAckId = -1;
    m_joinConfirmTimer->stop();
}

// Needs an existing client: callers come here with the namespace open. The token is read at
// sending time, so a new one takes effect with the next join.
void SocketIOClient::_sendJoinPrivate()
{
    const QJsonObject room {
        { m_workspaceUuidKey, m_roomWorkspaceUuid },
        { m_apiTokenKey, m_apiToken },
        { m_hubSerialNumberKey, m_serialNumber },
        { m_boardUuidKey, m_roomBoardUuid },
    };
    m_joined = false;
    m_joinAckId = m_client->emitEventWithAck(m_namespacePath, m_connectToRoomEvent, QJsonArray { room });
    m_joinConfirmTimer->start();
}
