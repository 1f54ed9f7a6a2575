/*
 * Runs one hub lookup at a time as a small state machine. _startLookup enters the searching
 * status, starts the timer and asks the server; an answer or the timer then ends the search. Each
 * ending first checks that the status is still searching, so the first one wins and later ones
 * change nothing. Derived flows join in through _onPeerFound and _onLookupFailed.
 */
#include "hub/LookupFlow.h"

#include "app/Logging.h"
#include "xmpp/XMPPMessenger.h"

LookupFlow::LookupFlow(AppConfiguration* settings, XMPPMessenger* messenger, LookupStatuses statuses, QObject* parent)
    : HubFlow(settings, messenger, parent)
    , m_statuses(statuses)
    , m_status(statuses.none)
{
    connect(&m_lookupTimer, &Countdown::expired, this, [this] { _endSearch("no answer in time"); });
    // Without a messenger no answers arrive, but the timer is already connected and can still end
    // a search.
    if (!messenger)
        return;
    connect(messenger, &XMPPMessenger::getHubIdConnected, this, &LookupFlow::_onConnected);
    connect(messenger, &XMPPMessenger::getHubIdDisconnected, this, &LookupFlow::_onDisconnected);
    connect(messenger, &XMPPMessenger::getHubIdNotExist, this, &LookupFlow::_onNotFound);
}

void LookupFlow::setClock(ManualClock* clock)
{
    HubFlow::setClock(clock);
    m_lookupTimer.setClock(clock);
}

void LookupFlow::setPeerId(const QString& hubId)
{
    if (m_peerId == hubId)
        return;
    m_peerId = hubId;
    emit peerIdChanged(hubId);
}

void LookupFlow::setPeerName(const QString& hubName)
{
    if (m_peerName == hubName)
        return;
    m_peerName = hubName;
    emit peerNameChanged(hubName);
}

// Drops a search silently: no lookup signal goes out, and the peer's id and name stay.
void LookupFlow::resetForLostConnection()
{
    _stopLookup();
    _setStatus(m_statuses.none);
}

void LookupFlow::_setStatus(int status)
{
    if (m_status == status)
        return;
    m_status = status;
    emit statusChanged();
}

void LookupFlow::_startLookup(const QString& hubId)
{
    if (hubId.isEmpty()) {
        // Nothing to ask the hub server about.
        LOG_WARN << "No hub id given";
        emit lookupNotFound(hubId);
        return;
    }
    // Status, id and timer are set before the question goes out, because _endsLookup drops an
    // answer that finds another status or id.
    _setStatus(m_statuses.searching);
    setPeerId(hubId);
    m_lookupTimer.start(kLookupTimeoutMs);
    _sendToServer("The hub look-up", { hubId }, [&] { return m_messenger->getHubJid(hubId); });
}

bool LookupFlow::_endsLookup(const QString& hubId)
{
    if (m_status != m_statuses.searching)
        return false;
    if (hubId != m_peerId) {
        qWarning() << Q_FUNC_INFO << "Get Hub JID data received to other hubId" << hubId;
        return false;
    }
    _stopLookup();
    return true;
}

void LookupFlow::_onConnected(const QString& hubId, const QString& hubName)
{
    if (!_endsLookup(hubId))
        return;
    setPeerName(hubName);
    _setStatus(m_statuses.found);
    if (!_onPeerFound(hubId, hubName))
        return;
    emit lookupConnected(hubId, hubName);
}

void LookupFlow::_onDisconnected(const QString& hubId, const QString& hubName)
{
    if (!_endsLookup(hubId))
        return;
    // The hook runs while the peer id is still set; the signal comes last, when the flow is idle
    // again and can start a new lookup.
    _setStatus(m_statuses.none);
    _onLookupFailed();
    setPeerId(QString());
    emit lookupDisconnected(hubId, hubName);
}

void LookupFlow::_onNotFound()
{
    // This answer names no hub, so the status alone decides whether it is taken.
    if (m_status == m_statuses.searching)
        _endSearch("not found");
}

void LookupFlow::_endSearch(const char* why)
{
    if (m_status != m_statuses.searching)
        return;
    LOG_INFO << "Hub" << m_peerId << why;
    _stopLookup();
    // Kept because the id is cleared before the signal that reports it.
    const QString previous = m_peerId;
    _setStatus(m_statuses.none);
    _onLookupFailed();
    setPeerId(QString());
    emit lookupNotFound(previous);
}
