/*
 * Tracks writes sent and not yet answered in m_writes by request number, updates waiting for an
 * earlier one of their record in m_behind, and workspaces to be closed in m_closing. sent() adds a
 * write and take() removes it when its answer comes; only after that can takeBehind() release the
 * record's waiting update. closeWhenDone() leaves the actual stop to _flush(), which waits until
 * m_writes is empty, the grace time is over or closeAllNow() was called.
 */
#include "canvas/WritesInFlight.h"

#include "app/Logging.h"
#include "canvas/BoardPersistence.h"
#include "canvas/OpenBoard.h"
#include "canvas/persistence/PersistenceAPI.h"

#include <QTimer>

#include <algorithm>

WritesInFlight::WritesInFlight(const BoardPersistence& persistence, const OpenBoard& board)
    : m_store(persistence)
    , m_board(board)
    , m_closeTimer(new QTimer(this))
{
    m_closeTimer->setSingleShot(true);
    connect(m_closeTimer, &QTimer::timeout, this, [this] {
        if (!m_writes.isEmpty())
            LOG_WARN << "Writes still in flight when the board's requests are stopped:" << m_writes.size();
        // Set just for this call: it lets _flush() go ahead with writes still unanswered.
        m_closeDeadlinePassed = true;
        _flush();
        m_closeDeadlinePassed = false;
    });
}

void WritesInFlight::sent(ServiceWrite write)
{
    if (write.request == 0)
        return;
    write.state = ServiceWrite::InFlight;
    m_writes.insert(write.request, write);
}

std::optional<ServiceWrite> WritesInFlight::take(quint64 request)
{
    const auto found = m_writes.find(request);
    if (found == m_writes.end())
        return std::nullopt;
    ServiceWrite write = found.value();
    m_writes.erase(found);
    write.state = ServiceWrite::Answered;
    // _flush() runs in a later turn, so a write sent while this answer is handled still counts for
    // the waiting closes.
    if (m_writes.isEmpty() && !m_closing.isEmpty())
        QTimer::singleShot(0, this, &WritesInFlight::_flush);
    return write;
}

const ServiceWrite* WritesInFlight::find(quint64 request) const
{
    const auto found = m_writes.constFind(request);
    return found == m_writes.cend() ? nullptr : &found.value();
}

const ServiceWrite* WritesInFlight::creationOf(const QUuid& shape) const
{
    for (const ServiceWrite& write : m_writes)
        if (write.kind == ServiceWrite::Create && write.carries(shape))
            return &write;
    return nullptr;
}

int WritesInFlight::updatesOf(const QByteArray& externalId) const
{
    return int(std::count_if(m_writes.cbegin(), m_writes.cend(), [&externalId](const ServiceWrite& write) {
        return write.kind == ServiceWrite::Update && write.carriesRecord(externalId);
    }));
}

int WritesInFlight::retries() const
{
    return int(std::count_if(m_writes.cbegin(), m_writes.cend(), [](const ServiceWrite& write) { return write.retried; }));
}

void WritesInFlight::recordsGone(const QStringList& externalIds)
{
    // A gone record's writes stay in m_writes, as their answers are still to come; just the flag
    // changes.
    for (ServiceWrite& write : m_writes)
        for (ServiceWrite::Shape& shape : write.shapes)
            if (!shape.externalId.isEmpty() && externalIds.contains(QString::fromUtf8(shape.externalId)))
                shape.recordGone = true;
    for (const QString& externalId : externalIds)
        m_behind.remove(externalId.toUtf8());
}

bool WritesInFlight::waitBehind(const ServiceWrite& update)
{
    const QByteArray externalId = update.shapes.isEmpty() ? QByteArray() : update.shapes.first().externalId;
    if (update.kind != ServiceWrite::Update || update.isBatch() || externalId.isEmpty() || updatesOf(externalId) == 0)
        return false;
    ServiceWrite behind = update;
    behind.state = ServiceWrite::Behind;
    behind.request = 0;
    // With A on its way and B behind it, C replaces B here: once A is answered, takeBehind()
    // returns C, and B is not sent.
    m_behind.insert(externalId, behind);
    return true;
}

std::optional<ServiceWrite> WritesInFlight::takeBehind(const QByteArray& externalId)
{
    if (updatesOf(externalId) > 0)
        return std::nullopt;
    const auto found = m_behind.find(externalId);
    if (found == m_behind.end())
        return std::nullopt;
    ServiceWrite behind = found.value();
    m_behind.erase(found);
    return behind;
}

void WritesInFlight::closeWhenDone(const QByteArray& workspaceId)
{
    if (!m_store.persistence() || workspaceId.isEmpty())
        return;
    m_closing.insert(workspaceId);
    // A further close does not restart a running timer and so shares the first one's deadline.
    if (m_writes.isEmpty())
        QTimer::singleShot(0, this, &WritesInFlight::_flush);
    else if (!m_closeTimer->isActive())
        m_closeTimer->start(m_closeGraceMs);
}

void WritesInFlight::closeAllNow()
{
    m_closingAllNow = true;
    // _flush() returns early while this timer runs and writes are in flight, so it has to stop
    // first.
    m_closeTimer->stop();
    _flush();
}

void WritesInFlight::_flush()
{
    if (m_closing.isEmpty())
        return;
    // A write sent since (a change that waited for its id) is waited for too, up to the deadline.
    if (!m_writes.isEmpty() && m_closeTimer->isActive())
        return;
    // Reached when a write was sent between a close asked with none in flight and this call: its
    // grace time starts here.
    if (!m_writes.isEmpty() && !m_closeDeadlinePassed && !m_closingAllNow) {
        m_closeTimer->start(m_closeGraceMs);
        return;
    }
    m_closeTimer->stop();
    const QSet<QByteArray> closing = m_closing;
    // Emptied before closeCanvas() is called, so a close asked for during the loop is kept for a
    // later _flush().
    m_closing.clear();
    PersistenceAPI* persistence = m_store.persistence();
    for (const QByteArray& workspaceId : closing) {
        // A board of that workspace open again meanwhile keeps its requests.
        if (persistence && m_board.openBoard().first != workspaceId)
            persistence->closeCanvas(workspaceId);
    }
}
