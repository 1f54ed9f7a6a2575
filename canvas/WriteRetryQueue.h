#pragma once

#include "canvas/BoardKey.h"

#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QUuid>

#include <memory>

class BoardPersistence;
class BoardSharedModel;
class CanvasModel;
class OpenBoard;
class PersistenceAPI;
class QTimer;
class ShapeModel;
class WritesInFlight;

// The writes the service refused, kept and sent again: after the retry delay, doubling up to
// maxDelayMs, each at most maxAttempts times and at most maxEntries in all; what is given up is
// reported by writeFailed. A change is unsaved while it waits here. GUI thread only.
class WriteRetryQueue : public QObject
{
    Q_OBJECT

public:
    static constexpr int defaultDelayMs = 2000;
    static constexpr int maxDelayMs = 60000;
    // Beyond that the oldest is given up.
    static constexpr int maxEntries = 20000;
    static constexpr int maxAttempts = 10;

    // A write waiting for another attempt.
    struct Retry
    {
        enum Kind { Create, Update, Delete };
        Kind kind = Update;
        QUuid id;               // the shape (none for a deletion)
        QByteArray externalId;  // once the service has given one
        BoardKey board;
        QJsonObject shape;      // the shape as it was last seen, when the board no longer holds it
        int attempts = 0;
        bool inFlight = false;
    };

    // The persistence sends the retries; the open board's shapes, in its shared model, are sent as
    // they stand.
    WriteRetryQueue(const OpenBoard& board, const BoardSharedModel& sharedModel, const BoardPersistence& persistence,
                    WritesInFlight& inFlight);

    void setDelay(int ms) { m_delayMs = m_currentDelayMs = ms; }
    bool isEmpty() const { return m_retries.isEmpty(); }
    int size() const { return m_retries.size(); }

    // The key of a shape's entry is its id text; that of a deletion this and the external id.
    static QByteArray deletionKey(const QByteArray& externalId);
    bool contains(const QByteArray& key) const { return m_retries.contains(key); }
    Retry value(const QByteArray& key) const { return m_retries.value(key); }
    // The key of the update waiting with externalId; empty when none does.
    QByteArray keyForExternalId(const QByteArray& externalId) const;

    // Keeps a refused write for another attempt (a creation stays one when an update follows).
    void queue(Retry::Kind kind, const QUuid& id, const QByteArray& externalId, const BoardKey& board,
               const QJsonObject& shape = QJsonObject());
    // A write answered: a success resets the delay and ends the retry of key, if it was one.
    void answered(const QByteArray& key, bool succeeded);
    // Drops the write waiting under key, untried (the item it changes is gone, or what it would
    // store is no longer wanted).
    void forget(const QByteArray& key);
    // Keeps the state of board's shapes that still wait, before they go from its model.
    void keepShapes(const BoardKey& board, const CanvasModel& model);
    // Gives every waiting write up (the manager goes).
    void giveUpAll();

    // A shape no longer on the whiteboard made again from its kept state, with its external id;
    // null when the state is not a shape.
    static std::unique_ptr<ShapeModel> keptShape(const QJsonObject& shape, const QByteArray& externalId);
    // Whether the shape differs from the state kept of it, leaving the service's times aside.
    static bool changedSince(const ShapeModel& model, const QJsonObject& kept);
    // Sends the creation or update of such a shape to its board.
    static void sendKept(PersistenceAPI& persistence, Retry::Kind kind, ShapeModel* model, const BoardKey& board);

signals:
    void writeFailed(QString id);
    // The creation of the shape id is given up after its attempts (writeFailed told of it): its
    // record may never come.
    void creationGivenUp(QUuid id);
    void unsavedChanged(bool unsaved);

private:
    void _run();
    void _giveUp(const QByteArray& key);
    void _setUnsavedFrom(bool before);

    const OpenBoard& m_board;
    const BoardSharedModel& m_shared;
    const BoardPersistence& m_store;
    WritesInFlight& m_inFlight;
    QHash<QByteArray, Retry> m_retries;
    QList<QByteArray> m_order;
    QTimer* m_timer;
    int m_delayMs = defaultDelayMs;
    int m_currentDelayMs = defaultDelayMs;
};
