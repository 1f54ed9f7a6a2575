#pragma once

#include "canvas/BoardKey.h"

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class BoardSession;
class SharedModel;

// One opening of a board: the board, and the number of that opening. Every opening is a visit of
// its own, also of a board shown before.
struct BoardVisit
{
    BoardKey board;
    quint64 number = 0;

    bool isNone() const { return number == 0; }
    bool operator==(const BoardVisit& other) const { return number == other.number && board == other.board; }
    bool operator!=(const BoardVisit& other) const { return !(*this == other); }
};

// What a visit holds outside itself, through one handle: its board's room, joined as it begins,
// and at its end the holds of the whiteboard and of the undo/redo lock, the load, and the
// whiteboard's shapes with all the whiteboard keeps for them. The canvas manager is the host.
class VisitHost
{
public:
    // The visit's board's room is joined.
    virtual void visitBegins(const BoardSession& session) = 0;
    // Everything of the visit outside it goes, while it is still the visit on show (what the hub
    // lets go of in the room names its board); the room is left when leaveRoom.
    virtual void visitEnds(const BoardSession& session, bool leaveRoom) = 0;

protected:
    ~VisitHost() = default;
};

// One visit's life, from the board's opening (or a switch to it) to its leaving: the board's shared
// model (its items as shown, and its ids, which every write of it carries), the request of the
// items it shows, and the hub server's newest undo/redo status, which waits for that load (other
// hubs' updates and deletions wait in the whiteboard's one queue of held updates, which the visit's
// end empties with the whiteboard), and the requests asked for it, which it files itself.
// BoardSessions makes it and ends it. Its making joins its board's room, and its end is its
// destructor: the host lets go of everything of the visit outside it, and what it holds itself goes
// with it. Nothing of one visit reaches another. GUI thread only.
class BoardSession
{
public:
    // What a request of the visit was asked for: a load of its board's items, an undo or a redo.
    enum class Request { Load, Undo };

    // How a visit ends. Left: the person left the board (a switch, a close), and so does the hub
    // its room. TakenDown: the board is taken down for a lost connection to the service, or to be
    // opened again; the hub stays in the room, which the board's next opening joins again.
    enum class Ending { Left, TakenDown };
    struct UndoStatus
    {
        bool undoEnabled = false;
        bool redoEnabled = false;
    };

    // host (null: none, for a visit that holds nothing outside itself) hears the visit begin now
    // and end in the destructor.
    BoardSession(const BoardVisit& visit, std::unique_ptr<SharedModel> sharedModel, VisitHost* host);
    ~BoardSession();
    BoardSession(const BoardSession&) = delete;
    BoardSession& operator=(const BoardSession&) = delete;

    const BoardVisit& visit() const { return m_visit; }
    const BoardKey& board() const { return m_visit.board; }
    SharedModel* sharedModel() const { return m_sharedModel.get(); }

    // A request asked for this visit, filed under the number the persistence gave it until its
    // last answer; a load's is the one shown from now on.
    void file(quint64 request, Request asked);
    // What the request was asked for; none when it is not this visit's, or answered.
    std::optional<Request> filed(quint64 request) const;
    void forget(quint64 request) { m_requests.remove(request); }
    // The requests still unanswered, for what becomes of their answers once the visit has ended.
    QList<quint64> unanswered() const { return m_requests.keys(); }
    // The last request of the board's items for this visit, the one shown (0: none asked).
    quint64 loadRequest() const { return m_loadRequest; }

    // The hub server's newest undo/redo status, which waits for the load (other hubs' updates and
    // deletions wait in the board's one queue of held updates, the whiteboard's).
    void holdStatus(bool undoEnabled, bool redoEnabled) { m_heldStatus = UndoStatus { undoEnabled, redoEnabled }; }
    std::optional<UndoStatus> takeHeldStatus();

    void setEnding(Ending ending) { m_ending = ending; }
    // Its end comes without its host, which is gone first.
    void forgetHost() { m_host = nullptr; }

private:
    BoardVisit m_visit;
    std::unique_ptr<SharedModel> m_sharedModel;
    QHash<quint64, Request> m_requests;
    quint64 m_loadRequest = 0;
    std::optional<UndoStatus> m_heldStatus;
    VisitHost* m_host = nullptr;
    Ending m_ending = Ending::Left;
};
