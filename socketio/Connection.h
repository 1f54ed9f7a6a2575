#pragma once

#include "socketio/Backoff.h"
#include "socketio/ClientOptions.h"
#include "socketio/EventQueue.h"
#include "socketio/Packet.h"

#include <QAbstractSocket>
#include <QJsonArray>
#include <QJsonObject>
#include <QMap>
#include <QObject>
#include <QSslConfiguration>
#include <QSslError>
#include <QTimer>

#include <memory>

class QAuthenticator;
class QWebSocket;

namespace socketio {

// The connection itself, on the client's network thread: the WebSocket, the Engine.IO
// handshake and heartbeat, the namespaces and reconnection. Client (its only user) calls it
// through queued calls and hears from it through queued signals; received events go into the
// bounded queue the two share, eventsWaiting telling when it stops being empty. Nothing else here
// is touched from another thread.
class Connection : public QObject
{
    Q_OBJECT

public:
    Connection(const ClientOptions& options, std::shared_ptr<EventQueue> events);
    ~Connection() override;

    void open();
    void close();
    // Asked on every (re)connection until disconnectNamespace.
    void connectNamespace(const QString& nsp, const QJsonObject& auth);
    void disconnectNamespace(const QString& nsp);
    // With an ackId (0 or more) the server is asked to acknowledge the event.
    void emitEvent(const QString& nsp, const QString& event, const QJsonArray& args, qint64 ackId = -1);

signals:
    void opened(QString sid);
    void closed(QString reason);
    void reconnecting(int attempt, int delayMs);
    void namespaceOpened(QString nsp);
    void namespaceClosed(QString nsp);
    void namespaceError(QString nsp, QJsonValue data);
    // The event queue was empty and holds an event now.
    void eventsWaiting();

private:
    enum class State { Idle, Connecting, Handshaking, Open, Waiting };

    struct Namespace
    {
        QJsonObject auth;
        bool asked = false; // on this connection, answer pending or given
        bool open = false;
    };

    void _connectPrivate();
    void _lostPrivate(const QString& reason);
    void _teardownSocketPrivate();
    void _closeNamespacesPrivate();
    void _sendPrivate(const QString& frame);
    void _sendNamespaceConnectPrivate(const QString& nsp, Namespace& entry);
    void _onTextMessage(const QString& frame);
    void _onOpenPacket(const QString& data);
    void _onSocketIoPacket(const QString& message);
    void _onSocketError(QAbstractSocket::SocketError error);
    void _onSslErrors(const QList<QSslError>& errors);
    void _onProxyAuthenticationRequired(const QNetworkProxy& proxy, QAuthenticator* authenticator);
    void _onHeartbeatTimeout();
    void _onConnectTimeout();
    void _queueEventPrivate(const QString& nsp, QJsonArray args, qint64 bytes);
    void _logDroppedPrivate();
    qint64 _outgoingLimit() const;
    static bool _shouldLogAttempt(int attempt);

    ClientOptions m_options;
    QUrl m_endpoint;
    QString m_logUrl; // the server's address without credentials
    QSslConfiguration m_sslConfiguration;
    QWebSocket* m_socket = nullptr;
    State m_state = State::Idle;
    bool m_wanted = false;
    Handshake m_handshake;
    QMap<QString, Namespace> m_namespaces;
    Backoff m_backoff;
    QTimer m_connectTimer;
    QTimer m_heartbeatTimer;
    QTimer m_reconnectTimer;
    std::shared_ptr<EventQueue> m_events;
    // Events dropped since the last log line about them; one line a second at most.
    qint64 m_droppedSinceLog = 0;
    QTimer m_droppedLogTimer;
};

} // namespace socketio
