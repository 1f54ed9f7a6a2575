#pragma once

#include "canvas/BoardKey.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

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

// One visit's life, from the board's opening (or a switch to it) to its leaving: the board's shared
// model (its items as shown, and its ids, which every write of it carries), the request of the
// items it shows, and what waits for that load (other hubs' updates and deletions, the hub
// server's newest undo/redo status). BoardSessions makes it and ends it, and files every request
// asked for it; CanvasManager tears it down (lets go in the room, leaves it) before it ends, in one
// place. What it holds goes with it: nothing of one visit reaches another. GUI thread only.
class BoardSession
{
public:
    // Another hub's update that came while the board loads.
    struct HeldUpdate
    {
        QString itemId;
        QJsonObject content;
        qint64 lastModificationTs = 0;
    };
    struct UndoStatus
    {
        bool undoEnabled = false;
        bool redoEnabled = false;
    };

    BoardSession(const BoardVisit& visit, std::unique_ptr<SharedModel> sharedModel);
    ~BoardSession();
    BoardSession(const BoardSession&) = delete;
    BoardSession& operator=(const BoardSession&) = delete;

    const BoardVisit& visit() const { return m_visit; }
    const BoardKey& board() const { return m_visit.board; }
    SharedModel* sharedModel() const { return m_sharedModel.get(); }

    // The last request of the board's items for this visit, the one shown (0: none asked).
    quint64 loadRequest() const { return m_loadRequest; }
    void setLoadRequest(quint64 request) { m_loadRequest = request; }

    // What waits for the load, in the order it came.
    void holdUpdate(const HeldUpdate& update) { m_heldUpdates.append(update); }
    void holdDeletions(const QStringList& items) { m_heldDeletions.append(items); }
    void holdStatus(bool undoEnabled, bool redoEnabled) { m_heldStatus = UndoStatus { undoEnabled, redoEnabled }; }
    QList<HeldUpdate> takeHeldUpdates();
    QStringList takeHeldDeletions();
    std::optional<UndoStatus> takeHeldStatus();
    // A held deletion of an item created again since (an undo, then a redo) takes nothing.
    bool dropHeldDeletionOf(const QString& itemId) { return m_heldDeletions.removeAll(itemId) > 0; }
    int heldCount() const { return m_heldUpdates.size() + m_heldDeletions.size(); }
    // The load stopped before its end: what waited for it goes (a later load reads the board).
    void dropHeld();

private:
    BoardVisit m_visit;
    std::unique_ptr<SharedModel> m_sharedModel;
    quint64 m_loadRequest = 0;
    QList<HeldUpdate> m_heldUpdates;
    QStringList m_heldDeletions;
    std::optional<UndoStatus> m_heldStatus;
};
