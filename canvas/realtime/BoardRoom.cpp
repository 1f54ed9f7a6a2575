#include "canvas/realtime/BoardRoom.h"

#include "canvas/realtime/SocketIOClient.h"
#include "canvas/realtime/SocketIORealTimeListener.h"
#include "whiteboard/WhiteboardCanvas.h"

BoardRoom::BoardRoom(QObject* owner)
    : m_owner(owner)
{
}

void BoardRoom::setClient(SocketIOClient* client)
{
    m_client = client;
}

void BoardRoom::setOrigin(const QString& hubId)
{
    m_origin = hubId;
    if (m_listener)
        m_listener->setOrigin(hubId);
}

MoxelAPIRealTimeListener* BoardRoom::listener() const
{
    return m_listener;
}

void BoardRoom::setListener(MoxelAPIRealTimeListener* listener, WhiteboardCanvas* whiteboard)
{
    m_listener = listener;
    if (m_listener && !m_origin.isEmpty())
        m_listener->setOrigin(m_origin);
    if (m_listener)
        m_listener->setBoard(m_board);
    if (m_listener && whiteboard) {
        m_listener->setWhiteboardCanvas(whiteboard);
        whiteboard->setRealTimeListener(m_listener);
    }
}

void BoardRoom::enter(const BoardKey& board, WhiteboardCanvas* whiteboard)
{
    // The board's live commands go through the room of the same client.
    if (!m_listener && m_client) {
        m_listener = new SocketIORealTimeListener(m_client, m_owner);
        m_listener->setOrigin(m_origin);
    }
    if (m_listener)
        m_listener->setWhiteboardCanvas(whiteboard);
    join(board);
}

void BoardRoom::join(const BoardKey& board)
{
    m_board = QString::fromUtf8(board.second);
    if (m_listener)
        m_listener->setBoard(m_board);
    if (!m_client)
        return;
    m_client->setWorkspaceUuid(QString::fromUtf8(board.first));
    m_client->setBoardUuid(QString::fromUtf8(board.second));
    m_client->connectToRoom();
}

void BoardRoom::leave()
{
    m_board.clear();
    if (m_listener)
        m_listener->setBoard(QString());
    if (m_client)
        m_client->leaveRoom();
}

void BoardRoom::forgetWhiteboard()
{
    if (m_listener)
        m_listener->setWhiteboardCanvas(nullptr);
}
