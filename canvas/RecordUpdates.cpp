#include "canvas/RecordUpdates.h"

#include "canvas/ServiceWrites.h"

#include <algorithm>

RecordUpdates::RecordUpdates(ServiceWrites& writes)
    : m_writes(writes)
{
}

bool RecordUpdates::waitBehind(ServiceWrite* update)
{
    const QByteArray externalId = update->shapes.isEmpty() ? QByteArray() : update->first().externalId;
    if (update->kind != ServiceWrite::Update || update->isBatch() || externalId.isEmpty() || m_writes.updatesOf(externalId) == 0)
        return false;
    m_writes.behind(update);
    // Another hub's announcement of the record meanwhile would show the state on its way, older
    // than the one the person sees: it waits until both are answered.
    _meet(externalId);
    return true;
}

void RecordUpdates::sending(const ServiceWrite& update)
{
    for (const ServiceWrite::Shape& shape : update.shapes) {
        // Sent while another update of the record is on its way (a batch beside a single one):
        // the service may store the two in either order.
        if (m_writes.updatesOf(shape.externalId) > 0)
            _meet(shape.externalId);
        if (!shape.state.isEmpty())
            m_lastSent.insert(shape.externalId, shape.state);
        // A newer state of the record on its way: the one waiting to be tried again is older.
        if (ServiceWrite* retry = m_writes.retryOfRecord(shape.externalId); retry && retry != &update)
            m_writes.end(retry, ServiceWrites::End::Dropped);
    }
}

QJsonObject RecordUpdates::failed(const QByteArray& externalId, const QJsonObject& sentState)
{
    // Until the retry is stored, another hub's announcement of an older state of the record (one
    // of this hub's earlier writes stored late, say) waits: shown now, it would be what the retry
    // sends, and the person's change would be lost.
    _meet(externalId);
    return m_lastSent.value(externalId, sentState);
}

bool RecordUpdates::_underWay(const QByteArray& externalId) const
{
    return m_writes.updatesOf(externalId) > 0 || m_writes.behindOf(externalId) || m_writes.retryOfRecord(externalId);
}

RecordUpdates::Answer RecordUpdates::answered(const QByteArray& externalId, qint64 version)
{
    Answer answer;
    const auto met = m_met.find(externalId);
    answer.alone = met == m_met.end();
    if (!answer.alone)
        met.value() = std::max(met.value(), version);
    // Another update of the record on its way, behind one, or waiting to be tried again: what the
    // service stored is not settled yet.
    if (_underWay(externalId))
        return answer;
    m_lastSent.remove(externalId);
    if (!answer.alone) {
        answer.met = true;
        answer.newest = m_met.take(externalId);
    }
    return answer;
}

ServiceWrite* RecordUpdates::next(const QByteArray& externalId) const
{
    return m_writes.updatesOf(externalId) > 0 ? nullptr : m_writes.behindOf(externalId);
}

void RecordUpdates::forget(const QByteArray& externalId)
{
    if (ServiceWrite* behind = m_writes.behindOf(externalId))
        m_writes.end(behind, ServiceWrites::End::Dropped);
    if (m_writes.updatesOf(externalId) > 0)
        return;
    m_met.remove(externalId);
    m_lastSent.remove(externalId);
}

bool RecordUpdates::givenUp(const QByteArray& externalId, qint64* newest)
{
    // What another hub stored of it since, held meanwhile, is the record as it stands.
    if (m_writes.updatesOf(externalId) > 0 || m_writes.behindOf(externalId))
        return false;
    m_lastSent.remove(externalId);
    if (!m_met.contains(externalId))
        return false;
    *newest = m_met.take(externalId);
    return true;
}

void RecordUpdates::_meet(const QByteArray& externalId)
{
    if (!m_met.contains(externalId))
        m_met.insert(externalId, 0);
}
