#include "canvas/realtime/BoardRoom.h"

#include "app/Logging.h"
#include "canvas/BoardSessions.h"
#include "canvas/realtime/SocketIOClient.h"
#include "canvas/realtime/SocketIORealTimeListener.h"
#include "whiteboard/WhiteboardCanvas.h"

BoardRoom::BoardRoom(QObject* owner, const BoardSessions& sessions)
    : m_owner(owner)
    , m_sessions(sessions)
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

void BoardRoom::attach(WhiteboardCanvas* whiteboard)
{
    // The board's live commands go through the room of the same client.
    if (!m_listener && m_client) {
        m_listener = new SocketIORealTimeListener(m_client, m_owner);
        m_listener->setOrigin(m_origin);
        m_listener->setGate(this);
    }
    if (m_listener)
        m_listener->setWhiteboardCanvas(whiteboard);
}

void BoardRoom::join(const BoardKey& board)
{
    if (!m_client)
        return;
    m_client->setWorkspaceUuid(QString::fromUtf8(board.first));
    m_client->setBoardUuid(QString::fromUtf8(board.second));
    m_client->connectToRoom();
}

void BoardRoom::leave()
{
    if (m_client)
        m_client->leaveRoom();
}

void BoardRoom::forgetWhiteboard()
{
    if (m_listener)
        m_listener->setWhiteboardCanvas(nullptr);
}

QString BoardRoom::boardOnShow() const
{
    return QString::fromUtf8(m_sessions.openBoard().second);
}

bool BoardRoom::admits(const QString& board) const
{
    const bool joined = m_client && m_client->hasJoinedRoom();
    if (m_sessions.admitsCommand(board, joined)) {
        if (m_refused > 0)
            LOG_INFO << m_refused << "live commands were dropped before this one counted";
        m_refused = 0;
        return true;
    }
    // Of another board (still on its way when this hub left that board's room), of no board
    // while none is on show, or naming none before the room's join is confirmed.
    if (m_refused++ == 0)
        LOG_INFO << "Live command of board" << (board.isEmpty() ? QStringLiteral("(none named)") : board)
                 << "dropped: board" << boardOnShow() << "is on show" << (joined ? "" : "and its room is not joined yet");
    return false;
}
