#pragma once

// The hub of sync_hub_driver: its parts wired as start-up wires them, the commands it does in
// order, and the helpers its files share.

#include "canvas/CanvasManager.h"
#include "canvas/persistence/PlovantPersintenceAPI.h"
#include "canvas/realtime/SocketIOClient.h"
#include "hub/WorkspacesListControl.h"
#include "tests/hub/BoardHand.h"
#include "tests/hub/FakeCallBridge.h"
#include "whiteboard/shapes/PictureDownloader.h"

#include <QByteArray>
#include <QColor>
#include <QHash>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QQueue>
#include <QString>
#include <QTemporaryDir>

#include <functional>
#include <memory>

class DriverHub;
class HubConnectionManager;
class HubWorkspaceModel;
class IShape;
class WhiteboardCanvas;

namespace synchub {

void writeEvent(const QJsonObject& event);
double now();
QColor colorOf(const QJsonValue& value);

} // namespace synchub

class SyncHub : public QObject
{
public:
    // How long a command that needs a board waits for one.
    static constexpr int boardWaitMs = 30000;

    SyncHub(DriverHub& hub, int index, bool timings);
    // Quit: the canvas manager's end (it is the last member, and goes first) still has the
    // persistence to store with. Otherwise the input closed and the hub just goes.
    ~SyncHub() override;

    void signIn();
    bool handle(const QJsonObject& command);

private:
    struct Pending
    {
        QJsonObject command;
        qint64 since;
    };

    // What waits is done from the event loop, never inside the emission of a signal of the canvas
    // or its manager that told of an end: the next command may take the board down under it.
    void _pumpLater();
    // Does what waits, in order, while nothing holds it back.
    void _pump();
    void _run(const QJsonObject& command);

    // A drag's step that switches the board while the shape is held, when the command asks.
    BoardHand::Step _switchStep(const QJsonObject& command);
    void _stroke(WhiteboardCanvas& whiteboard, const QJsonObject& command);
    // The band around the picked shape and the nearest other one; its group dragged, or erased.
    void _group(WhiteboardCanvas& whiteboard, const QJsonObject& command);
    // An erasure of the shapes through erase, and what the canvas did with each.
    void _erase(WhiteboardCanvas& whiteboard, const QList<IShape*>& shapes, const std::function<void()>& erase);
    // The selection stays on the shape for a while (other hubs may change it meanwhile), then goes,
    // with a new style or without.
    void _select(WhiteboardCanvas& whiteboard, IShape* shape, const QJsonObject& command);
    void _startGesture();
    // Said at once; the hand leaves the selection, and what waits goes on, from the event loop.
    void _gestureEnded(QJsonObject result);
    // A small PNG of its own for picture n, written once.
    QString _pictureFile(int n);

    // An event of the command numbered seq (its "seq"; none for -1).
    static void _write(QJsonObject event, int seq);
    void _skip(const QString& op, const char* reason);
    void _made(QJsonObject made);
    void _made(QJsonObject made, int seq);
    // Connected after the canvas manager: each is said once the manager has taken the event.
    void _reportTimings();
    // The whiteboard once its board has loaded; null while none is shown.
    WhiteboardCanvas* _loadedWhiteboard() const;
    void _dump();
    // What the hub shows of the board as it stands (when it still shows that board), with the
    // writes it has under way.
    void _screen(const char* when, const QString& board);

    void _signInLater();
    void _onSignedIn();
    // The connections went: the board goes (the canvas manager takes it down), the workspace is
    // closed here, and once signed in again the hub goes back into it.
    void _onLost();
    // The screen's leave: the hub server first, then the board; back in after away ms.
    void _leave(int away);
    void _enterLater();
    void _enter();
    void _onInWorkspace(const QString& workspaceId);
    void _onWorkspaceRead(const QString& workspaceId);
    // The switch: the active board becomes that one. False when the workspace has no such board.
    bool _switch(const QString& boardId);
    // The screen's answer to a new active board: the open board is closed with the hub server
    // first (unless it is gone), then the active one opened. A switch asked while one runs changes
    // where it ends.
    void _followActiveBoard();
    void _onBoardClosed();
    void _onBoardOpened(const QString&, const QString& boardId);
    // A board deleted, here or by another hub. The open one gives way: the workspace has made
    // another one active, which opens without a close of the one gone.
    void _onBoardDeleted(const QString&, const QString& boardId);

    DriverHub& m_hub;
    const int m_index;
    FakeCallBridge m_bridge;
    std::unique_ptr<HubConnectionManager> m_controller;
    PlovantPersintenceAPI m_persistence;
    WorkspacesListControl m_list;
    SocketIOClient m_realTime;
    PictureDownloader m_pictures;
    QTemporaryDir m_pictureFolder;
    BoardHand m_hand;
    QPointer<HubWorkspaceModel> m_followed;
    QString m_workspace;
    QString m_ownerHub;
    QString m_opened;
    QString m_wanted;
    // The boards this hub asked to delete, with their commands' numbers; the numbers of the
    // additions of boards and of pictures under way, in order.
    QHash<QString, int> m_deleting;
    QQueue<int> m_addingBoards;
    QQueue<int> m_pictureSeqs;
    // The pictures whose Cancel is to be pressed once uploaded, with their commands' numbers; the
    // next picture made is one.
    QHash<QByteArray, int> m_cancelAfterUpload;
    bool m_cancelNextPicture = false;
    bool m_quitting = false;
    // The number of the command being done, and of the one whose gesture runs.
    int m_seq = -1;
    int m_gestureSeq = -1;
    QString m_gestureBoard;
    bool m_owner = false;
    bool m_closing = false;
    bool m_lost = false;
    bool m_away = false;
    bool m_timings = false;
    bool m_gesture = false;
    // A board's load was asked for, and its end is still to be shown; the board whose load ended last.
    bool m_loadAsked = false;
    QString m_loaded;
    QQueue<Pending> m_queue;
    // Last, so that it goes first: its end (a quit's) still has every member it or its receivers use.
    CanvasManager m_canvas;
};
