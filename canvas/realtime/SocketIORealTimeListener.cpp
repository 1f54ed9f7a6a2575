#include "canvas/realtime/SocketIORealTimeListener.h"

#include "canvas/realtime/SocketIOClient.h"
#include "whiteboard/realtime/RealTimeCodec.h"

// The codec builds nothing the client would refuse to carry, and reads everything it carries.
static_assert(RealTimeCodec::maxCommandBytes == SocketIOClient::maxCommandBytes);

SocketIORealTimeListener::SocketIORealTimeListener(SocketIOClient* client, QObject* parent)
    : MoxelAPIRealTimeListener(parent)
    , m_client(client)
{
    // The client hands received commands over from its network thread itself: they arrive on
    // the GUI thread.
    connect(client, &SocketIOClient::realTimeEventReceived, this, &MoxelAPIRealTimeListener::onRealTimeCommandReceive);
}

void SocketIORealTimeListener::sendRealTimeCommand(QString command)
{
    if (m_client)
        m_client->sendRealtimeCommand(command);
}
