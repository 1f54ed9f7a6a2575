#pragma once

#include "socketio/ClientOptions.h"

#include <QJsonArray>
#include <QObject>
#include <QString>

class QTimer;

class AppConfiguration;

namespace socketio {
class Client;
}

// The client of the real-time server (one connection for the whole program): it joins the room
// of the board on show in the namespace "/hub" and carries the live drawing commands of that room
// both ways. Calls and signals belong to the GUI thread; the connection runs on the socket.io
// client's own thread and received commands reach this one queued.
//
// The room is joined again whenever the namespace opens (after a reconnection, or when a join
// was asked for before the first connection), so a hub never stays deaf in its room.
//
// Every command received is handed on; whether it counts for the board on show is decided by the
// board's owner, which asks hasJoinedRoom: the join is confirmed once the server acknowledges
// "connect-to-room" (whatever arrived before was sent before the server handled the join), and a
// server that confirms nothing is taken as joined after Settings::joinConfirmTimeoutMs.
class SocketIOClient : public QObject
{
    Q_OBJECT

public:
    struct Settings
    {
        socketio::ClientOptions connection; // its url: the server ("realtime/url")
        QString serialNumber;               // "app/serial"
        // Connect with the first connectToRoom rather than at once: a program that makes its
        // client at start reaches the server only once it opens a board.
        bool connectWithFirstRoom = false;
        // How long a join waits for the server's acknowledgement before it counts all the same.
        int joinConfirmTimeoutMs = 2000;

        // "realtime/url" and "app/serial"; the CAs of private deployments ("rest/caCertificates")
        // are trusted here as for the REST service, and the application's proxy applies.
        static Settings fromConfiguration(const AppConfiguration& configuration);
    };

    // Commands larger than this (UTF-8 bytes) are neither sent nor passed on.
    static constexpr int maxCommandBytes = 256 * 1024;

    // The program makes one (ProgramServices) and hands it to the boards' owner.
    explicit SocketIOClient(const Settings& settings, QObject* parent = nullptr);
    ~SocketIOClient() override;

    void setApiToken(const QString& token);
    void setWorkspaceUuid(const QString& uuid);
    void setBoardUuid(const QString& uuid);

    // Joins the room of the stored workspace and board, now or as soon as the namespace opens,
    // and again after every reconnection until leaveRoom.
    void connectToRoom();
    // Leaves the room of the stored board uuid.
    void leaveRoom();
    // Sends name with value as its one text argument; dropped when not connected.
    void sendEvent(const QString& name, const QString& value);
    void sendRealtimeCommand(const QString& command);

    bool isConnected() const;
    // Whether the room asked for by connectToRoom is joined (confirmed, or taken as joined).
    bool hasJoinedRoom() const { return m_inRoom && m_joined; }

signals:
    void realTimeEventReceived(QString event);
    void connectionSuccessfully();
    // The room of that board is joined: its live commands count from now.
    void roomJoined(QString workspaceUuid, QString boardUuid);

private:
    void _connect();
    void _onNamespaceOpened(const QString& nsp);
    void _onEventReceived(const QString& nsp, const QString& event, const QJsonArray& args);
    void _sendJoinPrivate();
    void _onAcknowledged(const QString& nsp, qint64 id);
    void _confirmJoinPrivate();
    void _forgetJoinPrivate();

    const QString m_namespaceName = QStringLiteral("hub");
    const QString m_namespacePath = QStringLiteral("/hub");
    const QString m_connectToRoomEvent = QStringLiteral("connect-to-room");
    const QString m_leaveRoomEvent = QStringLiteral("leave-room");
    const QString m_realtimeCommandEvent = QStringLiteral("realtime-command");
    const QString m_workspaceUuidKey = QStringLiteral("workspaceUuid");
    const QString m_hubSerialNumberKey = QStringLiteral("hubSerialNumber");
    const QString m_apiTokenKey = QStringLiteral("apiToken");
    const QString m_boardUuidKey = QStringLiteral("boardUuid");

    QString m_serverUrl;
    QString m_serialNumber;
    // Kept until the connection is made.
    socketio::ClientOptions m_connection;
    socketio::Client* m_client = nullptr;
    QString m_workspaceUuid;
    QString m_boardUuid;
    QString m_apiToken;
    // The room to be in, from connectToRoom to leaveRoom.
    bool m_inRoom = false;
    QString m_roomWorkspaceUuid;
    QString m_roomBoardUuid;
    // The server has confirmed the join; the acknowledgement awaited, and how long it may take.
    bool m_joined = false;
    qint64 m_joinAckId = -1;
    QTimer* m_joinConfirmTimer = nullptr;
};
