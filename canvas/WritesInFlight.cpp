#include "canvas/WritesInFlight.h"

#include "app/Logging.h"
#include "canvas/BoardPersistence.h"
#include "canvas/OpenBoard.h"
#include "canvas/persistence/PersistenceAPI.h"

#include <QTimer>

WritesInFlight::WritesInFlight(const BoardPersistence& persistence, const OpenBoard& board)
    : m_store(persistence)
    , m_board(board)
    , m_closeTimer(new QTimer(this))
{
    m_closeTimer->setSingleShot(true);
    connect(m_closeTimer, &QTimer::timeout, this, [this] {
        if (m_count > 0)
            LOG_WARN << "Writes still in flight when the board's requests are stopped:" << m_count;
        m_closeDeadlinePassed = true;
        _flush();
        m_closeDeadlinePassed = false;
    });
}

void WritesInFlight::answered()
{
    if (m_count > 0)
        --m_count;
    if (m_count == 0 && !m_closing.isEmpty())
        QTimer::singleShot(0, this, &WritesInFlight::_flush);
}

void WritesInFlight::closeWhenDone(const QByteArray& workspaceId)
{
    if (!m_store.persistence() || workspaceId.isEmpty())
        return;
    m_closing.insert(workspaceId);
    if (m_count == 0)
        QTimer::singleShot(0, this, &WritesInFlight::_flush);
    else if (!m_closeTimer->isActive())
        m_closeTimer->start(m_closeGraceMs);
}

void WritesInFlight::closeAllNow()
{
    m_closingAllNow = true;
    m_closeTimer->stop();
    _flush();
}

void WritesInFlight::_flush()
{
    if (m_closing.isEmpty())
        return;
    // A write sent since (a change that waited for its id) is waited for too, up to the deadline.
    if (m_count > 0 && m_closeTimer->isActive())
        return;
    if (m_count > 0 && !m_closeDeadlinePassed && !m_closingAllNow) {
        m_closeTimer->start(m_closeGraceMs);
        return;
    }
    m_closeTimer->stop();
    const QSet<QByteArray> closing = m_closing;
    m_closing.clear();
    PersistenceAPI* persistence = m_store.persistence();
    for (const QByteArray& workspaceId : closing) {
        // A board of that workspace open again meanwhile keeps its requests.
        if (persistence && m_board.openBoard().first != workspaceId)
            persistence->closeCanvas(workspaceId);
    }
}
