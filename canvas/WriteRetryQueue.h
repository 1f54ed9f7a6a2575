#pragma once

#include "canvas/BoardKey.h"
#include "canvas/ServiceWrite.h"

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
class MediaUploads;
class OpenBoard;
class PersistenceAPI;
class QTimer;
class ShapeModel;
class WritesInFlight;

// The writes the service refused (or did not answer in time), kept and sent again: after the retry
// delay, doubling up to maxDelayMs, each at most maxAttempts times and at most maxEntries in all;
// what is given up is reported by writeFailed. One write waits per shape (its newest state: a
// creation stays one when an update follows; an update of the record sent since replaces it) and
// one per deleted record; a refused batch waits shape by shape. A creation that may have been
// stored already is looked up on its board before it is sent again (the answer goes to
// LocalChanges). A change is unsaved from its refusal until it is stored: while it waits here, and
// while its retry is on its way. GUI thread only.
class WriteRetryQueue : public QObject
{
    Q_OBJECT

public:
    static constexpr int defaultDelayMs = 2000;
    static constexpr int maxDelayMs = 60000;
    // Beyond that the oldest is given up.
    static constexpr int maxEntries = 20000;
    static constexpr int maxAttempts = 10;

    // The persistence sends the retries; a creation of a shape the open board's shared model holds
    // is sent as it stands, an update with the state kept with it, given the address its upload
    // gave when it had none; a retry on its way is kept in flight like any write.
    WriteRetryQueue(const OpenBoard& board, const BoardSharedModel& sharedModel, const BoardPersistence& persistence,
                    WritesInFlight& inFlight, const MediaUploads& uploads);

    void setDelay(int ms) { m_delayMs = m_currentDelayMs = ms; }
    // Nothing waits and no retry is on its way.
    bool isEmpty() const;
    // The writes waiting here and those of them on their way.
    int size() const;

    bool contains(const QByteArray& key) const { return m_retries.contains(key); }
    const ServiceWrite* find(const QByteArray& key) const;
    // The key of the update waiting with externalId; empty when none does.
    QByteArray keyForExternalId(const QByteArray& externalId) const;

    // Keeps a write refused (or one that has to go again) for another attempt; a batch waits
    // shape by shape. Its attempts so far go with it.
    void queue(const ServiceWrite& write);
    // Sends a write now, as a retry does (a creation whose look-up found no record).
    void sendNow(ServiceWrite write);
    // A write answered, retried or not: a success resets the delay; a retry's end may end unsaved.
    void answered(bool succeeded);
    // Drops the write waiting under key, untried (the item it changes is gone, or what it would
    // store is no longer wanted).
    void forget(const QByteArray& key);
    // Keeps the state of board's shapes whose creation still waits, before they go from its model.
    void keepShapes(const BoardKey& board, const CanvasModel& model);
    // Gives every waiting write up (the manager goes).
    void giveUpAll();

    // A shape no longer on the whiteboard made again from its kept state, with its external id;
    // null when the state is not a shape.
    static std::unique_ptr<ShapeModel> keptShape(const QJsonObject& shape, const QByteArray& externalId);
    // Whether the shape differs from the state kept of it, leaving the service's times aside.
    static bool changedSince(const ShapeModel& model, const QJsonObject& kept);
    // Whether two kept states differ, leaving the service's times aside.
    static bool differ(const QJsonObject& one, const QJsonObject& other);
    // Sends the creation or update of such a shape to its board; the request's number.
    static quint64 sendKept(PersistenceAPI& persistence, ServiceWrite::Kind kind, ShapeModel* model, const BoardKey& board);

signals:
    void writeFailed(QString id);
    // The creation of the shape id is given up after its attempts (writeFailed told of it): its
    // record may never come.
    void creationGivenUp(QUuid id);
    // The update of the record externalId is given up after its attempts (writeFailed told of it).
    void updateGivenUp(QByteArray externalId);
    void unsavedChanged(bool unsaved);

private:
    void _run();
    enum class Sent { Sent, StoredAlready, Lost };
    // Sends one write (in flight from then on).
    Sent _send(ServiceWrite write, PersistenceAPI& persistence);
    void _giveUp(const QByteArray& key);
    void _updateUnsaved();

    const OpenBoard& m_board;
    const BoardSharedModel& m_shared;
    const BoardPersistence& m_store;
    WritesInFlight& m_inFlight;
    const MediaUploads& m_uploads;
    QHash<QByteArray, ServiceWrite> m_retries;
    QList<QByteArray> m_order;
    QTimer* m_timer;
    int m_delayMs = defaultDelayMs;
    int m_currentDelayMs = defaultDelayMs;
    bool m_unsaved = false;
};
