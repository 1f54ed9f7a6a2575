#pragma once

#include "socketio/ClientOptions.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QObject>
#include <QSet>
#include <QString>

#include <memory>

class QThread;

namespace socketio {

class Connection;
class EventQueue;

// A socket.io client (Engine.IO v4 over a WebSocket, socket.io v5) with a network thread of its
// own: the WebSocket, the heartbeat and reconnection run there, so a busy caller never misses a
// ping. The object itself belongs to the thread that made it (the GUI thread): its calls and
// signals happen there, and what arrives from the server reaches it queued. Received events wait
// in a queue bounded by the options (what finds no room is dropped, with a log line) and are
// handed over in order, a few milliseconds' worth at a time, so that a server sending faster than
// this thread takes them can neither stall it nor make it hold them all.
//
// After open() it connects, and after every loss reconnects with a growing, jittered wait,
// until close(). Namespaces asked for with connectNamespace are asked again on each
// reconnection and report namespaceOpened each time. Events are never queued: one sent while its
// namespace is not open is dropped. An event may ask the server for an acknowledgement, which
// arrives in order with the received events (acknowledged): whatever the server sent before it
// handled that event comes first.
class Client : public QObject
{
    Q_OBJECT

public:
    explicit Client(const ClientOptions& options, QObject* parent = nullptr);
    // Closes the connection and ends the network thread.
    ~Client() override;

    void open();
    void close();

    void connectNamespace(const QString& nsp, const QJsonObject& auth = QJsonObject());
    void disconnectNamespace(const QString& nsp);

    // As this thread knows it: a signal still on its way may change it.
    bool isConnected() const { return m_connected; }
    bool isNamespaceOpen(const QString& nsp) const { return m_openNamespaces.contains(nsp); }

    // Sends event with args on nsp; false when nsp is not open (nothing is sent). A message above
    // the size limits is dropped on the network thread with a log line.
    bool emitEvent(const QString& nsp, const QString& event, const QJsonArray& args = QJsonArray());
    // The same, asking the server to acknowledge it: the acknowledgement's id (1 and up), or -1
    // when nsp is not open.
    qint64 emitEventWithAck(const QString& nsp, const QString& event, const QJsonArray& args = QJsonArray());

    // The network thread, for tests.
    QThread* networkThread() const { return m_thread; }

signals:
    void opened();
    void closed(QString reason);
    void reconnecting(int attempt, int delayMs);
    void namespaceOpened(QString nsp);
    void namespaceClosed(QString nsp);
    void namespaceError(QString nsp, QJsonValue data);
    void eventReceived(QString nsp, QString event, QJsonArray args);
    // The server acknowledged the event of that id (emitEventWithAck), with its answer's arguments.
    void acknowledged(QString nsp, qint64 id, QJsonArray args);

private:
    void _onOpened();
    void _onClosed(const QString& reason);
    void _onNamespaceOpened(const QString& nsp);
    void _onNamespaceClosed(const QString& nsp);
    void _deliverEventsPrivate();

    int m_deliverySliceMs = 0;
    QThread* m_thread = nullptr;
    std::shared_ptr<EventQueue> m_events;
    Connection* m_connection = nullptr;
    bool m_connected = false;
    QSet<QString> m_openNamespaces;
    qint64 m_lastAckId = 0;
};

} // namespace socketio
