#pragma once

#include <QNetworkProxy>
#include <QString>
#include <QUrl>

namespace socketio {

// How a Client reaches its server.
struct ClientOptions
{
    // The server: scheme (ws, wss, or http and https for them), host and port. Its path is not
    // the Engine.IO path (see path); as with other socket.io clients, a path such as "/hub" in
    // the address names a namespace, which the caller opens with Client::connectNamespace.
    QUrl url;
    // Where the server answers Engine.IO requests.
    QString path = QStringLiteral("/socket.io/");
    // The application's proxy (QNetworkProxy::applicationProxy and its factory) unless another
    // is given; a proxy that asks for credentials gets the user and password set on it.
    QNetworkProxy proxy = QNetworkProxy(QNetworkProxy::DefaultProxy);
    // PEM file of CAs trusted besides the system's, for private deployments. The server's
    // certificate is always verified; TLS errors are never ignored.
    QString caCertificatesFile;

    // From the start of an attempt to the server's open packet.
    int connectTimeoutMs = 20000;
    // Reconnection after a lost or failed connection, for as long as the client is open.
    int reconnectDelayMs = 1000;
    int reconnectDelayMaxMs = 5000;
    double reconnectJitter = 0.5;

    // Messages above these sizes (UTF-8 bytes of an Engine.IO frame) are dropped with a log
    // line. An incoming message above eight times the limit is not even read: the connection
    // is closed and made again. Outgoing messages are held to the server's own limit too.
    int maxIncomingMessageBytes = 1 << 20;
    int maxOutgoingMessageBytes = 1 << 20;

    // Received events wait for the client's thread in a queue of at most this many events and
    // bytes (the text of their messages, two bytes a character, as held in memory), so that a
    // server sending faster than that thread takes them can neither make it hold them all nor
    // hand it one endless batch. Past either limit, newly received events are dropped, with at
    // most one log line a second, until the client's thread has caught up.
    int maxQueuedEvents = 10000;
    qint64 maxQueuedEventBytes = 16 << 20;
    // The client's thread hands over queued events for at most this long before the rest of
    // its event loop has its turn again.
    int deliverySliceMs = 5;
};

} // namespace socketio
