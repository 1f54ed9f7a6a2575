#pragma once

#include "canvas/BoardKey.h"
#include "canvas/ServiceWrite.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QSet>
#include <QUuid>

#include <memory>
#include <unordered_map>

class BoardPersistence;
class OpenBoard;
class QTimer;

// Every write of this hub's, from its making to its end (ServiceWrite says what a write goes
// through): the one owner of the writes, and the only one that moves them. Finds a write in
// constant time by its request, its shape, its record or its retry key, and counts what decides:
// the writes of each board under way (sent, behind another, or waiting for a retry), the updates
// of each record on their way, the retries on their way. A change is unsaved while any write of
// it lives. Also the workspaces whose requests are stopped once their writes are through: closing
// a board neither aborts its last changes nor waits for them longer than the grace time. GUI thread
// only.
class ServiceWrites : public QObject
{
    Q_OBJECT

public:
    enum class End { Stored, Dropped, GivenUp };

    // The longest a closed board's writes in flight may hold back the stop of its requests.
    static constexpr int defaultCloseGraceMs = 15000;

    // The persistence stops the requests; the open board keeps its own.
    ServiceWrites(const BoardPersistence& persistence, const OpenBoard& board);
    ~ServiceWrites() override;

    void setCloseGrace(int ms) { m_closeGraceMs = ms; }

    // ---- making, moving, ending ------------------------------------------------------------
    // The places are indexed by a write's kind, board and shapes: a placed write keeps them as
    // they are. To change one, take it out of its place (unplace), change it, and place it again.
    // A new write, not placed yet: the caller places it (or ends it) before it returns.
    ServiceWrite* make(ServiceWrite::Kind kind, const BoardKey& board, const QList<ServiceWrite::Shape>& shapes);
    ServiceWrite* makeSingle(ServiceWrite::Kind kind, const BoardKey& board, const QUuid& shape,
                             const QByteArray& externalId, const QJsonObject& state = QJsonObject());
    // Waits for its shape's record (one per shape: the one there before, if any, must have gone).
    void wait(ServiceWrite* write);
    // Sent as request (not 0).
    void sent(ServiceWrite* write, quint64 request);
    // Waits behind the update of its record on its way; an older one waiting there is dropped.
    void behind(ServiceWrite* write);
    // Waits to be tried again, last in the order (none may wait under its key: merge first).
    void toRetry(ServiceWrite* write);
    // The write that request's answer is for, taken out of flight (Answered): the caller places
    // it again or ends it. Null when no write of this hub's was sent under that number.
    ServiceWrite* answered(quint64 request);
    // Takes the write out of its place (Answered), to be placed again or ended by the caller.
    void unplace(ServiceWrite* write);
    // Its end: out of its place, told (ended), and deleted.
    void end(ServiceWrite* write, End end);

    // ---- finding -------------------------------------------------------------------------
    ServiceWrite* inFlight(quint64 request) const { return m_inFlight.value(request); }
    ServiceWrite* waitingOf(const QUuid& shape) const { return m_waiting.value(shape); }
    ServiceWrite* behindOf(const QByteArray& externalId) const { return m_behind.value(externalId); }
    ServiceWrite* retryOf(const QByteArray& key) const { return m_retries.value(key); }
    // The update of the record waiting to be tried again; null when none does.
    ServiceWrite* retryOfRecord(const QByteArray& externalId) const { return m_retryOfRecord.value(externalId); }
    // The creation (or its look-up) of the shape on its way, if any.
    ServiceWrite* creationOf(const QUuid& shape) const { return m_creations.value(shape); }
    // How many writes on their way carry an update of the record.
    int updatesOf(const QByteArray& externalId) const { return m_updatesOf.value(externalId); }
    // The writes on their way that carry the record.
    QList<ServiceWrite*> inFlightWith(const QByteArray& externalId) const;
    // How many writes on their way are tried again.
    int retriesInFlight() const { return m_retriesInFlight; }
    int retriesWaiting() const { return m_retries.size(); }
    // The writes waiting to be tried again, oldest first.
    QList<ServiceWrite*> retries() const;
    // The oldest write waiting to be tried again; null when none does.
    ServiceWrite* oldestRetry() const;
    // The turn the next write to wait for a retry will take.
    quint64 nextRetrySequence() const { return m_lastRetrySequence + 1; }
    QList<ServiceWrite*> waiting() const;

    // ---- counting ----------------------------------------------------------------------------
    // Every write that lives: a change not stored yet.
    int count() const { return int(m_writes.size()); }
    bool unsaved() const { return !m_writes.empty(); }
    // The writes of board under way: sent, behind another, waiting for a retry, being answered.
    int underWayOn(const BoardKey& board) const { return m_underWay.value(board); }
    // The writes sent or behind one sent: those an answer may still end soon.
    int onTheirWay() const { return m_inFlight.size() + m_behind.size(); }
    // Some write that lives; null when none does.
    ServiceWrite* any() const { return m_writes.empty() ? nullptr : m_writes.begin()->second.get(); }

    // ---- closing -----------------------------------------------------------------------------
    // Stops the requests of workspaceId once its writes have answered (or wait for a retry).
    void closeWhenDone(const QByteArray& workspaceId);
    // Stops the waiting closes now, waiting for nothing: the manager goes.
    void closeAllNow();

signals:
    // Whether some write lives; told once the event loop turns, and only when it changed.
    void unsavedChanged(bool unsaved);
    // The board has no write under way any more; told once the event loop turns, when it still has
    // none.
    void boardSettled(BoardKey board);
    // A write ends (still readable until the handlers return).
    void ended(const ServiceWrite* write, End end);

private:
    void _place(ServiceWrite* write, ServiceWrite::State state);
    void _underWay(const BoardKey& board, int change);
    void _reportLater();
    void _report();
    void _flush();

    const BoardPersistence& m_store;
    const OpenBoard& m_board;
    std::unordered_map<quint64, std::unique_ptr<ServiceWrite>> m_writes;
    quint64 m_lastNumber = 0;
    // The places, and what is counted of them.
    QHash<quint64, ServiceWrite*> m_inFlight;
    QHash<QUuid, ServiceWrite*> m_waiting;
    QHash<QByteArray, ServiceWrite*> m_behind;
    QHash<QByteArray, ServiceWrite*> m_retries;
    QMap<quint64, ServiceWrite*> m_retryOrder;
    quint64 m_lastRetrySequence = 0;
    QHash<QByteArray, ServiceWrite*> m_retryOfRecord;
    QHash<QUuid, ServiceWrite*> m_creations;
    QHash<QByteArray, int> m_updatesOf;
    QHash<QByteArray, QSet<ServiceWrite*>> m_inFlightWith;
    int m_retriesInFlight = 0;
    QHash<BoardKey, int> m_underWay;
    // What is told once the event loop turns.
    bool m_reportScheduled = false;
    bool m_unsavedTold = false;
    QSet<BoardKey> m_settling;
    // The closes.
    QSet<QByteArray> m_closing;
    QTimer* m_closeTimer;
    bool m_closeDeadlinePassed = false;
    bool m_closingAllNow = false;
    int m_closeGraceMs = defaultCloseGraceMs;
};
