#pragma once

// What the tests of the real-time channel against the room server (tests/peers/socketio) share:
// a client's settings, a hub's client with its live-command listener, and the wait for a room.

#include "canvas/realtime/SocketIOClient.h"
#include "canvas/realtime/SocketIORealTimeListener.h"
#include "tests/common/CloudStandIn.h"
#include "tests/common/SocketIOStandIn.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonObject>
#include <QNetworkProxy>
#include <QTest>

#include <memory>

namespace SocketIOTest {

// Short connection and reconnection times, so that a test sees a restart of the server quickly.
inline SocketIOClient::Settings clientSettings(const QUrl& url, const QString& serial)
{
    SocketIOClient::Settings settings;
    settings.connection.url = url;
    settings.connection.proxy = QNetworkProxy(QNetworkProxy::NoProxy);
    settings.connection.caCertificatesFile = CloudStandIn::caCertificateFile();
    settings.connection.connectTimeoutMs = 3000;
    settings.connection.reconnectDelayMs = 50;
    settings.connection.reconnectDelayMaxMs = 200;
    settings.serialNumber = serial;
    return settings;
}

// One hub's client and its live-command listener, for the room of one board.
struct ListeningHub
{
    ListeningHub(const QUrl& url, const QString& serial, const QString& workspace, const QString& board)
        : client(new SocketIOClient(clientSettings(url, serial)))
        , listener(new SocketIORealTimeListener(client.get()))
        , m_workspace(workspace)
        , m_board(board)
    {
    }

    bool waitConnected()
    {
        QElapsedTimer timer;
        timer.start();
        while (!client->isConnected() && timer.elapsed() < 10000)
            QTest::qWait(20);
        return client->isConnected();
    }

    void join()
    {
        client->setWorkspaceUuid(m_workspace);
        client->setBoardUuid(m_board);
        client->connectToRoom();
    }

    std::unique_ptr<SocketIOClient> client;
    std::unique_ptr<SocketIORealTimeListener> listener;

private:
    QString m_workspace;
    QString m_board;
};

inline bool waitForRoomSize(SocketIOStandIn& server, const QString& room, int size)
{
    return server.waitFor([&](const QJsonArray&) { return server.rooms().value(room).toArray().size() == size; });
}

} // namespace SocketIOTest
