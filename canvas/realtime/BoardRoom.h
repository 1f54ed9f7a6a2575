#pragma once

#include "canvas/BoardKey.h"

#include <QPointer>
#include <QString>

class MoxelAPIRealTimeListener;
class QObject;
class SocketIOClient;
class WhiteboardCanvas;

// The open board's room on the real-time channel and its live-command listener. The room of each
// board shown is joined and left with it; the listener, made over the room's client with the first
// board unless one is handed in, outlives the boards and is pointed at each new whiteboard. The
// listener names this hub and the board of the room in every command it sends, and drops a
// received one that names another board. GUI thread only.
class BoardRoom
{
public:
    // A listener made here is a child of owner.
    explicit BoardRoom(QObject* owner);

    void setClient(SocketIOClient* client);
    // This hub's id, which its live commands name.
    void setOrigin(const QString& hubId);
    MoxelAPIRealTimeListener* listener() const;
    // The listener (the caller's), pointed at whiteboard when there is one.
    void setListener(MoxelAPIRealTimeListener* listener, WhiteboardCanvas* whiteboard);

    // A new whiteboard shows board: the listener points at it, the room is joined.
    void enter(const BoardKey& board, WhiteboardCanvas* whiteboard);
    // The room of board, for the whiteboard already shown.
    void join(const BoardKey& board);
    void leave();
    // The whiteboard goes: the listener points at none.
    void forgetWhiteboard();

private:
    QObject* m_owner;
    QPointer<SocketIOClient> m_client;
    QPointer<MoxelAPIRealTimeListener> m_listener;
    QString m_origin;
    // The board whose room the hub is in (empty: none).
    QString m_board;
};
