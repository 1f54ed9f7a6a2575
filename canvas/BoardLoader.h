#pragma once

#include "canvas/BoardKey.h"
#include "canvas/models/CanvasItem.h"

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
// arrive and ends when every expected item is on the board, or at its deadline. Each batch's new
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

    // Asks for the items of a board; the answers may come in any order.
    void request(const BoardKey& board);
    // The answer for board: loaded when it is the open board's and no later request of it is
    // still unanswered (that one brings the board as it stands later), else dropped.
    void itemsRetrieved(const BoardKey& board, const CanvasItemsMap& items);
    // Takes the request a load error of boardId answers (the first of that board); none when
    // none was asked.
    BoardKey takeFailed(const QByteArray& boardId);
    // Whether an answer for board now would be its last awaited one: a later request of it would
    // answer again.
    bool awaitsLastAnswerOf(const BoardKey& board) const;
    // Ends the load where it stands; the models of the items not handed over yet are deleted.
    void reset();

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
    void _feedBatch();
    void _countLoaded(const QUuid& id);
    void _deadline();
    void _finish(bool timedOut);

    const OpenBoard& m_board;
    const WhiteboardTarget& m_target;
    const BoardSharedModel& m_shared;
    const BoardPersistence& m_store;
    // The boards asked for, in order; the items still to hand over; the ids still expected.
    QList<BoardKey> m_requested;
    bool m_loading = false;
    QList<CanvasItem*> m_queue;
    QSet<QUuid> m_expected;
    int m_total = 0;
    int m_loaded = 0;
    QTimer* m_feedTimer;
    QTimer* m_deadlineTimer;
    int m_timeoutMs = defaultTimeoutMs;
};
