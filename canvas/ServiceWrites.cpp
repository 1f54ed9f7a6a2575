/*
 * Owns this hub's writes to the service and keeps each in the indexes that match its state, so
 * that it can be found by request, record, shape or retry turn. A write is made unplaced, put
 * somewhere by wait, sent, behind or toRetry, taken out by answered or unplace, and destroyed by
 * end; _place does the moving. Counts of writes under way per board feed a deferred report, which
 * emits unsavedChanged and boardSettled. Closing a workspace's requests waits for the writes in
 * flight, up to a grace period.
 */
#include "canvas/ServiceWrites.h"

#include "app/Logging.h"
#include "canvas/BoardPersistence.h"
#include "canvas/OpenBoard.h"
#include "canvas/persistence/PersistenceAPI.h"

#include <QTimer>

using Write = ServiceWrite;

namespace {

// A write counts as under way on its board in every place but Waiting (nothing is sent for it).
bool isUnderWay(Write::State state)
{
    return state != Write::Waiting;
}

} // namespace

ServiceWrites::ServiceWrites(const BoardPersistence& persistence, const OpenBoard& board)
    : m_store(persistence)
    , m_board(board)
    , m_closeTimer(new QTimer(this))
{
    m_closeTimer->setSingleShot(true);
    connect(m_closeTimer, &QTimer::timeout, this, [this] {
        if (!m_inFlight.isEmpty())
            LOG_WARN << "Writes still in flight when the board's requests are stopped:" << m_inFlight.size();
        // The single-shot timer is no longer active here, so without this flag _flush would start
        // another grace period instead of closing.
        m_closeDeadlinePassed = true;
        _flush();
        m_closeDeadlinePassed = false;
    });
}

ServiceWrites::~ServiceWrites() = default;

// ---- making, moving, ending -------------------------------------------------------------------

ServiceWrite* ServiceWrites::make(Write::Kind kind, const BoardKey& board, const QList<Write::Shape>& shapes)
{
    auto write = std::make_unique<Write>(kind, board, shapes);
    write->m_number = ++m_lastNumber;
    // Not placed yet: as good as being answered, until its maker places it.
    write->m_state = Write::Answered;
    Write* made = write.get();
    m_writes.emplace(made->m_number, std::move(write));
    // Matches the Answered state set above, which counts as under way: the write adds 1 here, and
    // wait() takes it off again.
    _underWay(board, 1);
    _reportLater();
    return made;
}

ServiceWrite* ServiceWrites::makeSingle(Write::Kind kind, const BoardKey& board, const QUuid& shape,
                                        const QByteArray& externalId, const QJsonObject& state)
{
    Write::Shape one;
    one.id = shape;
    one.externalId = externalId;
    one.state = state;
    return make(kind, board, { one });
}

void ServiceWrites::wait(Write* write)
{
    _place(write, Write::Waiting);
}

void ServiceWrites::sent(Write* write, quint64 request)
{
    Q_ASSERT(request != 0);
    // Set first, because _place files the write under this number. The write must not be in flight
    // already, or its old request would stay in the index.
    write->m_request = request;
    _place(write, Write::InFlight);
}

void ServiceWrites::behind(Write* write)
{
    const QByteArray externalId = write->first().externalId;
    // The newest state replaces the one queued for the record. Ending the older write first
    // empties the slot, and its ended signal goes out before the new one stands there.
    if (Write* older = m_behind.value(externalId); older && older != write)
        end(older, End::Dropped);
    _place(write, Write::Behind);
}

void ServiceWrites::toRetry(Write* write)
{
    _place(write, Write::ToRetry);
}

ServiceWrite* ServiceWrites::answered(quint64 request)
{
    // Null for a number that is not in flight, such as one answered before: the first answer takes
    // it out.
    Write* write = m_inFlight.value(request);
    if (!write)
        return nullptr;
    _place(write, Write::Answered);
    return write;
}

void ServiceWrites::unplace(Write* write)
{
    _place(write, Write::Answered);
}

void ServiceWrites::end(Write* write, End end)
{
    if (!write)
        return;
    // Clears the write from its indexes and makes sure the board counts it: one that was Waiting
    // goes from 0 to 1 here, and the next line brings it back to 0.
    _place(write, Write::Answered);
    _underWay(write->board, -1);
    // Listeners get the write while it still exists but stands in no index; the pointer is dead
    // after the erase below.
    emit ended(write, end);
    m_writes.erase(write->m_number);
    _reportLater();
    if (m_inFlight.isEmpty() && !m_closing.isEmpty())
        QTimer::singleShot(0, this, &ServiceWrites::_flush);
}

