#pragma once

#include <QList>
#include <QObject>
#include <QPair>
#include <QTcpServer>

class QTcpSocket;

// A TCP relay on loopback in front of a peer's port: each connection made to it is passed on to
// the peer, byte for byte. cut() drops every connection it carries at once, as a network failing
// between the two would; new connections are taken again straight away.
class TcpRelay : public QObject
{
public:
    explicit TcpRelay(QObject* parent = nullptr);
    ~TcpRelay() override;

    bool start(quint16 targetPort);
    quint16 port() const { return m_server.serverPort(); }
    // The connections cut so far.
    int cut();
    int connectionCount() const { return m_pairs.size(); }

private:
    void _onNewConnection();
    void _drop(QTcpSocket* client, QTcpSocket* peer);

    QTcpServer m_server;
    quint16 m_target = 0;
    QList<QPair<QTcpSocket*, QTcpSocket*>> m_pairs;
};
