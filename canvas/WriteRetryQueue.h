#pragma once

#include "canvas/BoardKey.h"
#include "canvas/ServiceWrite.h"

#include <QByteArray>
#include <QJsonObject>
#include <QObject>

#include <memory>

class BoardSharedModel;
class CanvasModel;
class OpenBoard;
class PersistenceAPI;
class QTimer;
class ServiceWrites;
class ShapeModel;

// What the retry queue asks of the writes: to send a write whose turn has come, and to give one up.
class RetryWriter
{
public:
    virtual ~RetryWriter();
    // The write (in no place) is due to be tried again: it is sent, or placed anew.
    virtual void resend(ServiceWrite* write) = 0;
    // The write (in no place) cannot be stored, for cause.
    virtual void giveUp(ServiceWrite* write, ServiceWrite::Cause cause) = 0;
};

// The writes the service refused (or did not answer in time), kept and sent again: after the retry
// delay, doubling up to maxDelayMs, each at most maxAttempts times and at most maxEntries in all,
// the oldest given up beyond that. One write waits per shape (its newest state: a creation stays
// one when an update follows; an update of the record sent since replaces it) and one per deleted
// record; a refused batch waits shape by shape. When their delay has passed, the waiting writes are
// handed back to be sent (or given up), for turnBudgetMs at most per turn of the event loop (less
// when other sliced work shares the turn, TurnBudget), so that the GUI thread draws a frame between
// them. A retry's attempts count from the newest change it carries. GUI thread only.
class WriteRetryQueue : public QObject
{
    Q_OBJECT

public:
    static constexpr int defaultDelayMs = 2000;
    static constexpr int maxDelayMs = 60000;
    // Beyond that the oldest is given up.
    static constexpr int maxEntries = 20000;
    static constexpr int maxAttempts = 10;
    // The time the writes due may take in one turn of the event loop, at most (one is handed back
    // each turn whatever it takes).
    static constexpr int turnBudgetMs = 6;

    // The writes keep the queue's writes; a creation of a shape the open board's shared model holds
    // waits with the shape as it stands.
    WriteRetryQueue(ServiceWrites& writes, const OpenBoard& board, const BoardSharedModel& sharedModel);

    // Who sends and gives up the writes (set once, before any write is queued).
    void setWriter(RetryWriter* writer) { m_writer = writer; }
    void setDelay(int ms) { m_delayMs = m_currentDelayMs = ms; }
    // The writes waiting here and those of them on their way.
    int size() const;

    // Keeps a write refused (or one that has to go again; in no place) for another attempt; a batch
    // waits shape by shape.
    void queue(ServiceWrite* write);
    // A write answered, retried or not: a success resets the delay.
    void answered(bool succeeded);
    // Drops the write waiting under key, untried (what it would store is gone, or no longer wanted).
    void forget(const QByteArray& key);
    // Keeps the state of board's shapes whose creation still waits, before they go from its model.
    void keepShapes(const BoardKey& board, const CanvasModel& model);
    // Every waiting write is sent now, its delay or not (the program ends).
    void sendAllNow();

    // A shape no longer on the whiteboard made again from its kept state, with its external id;
    // null when the state is not a shape.
    static std::unique_ptr<ShapeModel> keptShape(const QJsonObject& shape, const QByteArray& externalId);
    // Whether the shape differs from the state kept of it, leaving the service's times aside.
    static bool changedSince(const ShapeModel& model, const QJsonObject& kept);
    // Whether two kept states differ, leaving the service's times aside.
    static bool differ(const QJsonObject& one, const QJsonObject& other);
    // Sends the creation or update of such a shape to its board; the request's number.
    static quint64 sendKept(PersistenceAPI& persistence, ServiceWrite::Kind kind, ShapeModel* model, const BoardKey& board);

private:
    void _queueOne(ServiceWrite* write);
    // The delay is over: the writes waiting until now are due.
    void _due();
    // Hands back the next due writes, sendsPerTurn of them, and comes back for the rest.
    void _sendDue();
    void _startDelay();

    ServiceWrites& m_writes;
    const OpenBoard& m_board;
    const BoardSharedModel& m_shared;
    RetryWriter* m_writer = nullptr;
    QTimer* m_timer;
    QTimer* m_turn;
    // The writes queued before this turn are due (0: none is).
    quint64 m_dueBefore = 0;
    int m_delayMs = defaultDelayMs;
    int m_currentDelayMs = defaultDelayMs;
};
