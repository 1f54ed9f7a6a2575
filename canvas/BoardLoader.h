#pragma once

#include "canvas/BoardKey.h"
#include "canvas/models/CanvasItem.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QUuid>

class BoardPersistence;
class BoardSessions;
class BoardSharedModel;
class LocalChanges;
class QTimer;
class WhiteboardTarget;

// The load of the open board: asks the persistence for a board's items, hands the answer to the
// whiteboard in batches from the event loop (never from a nested loop), counts the items as they
// arrive and ends when every expected item is on the board, or at its deadline. Each request is
// filed with the board sessions under its number, for the visit on show or for none, and its
// answers (items, undo/redo status, error) name it: the sessions decide, and only the answer of
// the last request of the visit on show loads, or fails the load; any other is dropped, whatever
// order the answers come in. Each batch's new
// shapes are tessellated together on the worker pool (ShapeSynchronizer), so that the GUI thread
// does not tessellate them one by one before the next frame. GUI thread only.
class BoardLoader : public QObject
{
    Q_OBJECT

public:
    // Items handed to the whiteboard per turn of the event loop.
    static constexpr int batchSize = 400;
    static constexpr int defaultTimeoutMs = 60000;

    // The persistence answers for the open board; its whiteboard and shared model receive the items.
    // A board's answer is the service's word on its records, and may answer a look-up of a
    // creation: localChanges hears them first.
    BoardLoader(BoardSessions& sessions, const WhiteboardTarget& target, const BoardSharedModel& sharedModel,
                const BoardPersistence& persistence, LocalChanges& localChanges);
    ~BoardLoader() override;

    void setTimeout(int ms) { m_timeoutMs = ms; }
    bool isLoading() const { return m_loading; }
    // From the request of the visit on show to the end of its load: what other hubs change on
    // the board meanwhile waits for the load (the answer may have been read before the change).
    // The board's one loading state: the whiteboard's loading flag shows it, set here alone.
    bool holdsChanges() const;

    // Asks for the items of board: to be shown, for the visit on show, or only for its records
    // (its answer is never shown). The answers may come in any order.
    void request(const BoardKey& board, bool show);
    // The answer of request, for board: its records heard, then loaded when it is the last request
    // of the visit on show, else dropped (a look-up's goes to its creation).
    void itemsRetrieved(quint64 request, const BoardKey& board, CanvasItemsMap items);
    // The visit on show ended, or its load failed: its load stops where it stands and its
    // requests count no more.
    void stop();

signals:
    // Every item of the answer is queued (the program's "board loaded").
    void started();
    void progress(int loaded, int total);
    // Every expected item arrived, or the deadline passed.
    void ended();
    // The answer holds a record of a shape already shown (another hub's announcement came first):
    // the shape stands, and shows the record stored first of the two.
    void otherRecordLoaded(QUuid id, QByteArray externalId, qlonglong creationTs);

private:
    // Ends the load where it stands; the models of the items not handed over yet are deleted.
    void _reset();
    // The whiteboard's loading flag made what holdsChanges says.
    void _showState();
    void _feedBatch();
    void _countLoaded(const QUuid& id);
    void _deadline();
    void _finish(bool timedOut);

    BoardSessions& m_sessions;
    const WhiteboardTarget& m_target;
    const BoardSharedModel& m_shared;
    const BoardPersistence& m_store;
    LocalChanges& m_localChanges;
    // The items still to hand over; the ids still expected.
    bool m_loading = false;
    QList<CanvasItem*> m_queue;
    QSet<QUuid> m_expected;
    int m_total = 0;
    int m_loaded = 0;
    QTimer* m_feedTimer;
    QTimer* m_deadlineTimer;
    int m_timeoutMs = defaultTimeoutMs;
};
