#pragma once

#include "whiteboard/realtime/MoxelAPIRealTimeListener.h"

#include <QPointer>
#include <QString>

class SocketIOClient;

// The board's live commands over the real-time server: each command leaves as a
// "realtime-command" event of the board's room, and those of the other hubs in the room come
// back from the client, on the GUI thread, into onRealTimeCommandReceive.
class SocketIORealTimeListener : public MoxelAPIRealTimeListener
{
    Q_OBJECT

public:
    // Through the given client, which must outlive the listener or be destroyed with it.
    explicit SocketIORealTimeListener(SocketIOClient* client, QObject* parent = nullptr);

    void sendRealTimeCommand(QString command) override;

signals:
    // Declared for the interface; received commands go to onRealTimeCommandReceive.
    void commandReceived(QString cmd);

private:
    QPointer<SocketIOClient> m_client;
};
