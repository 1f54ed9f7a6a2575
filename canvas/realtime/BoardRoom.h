#pragma once

#include "canvas/BoardKey.h"
#include "whiteboard/realtime/LiveCommandGate.h"

#include <QPointer>
#include <QString>

class BoardSessions;
class MoxelAPIRealTimeListener;
class QObject;
class SocketIOClient;
class WhiteboardCanvas;

// The open board's room on the real-time channel and its live-command listener. The room of each
// visit is joined when the visit begins and left when it ends; the listener, made over the room's
// client with the first board, outlives the boards and is pointed at each new whiteboard. It is
// the listener's gate: the board sessions say which board is on show (named in every command
// sent) and whether a received command counts. GUI thread only.
class BoardRoom : public LiveCommandGate
{
public:
    // A listener made here is a child of owner; sessions says which board is on show.
    BoardRoom(QObject* owner, const BoardSessions& sessions);

    void setClient(SocketIOClient* client);
    // This hub's id, which its live commands name.
    void setOrigin(const QString& hubId);
    MoxelAPIRealTimeListener* listener() const;

    // A new whiteboard: the listener points at it (made first, when there is none yet).
    void attach(WhiteboardCanvas* whiteboard);
    // The room of board, for the visit that begins.
    void join(const BoardKey& board);
    void leave();
    // The whiteboard goes: the listener points at none.
    void forgetWhiteboard();

    QString boardOnShow() const override;
    bool admits(const QString& board) const override;

private:
    QObject* m_owner;
    const BoardSessions& m_sessions;
    QPointer<SocketIOClient> m_client;
    QPointer<MoxelAPIRealTimeListener> m_listener;
    QString m_origin;
    // Commands refused since the last one that counted, told once.
    mutable int m_refused = 0;
};
