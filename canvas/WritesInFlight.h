#pragma once

#include <QByteArray>
#include <QObject>
#include <QSet>

class BoardPersistence;
class OpenBoard;
class QTimer;

// The writes sent to the service and not answered yet, and the workspaces whose requests are
// stopped once they are through: closing a board neither aborts its last changes nor waits for
// them longer than the grace time. GUI thread only.
class WritesInFlight : public QObject
{
    Q_OBJECT

public:
    // The longest a closed board's writes in flight may hold back the stop of its requests.
    static constexpr int defaultCloseGraceMs = 15000;

    // The persistence stops the requests; the open board keeps its own.
    WritesInFlight(const BoardPersistence& persistence, const OpenBoard& board);

    void setCloseGrace(int ms) { m_closeGraceMs = ms; }
    int count() const { return m_count; }

    void sent() { ++m_count; }
    // One write answered: with none left, the waiting closes go.
    void answered();
    // Stops the requests of workspaceId once its writes have answered (or wait for a retry).
    void closeWhenDone(const QByteArray& workspaceId);
    // Stops the waiting closes now, waiting for nothing: the manager goes.
    void closeAllNow();

private:
    void _flush();

    const BoardPersistence& m_store;
    const OpenBoard& m_board;
    int m_count = 0;
    QSet<QByteArray> m_closing;
    QTimer* m_closeTimer;
    bool m_closeDeadlinePassed = false;
    bool m_closingAllNow = false;
    int m_closeGraceMs = defaultCloseGraceMs;
};
