#pragma once

#include "canvas/BoardKey.h"
#include "canvas/BoardVisits.h"
#include "canvas/models/CanvasItem.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QUuid>

class BoardPersistence;
class BoardSharedModel;
class OpenBoard;
class QTimer;
class WhiteboardTarget;

// The load of the open board: asks the persistence for a board's items, hands the answer to the
// whiteboard in batches from the event loop (never from a nested loop), counts the items as they
// arrive and ends when every expected item is on the board, or at its deadline. Each request
// belongs to a visit, and its answers (items, undo/redo status, error) name it: only the answer of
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
    BoardLoader(const OpenBoard& board, const WhiteboardTarget& target, const BoardSharedModel& sharedModel,
                const BoardPersistence& persistence);
    ~BoardLoader() override;

    void setTimeout(int ms) { m_timeoutMs = ms; }
    bool isLoading() const { return m_loading; }
    // From the request of the visit on show to the end of its load: what other hubs change on
    // the board meanwhile waits for the load (the answer may have been read before the change).
    bool holdsChanges() const { return m_loading || (m_latest != 0 && m_requests.contains(m_latest)); }

    // Asks for the items of the visit's board; a visit of none asks for a board that is not to be
    // shown (its answer is only read for its records). The answers may come in any order.
    void request(const BoardVisit& visit);
    // The answer of request, for board: loaded when it is the last request of the visit on show,
    // else dropped.
    void itemsRetrieved(quint64 request, const BoardKey& board, const CanvasItemsMap& items);
    // A load error of request: true when it fails the load of the visit on show (its last
    // request), false when it answers a request that no longer counts.
    bool failed(quint64 request);
    // Whether an answer of request now would be loaded.
    bool isCurrent(quint64 request) const;
    // The visit on show ended: its load stops where it stands and its requests count no more.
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
    void _feedBatch();
    void _countLoaded(const QUuid& id);
    void _deadline();
    void _finish(bool timedOut);

    const OpenBoard& m_board;
    const WhiteboardTarget& m_target;
    const BoardSharedModel& m_shared;
    const BoardPersistence& m_store;
    // The requests unanswered, with their visits; the last one of the visit on show (0: none).
    QHash<quint64, BoardVisit> m_requests;
    quint64 m_latest = 0;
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
