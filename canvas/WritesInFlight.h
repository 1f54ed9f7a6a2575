#pragma once

#include "canvas/ServiceWrite.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>

#include <optional>

class BoardPersistence;
class OpenBoard;
class QTimer;

// The writes sent to the service and not answered yet, each under the number of its request, which
// its answer names: an answer ends exactly the write it belongs to, whatever order the answers come
// in. Also the workspaces whose requests are stopped once their writes are through: closing a board
// neither aborts its last changes nor waits for them longer than the grace time. GUI thread only.
class WritesInFlight : public QObject
{
    Q_OBJECT

public:
    // The longest a closed board's writes in flight may hold back the stop of its requests.
    static constexpr int defaultCloseGraceMs = 15000;

    // The persistence stops the requests; the open board keeps its own.
    WritesInFlight(const BoardPersistence& persistence, const OpenBoard& board);

    void setCloseGrace(int ms) { m_closeGraceMs = ms; }
    int count() const { return m_writes.size(); }

    // A write sent as its request (0: nothing was sent, and nothing is kept).
    void sent(ServiceWrite write);
    // The write that request's answer ends, no longer in flight; none when no write of this hub's
    // was sent under that number (or it was answered already). With none left, the waiting closes go.
    std::optional<ServiceWrite> take(quint64 request);
    const ServiceWrite* find(quint64 request) const;

    // The creation (or its look-up) of the shape on its way, if any.
    const ServiceWrite* creationOf(const QUuid& shape) const;
    // How many writes on their way carry an update of the record.
    int updatesOf(const QByteArray& externalId) const;
    // How many writes on their way are tried again (their change is not stored yet).
    int retries() const;
    // The records are deleted: a write of them on its way that fails is not tried again, and an
    // update of them waiting behind another is dropped.
    void recordsGone(const QStringList& externalIds);

    // An update (of one record) kept to be sent once no update of its record is on its way; it
    // replaces an older one waiting. False, and nothing kept, when none is on its way.
    bool waitBehind(const ServiceWrite& update);
    bool hasBehind(const QByteArray& externalId) const { return m_behind.contains(externalId); }
    // The update waiting for the record, once no update of it is on its way.
    std::optional<ServiceWrite> takeBehind(const QByteArray& externalId);
    void dropBehind(const QByteArray& externalId) { m_behind.remove(externalId); }

    // Stops the requests of workspaceId once its writes have answered (or wait for a retry).
    void closeWhenDone(const QByteArray& workspaceId);
    // Stops the waiting closes now, waiting for nothing: the manager goes.
    void closeAllNow();

private:
    void _flush();

    const BoardPersistence& m_store;
    const OpenBoard& m_board;
    QHash<quint64, ServiceWrite> m_writes;
    QHash<QByteArray, ServiceWrite> m_behind;
    QSet<QByteArray> m_closing;
    QTimer* m_closeTimer;
    bool m_closeDeadlinePassed = false;
    bool m_closingAllNow = false;
    int m_closeGraceMs = defaultCloseGraceMs;
};
