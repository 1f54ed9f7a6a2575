/*
 * Keeps a Connection on a network thread and stands for it in its caller's thread. Calls go across
 * as queued lambdas and signals come back queued, so neither side waits for the other except in
 * the destructor. The connected flag and the set of open namespaces are copies updated by those
 * signals and can lag behind the network thread. Received events take another path: the connection
 * puts them in a shared queue, and one signal starts the delivery loop.
 */
#include "socketio/Client.h"

#include "socketio/Connection.h"
#include "socketio/EventQueue.h"

#include <QElapsedTimer>
#include <QMetaObject>
#include <QPointer>
#include <QThread>

namespace socketio {

Client::Client(const ClientOptions& options, QObject* parent)
    : QObject(parent)
    , m_deliverySliceMs(qMax(1, options.deliverySliceMs))
    , m_thread(new QThread(this))
    , m_events(std::make_shared<EventQueue>(options.maxQueuedEvents, options.maxQueuedEventBytes))
    , m_connection(new Connection(options, m_events))
{
    m_thread->setObjectName(QStringLiteral("socket.io"));
    // The connection was made without a parent, as an object with one cannot be moved to another
    // thread.
    m_connection->moveToThread(m_thread);
    connect(m_thread, &QThread::finished, m_connection, &QObject::deleteLater);

    // Every signal crosses from the network thread into this object's thread.
    connect(m_connection, &Connection::opened, this, &Client::_onOpened, Qt::QueuedConnection);
    connect(m_connection, &Connection::closed, this, &Client::_onClosed, Qt::QueuedConnection);
    connect(m_connection, &Connection::reconnecting, this, &Client::reconnecting, Qt::QueuedConnection);
    connect(m_connection, &Connection::namespaceOpened, this, &Client::_onNamespaceOpened, Qt::QueuedConnection);
    connect(m_connection, &Connection::namespaceClosed, this, &Client::_onNamespaceClosed, Qt::QueuedConnection);
    connect(m_connection, &Connection::namespaceError, this, &Client::namespaceError, Qt::QueuedConnection);
    connect(m_connection, &Connection::eventsWaiting, this, &Client::_deliverEventsPrivate, Qt::QueuedConnection);
    m_thread->start();
}

Client::~Client()
{
    // The socket and its timers belong to the network thread and are taken down there.
    Connection* connection = m_connection;
    // Blocks until the network thread has run close(), which needs its event loop, so quit() comes
    // after. Called from the network thread itself, this would deadlock.
    QMetaObject::invokeMethod(connection, [connection] { connection->close(); }, Qt::BlockingQueuedConnection);
    disconnect(m_connection, nullptr, this, nullptr);
    m_thread->quit();
    // A QThread must not be destroyed while it runs, and this one is a child of the client.
    m_thread->wait();
}

void Client::open()
{
    Connection* connection = m_connection;
    QMetaObject::invokeMethod(connection, [connection] { connection->open(); }, Qt::QueuedConnection);
}

void Client::close()
{
    Connection* connection = m_connection;
    QMetaObject::invokeMethod(connection, [connection] { connection->close(); }, Qt::QueuedConnection);
}

void Client::connectNamespace(const QString& nsp, const QJsonObject& auth)
{
    Connection* connection = m_connection;
    QMetaObject::invokeMethod(connection, [connection, nsp, auth] { connection->connectNamespace(nsp, auth); },
                              Qt::QueuedConnection);
}

void Client::disconnectNamespace(const QString& nsp)
{
    Connection* connection = m_connection;
    QMetaObject::invokeMethod(connection, [connection, nsp] { connection->disconnectNamespace(nsp); },
                              Qt::QueuedConnection);
}

bool Client::emitEvent(const QString& nsp, const QString& event, const QJsonArray& args)
{
    // Judged by this thread's copy: true means handed over, and the network thread checks again
    // and may still drop the event.
    if (!m_openNamespaces.contains(nsp))
        return false;
    Connection* connection = m_connection;
    QMetaObject::invokeMethod(connection, [connection, nsp, event, args] { connection->emitEvent(nsp, event, args); },
                              Qt::QueuedConnection);
    return true;
}

qint64 Client::emitEventWithAck(const QString& nsp, const QString& event, const QJsonArray& args)
{
    if (!m_openNamespaces.contains(nsp))
        return -1;
    // One counter serves all namespaces, and a refused call uses up no id.
    const qint64 id = ++m_lastAckId;
    Connection* connection = m_connection;
    QMetaObject::invokeMethod(connection, [connection, nsp, event, args, id] { connection->emitEvent(nsp, event, args, id); },
                              Qt::QueuedConnection);
    return id;
}

void Client::_deliverEventsPrivate()
{
    // A slice at a time: what is left waits behind whatever else the event loop has to do.
    QElapsedTimer slice;
    slice.start();
    const QPointer<Client> alive(this);
    // Keeps the queue alive when a receiver deletes this client in the middle of the loop.
    const std::shared_ptr<EventQueue> events = m_events;
    EventQueue::Event event;
    while (events->take(&event)) {
        if (event.ackId >= 0)
            emit acknowledged(event.nsp, event.ackId, event.args);
        else
            emit eventReceived(event.nsp, event.name, event.args);
        if (!alive)
            return; // a receiver deleted this client
        // Checked after the event, so a slice delivers at least one: with 5 ms and a receiver that
        // takes 8, one event per turn.
        if (slice.elapsed() >= m_deliverySliceMs) {
            if (!events->isEmpty())
                QMetaObject::invokeMethod(this, &Client::_deliverEventsPrivate, Qt::QueuedConnection);
            return;
        }
    }
}

void Client::_onOpened()
{
    m_connected = true;
    emit opened();
}

void Client::_onClosed(const QString& reason)
{
    m_connected = false;
    emit closed(reason);
}

void Client::_onNamespaceOpened(const QString& nsp)
{
    // Inserted before the signal, so that a receiver can send on the namespace at once.
    m_openNamespaces.insert(nsp);
    emit namespaceOpened(nsp);
}

void Client::_onNamespaceClosed(const QString& nsp)
{
    m_openNamespaces.remove(nsp);
    emit namespaceClosed(nsp);
}

} // namespace socketio
