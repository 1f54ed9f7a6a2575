/*
 * Accepts connections on a loopback port and pairs each with a new socket to the target port,
 * copying bytes both ways as they arrive. m_pairs holds the live pairs; a pair leaves it through
 * _drop() when either side ends, or through cut(), which takes them all.
 */
#include "tests/common/TcpRelay.h"

#include <QHostAddress>
#include <QTcpSocket>

TcpRelay::TcpRelay(QObject* parent)
    : QObject(parent)
{
    connect(&m_server, &QTcpServer::newConnection, this, &TcpRelay::_onNewConnection);
}

TcpRelay::~TcpRelay()
{
    cut();
}

bool TcpRelay::start(quint16 targetPort)
{
    m_target = targetPort;
    // Port 0 lets the system choose a free port, which port() then reports.
    return m_server.listen(QHostAddress::LocalHost, 0);
}

int TcpRelay::cut()
{
    const auto pairs = m_pairs;
    m_pairs.clear();
    for (const auto& pair : pairs) {
        for (QTcpSocket* socket : { pair.first, pair.second }) {
            // Disconnected first, because abort() emits disconnected() at once and would otherwise
            // call _drop() for a pair already being deleted here. The result counts the pairs of
            // this call.
            socket->disconnect(this);
            socket->abort();
            socket->deleteLater();
        }
    }
    return pairs.size();
}

void TcpRelay::_onNewConnection()
{
    while (QTcpSocket* client = m_server.nextPendingConnection()) {
        auto* peer = new QTcpSocket(this);
        client->setParent(this);
        m_pairs.append(qMakePair(client, peer));
        // What the client sends before the peer is reached waits in the client's buffer.
        connect(client, &QTcpSocket::readyRead, this, [client, peer] {
            if (peer->state() == QAbstractSocket::ConnectedState)
                peer->write(client->readAll());
        });
        connect(peer, &QTcpSocket::connected, this, [client, peer] { peer->write(client->readAll()); });
        connect(peer, &QTcpSocket::readyRead, this, [client, peer] { client->write(peer->readAll()); });
        connect(client, &QTcpSocket::disconnected, this, [this, client, peer] { _drop(client, peer); });
        connect(peer, &QTcpSocket::disconnected, this, [this, client, peer] { _drop(client, peer); });
        connect(peer, &QTcpSocket::errorOccurred, this, [this, client, peer] { _drop(client, peer); });
        peer->connectToHost(QHostAddress::LocalHost, m_target);
    }
}

void TcpRelay::_drop(QTcpSocket* client, QTcpSocket* peer)
{
    // One failure can emit both errorOccurred() and disconnected(); only the first call finds the
    // pair, so the sockets are closed once.
    if (!m_pairs.removeOne(qMakePair(client, peer)))
        return;
    for (QTcpSocket* socket : { client, peer }) {
        socket->disconnect(this);
        socket->disconnectFromHost();
        socket->deleteLater();
    }
}
