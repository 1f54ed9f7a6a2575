#include "canvas/RecordUpdates.h"

#include "canvas/WriteRetryQueue.h"
#include "canvas/WritesInFlight.h"

#include <algorithm>

RecordUpdates::RecordUpdates(WritesInFlight& inFlight, WriteRetryQueue& retries)
    : m_inFlight(inFlight)
    , m_retries(retries)
{
}

bool RecordUpdates::waitBehind(const ServiceWrite& update)
{
    if (!m_inFlight.waitBehind(update))
        return false;
    // Another hub's announcement of the record meanwhile would show the state on its way, older
    // than the one the person sees: it waits until both are answered.
    _meet(update.shapes.first().externalId);
    return true;
}

void RecordUpdates::sent(const ServiceWrite& update)
{
    for (const ServiceWrite::Shape& shape : update.shapes) {
        // Sent while another update of the record is on its way (a retry, say): the service may
        // store the two in either order.
        if (m_inFlight.updatesOf(shape.externalId) > 0)
            _meet(shape.externalId);
        if (!shape.state.isEmpty())
            m_lastSent.insert(shape.externalId, shape.state);
        // A newer state of the record on its way: the one waiting to be tried again is older.
        if (const QByteArray retry = m_retries.keyForExternalId(shape.externalId); !retry.isEmpty())
            m_retries.forget(retry);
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

RecordUpdates::Answer RecordUpdates::answered(const QByteArray& externalId, qint64 version)
{
    Answer answer;
    const auto met = m_met.find(externalId);
    answer.alone = met == m_met.end();
    if (!answer.alone)
        met.value() = std::max(met.value(), version);
    // Another update of the record on its way, behind one, or waiting to be tried again: what the
    // service stored is not settled yet.
    if (m_inFlight.updatesOf(externalId) > 0 || m_inFlight.hasBehind(externalId)
        || !m_retries.keyForExternalId(externalId).isEmpty())
        return answer;
    m_lastSent.remove(externalId);
    if (!answer.alone) {
        answer.met = true;
        answer.newest = m_met.take(externalId);
    }
    return answer;
}

std::optional<ServiceWrite> RecordUpdates::next(const QByteArray& externalId)
{
    return m_inFlight.takeBehind(externalId);
}

void RecordUpdates::forget(const QByteArray& externalId)
{
    m_inFlight.dropBehind(externalId);
    if (m_inFlight.updatesOf(externalId) > 0)
        return;
    m_met.remove(externalId);
    m_lastSent.remove(externalId);
}

bool RecordUpdates::givenUp(const QByteArray& externalId, qint64* newest)
{
    // What another hub stored of it since, held meanwhile, is the record as it stands.
    if (m_inFlight.updatesOf(externalId) > 0 || m_inFlight.hasBehind(externalId) || !m_met.contains(externalId))
        return false;
    m_lastSent.remove(externalId);
    *newest = m_met.take(externalId);
    return true;
}

void RecordUpdates::_meet(const QByteArray& externalId)
{
    if (!m_met.contains(externalId))
        m_met.insert(externalId, 0);
}