// Takes the write out by its old state and puts it in by the new one, reading its keys both times.
// Its kind, record ids and retried flag must therefore stay the same while it is in flight, or the
// counts would not cancel out.
void ServiceWrites::_place(Write* write, Write::State state)
{
    // Out of the place it stands in.
    switch (write->m_state) {
    case Write::Waiting:
        if (m_waiting.value(write->first().id) == write)
            m_waiting.remove(write->first().id);
        break;
    case Write::InFlight:
        m_inFlight.remove(write->m_request);
        write->m_request = 0;
        if (write->retried)
            --m_retriesInFlight;
        if (write->kind == Write::Create && m_creations.value(write->first().id) == write)
            m_creations.remove(write->first().id);
        for (const Write::Shape& shape : write->shapes) {
            if (shape.externalId.isEmpty())
                continue;
            // Counted, since several updates in flight may carry one record: with two, the first
            // to leave makes it 1 and the second removes the entry.
            if (write->kind == Write::Update && --m_updatesOf[shape.externalId] <= 0)
                m_updatesOf.remove(shape.externalId);
            if (auto with = m_inFlightWith.find(shape.externalId); with != m_inFlightWith.end()) {
                with->remove(write);
                if (with->isEmpty())
                    m_inFlightWith.erase(with);
            }
        }
        break;
    case Write::Behind:
        if (m_behind.value(write->first().externalId) == write)
            m_behind.remove(write->first().externalId);
        break;
    case Write::ToRetry: {
        const QByteArray key = write->retryKey();
        if (m_retries.value(key) == write)
            m_retries.remove(key);
        m_retryOrder.remove(write->m_retrySequence);
        if (write->kind == Write::Update && m_retryOfRecord.value(write->first().externalId) == write)
            m_retryOfRecord.remove(write->first().externalId);
        break;
    }
    case Write::Answered:
        break;
    }
    const bool wasUnderWay = isUnderWay(write->m_state);
    write->m_state = state;
    if (wasUnderWay != isUnderWay(state))
        _underWay(write->board, isUnderWay(state) ? 1 : -1);

    // Into the new one.
    switch (state) {
    case Write::Waiting:
        m_waiting.insert(write->first().id, write);
        break;
    case Write::InFlight:
        m_inFlight.insert(write->m_request, write);
        if (write->retried)
            ++m_retriesInFlight;
        if (write->kind == Write::Create)
            m_creations.insert(write->first().id, write);
        for (const Write::Shape& shape : write->shapes) {
            if (shape.externalId.isEmpty())
                continue;
            if (write->kind == Write::Update)
                ++m_updatesOf[shape.externalId];
            m_inFlightWith[shape.externalId].insert(write);
        }
        break;
    case Write::Behind:
        m_behind.insert(write->first().externalId, write);
        break;
    case Write::ToRetry:
        // A write refused again gets a fresh number, so it goes to the end of the retry order.
        write->m_retrySequence = ++m_lastRetrySequence;
        m_retries.insert(write->retryKey(), write);
        m_retryOrder.insert(write->m_retrySequence, write);
        if (write->kind == Write::Update)
            m_retryOfRecord.insert(write->first().externalId, write);
        break;
    case Write::Answered:
        break;
    }
}

void ServiceWrites::_underWay(const BoardKey& board, int change)
{
    int& count = m_underWay[board];
    count += change;
    if (count <= 0) {
        m_underWay.remove(board);
        // Only noted here: another write may start on the board before the report, which counts
        // again.
        m_settling.insert(board);
        _reportLater();
    }
}

void ServiceWrites::_reportLater()
{
    if (m_reportScheduled)
        return;
    m_reportScheduled = true;
    QTimer::singleShot(0, this, &ServiceWrites::_report);
}

void ServiceWrites::_report()
{
    // Cleared before the signals, so that a change made by a listener schedules a report of its
    // own.
    m_reportScheduled = false;
    const QSet<BoardKey> settling = std::exchange(m_settling, {});
    if (unsaved() != m_unsavedTold) {
        m_unsavedTold = unsaved();
        emit unsavedChanged(m_unsavedTold);
    }
    for (const BoardKey& board : settling)
        if (underWayOn(board) == 0)
            emit boardSettled(board);
}

// ---- finding ----------------------------------------------------------------------------------

QList<ServiceWrite*> ServiceWrites::inFlightWith(const QByteArray& externalId) const
{
    // The list is a copy, so a caller can move or end these writes while going through it; its
    // order means nothing.
    const QSet<Write*> with = m_inFlightWith.value(externalId);
    return QList<Write*>(with.cbegin(), with.cend());
}

QList<ServiceWrite*> ServiceWrites::retries() const
{
    return m_retryOrder.values();
}

ServiceWrite* ServiceWrites::oldestRetry() const
{
    return m_retryOrder.isEmpty() ? nullptr : m_retryOrder.first();
}

QList<ServiceWrite*> ServiceWrites::waiting() const
{
    return m_waiting.values();
}

// ---- closing ----------------------------------------------------------------------------------

void ServiceWrites::closeWhenDone(const QByteArray& workspaceId)
{
    if (!m_store.persistence() || workspaceId.isEmpty())
        return;
    m_closing.insert(workspaceId);
    // A timer already running is not restarted, so a second workspace shares the deadline of the
    // first.
    if (m_inFlight.isEmpty())
        QTimer::singleShot(0, this, &ServiceWrites::_flush);
    else if (!m_closeTimer->isActive())
        m_closeTimer->start(m_closeGraceMs);
}

void ServiceWrites::closeAllNow()
{
    m_closingAllNow = true;
    m_closeTimer->stop();
    _flush();
}

void ServiceWrites::_flush()
{
    if (m_closing.isEmpty())
        return;
    // A write sent since (a change that waited for its id) is waited for too, up to the deadline.
    if (!m_inFlight.isEmpty() && m_closeTimer->isActive())
        return;
    // No timer runs when a write was sent between closeWhenDone finding none in flight and its
    // deferred flush: the grace period starts now.
    if (!m_inFlight.isEmpty() && !m_closeDeadlinePassed && !m_closingAllNow) {
        m_closeTimer->start(m_closeGraceMs);
        return;
    }
    m_closeTimer->stop();
    // The whole set is taken: a workspace skipped below because it is open again is closed only
    // after another closeWhenDone.
    const QSet<QByteArray> closing = std::exchange(m_closing, {});
    PersistenceAPI* persistence = m_store.persistence();
    for (const QByteArray& workspaceId : closing) {
        // A board of that workspace open again meanwhile keeps its requests.
        if (persistence && m_board.openBoard().first != workspaceId)
            persistence->closeCanvas(workspaceId);
    }
}
