#pragma once

#include "app/Countdown.h"
#include "hub/HubFlow.h"

#include <QString>

// A flow that reaches another hub by its id: a status machine whose SEARCHING value means that
// the hub server is being asked where that hub is (the lookup), with the peer's id and name. The
// call, join and invitation flows are lookup flows; each takes the hub server's answers while it
// is searching, in the order the flows were made (call, join, invitation), and only an answer
// about the hub it asked for. A lookup the hub server leaves unanswered, or answers in a way the
// messenger does not report, ends after kLookupTimeoutMs as "not found".
class LookupFlow : public HubFlow
{
    Q_OBJECT

public:
    static constexpr int kLookupTimeoutMs = 10000;

    // The values of the flow's status that the lookup uses.
    struct LookupStatuses
    {
        int none;
        int searching;
        int found;
    };

    LookupFlow(AppConfiguration* settings, XMPPMessenger* messenger, LookupStatuses statuses, QObject* parent = nullptr);

    void setClock(ManualClock* clock) override;

    int status() const { return m_status; }
    QString peerId() const { return m_peerId; }
    QString peerName() const { return m_peerName; }
    // Compare first: an equal value changes nothing and emits nothing.
    void setPeerId(const QString& hubId);
    void setPeerName(const QString& hubName);

    // The connection is gone: back to idle, whatever was under way.
    virtual void resetForLostConnection();

signals:
    void statusChanged();
    void peerIdChanged(QString targetHubId);
    void peerNameChanged(QString targetHubName);
    void lookupConnected(QString hubId, QString hubName);
    void lookupDisconnected(QString hubId, QString hubName);
    void lookupNotFound(QString hubId);

protected:
    // Compare first, as the property writers do.
    void _setStatus(int status);
    // Status SEARCHING, the peer's id, then the question to the hub server.
    void _startLookup(const QString& hubId);
    // The hub is connected: the status is the found value and the peer's name set; the flow sends
    // its first message. False when that ended the flow with a failure of its own, which it has
    // reported: the hub is then not reported found.
    virtual bool _onPeerFound(const QString& hubId, const QString& hubName) = 0;
    // Leaves SEARCHING for any other status.
    void _stopLookup() { m_lookupTimer.stop(); }
    // The search ended without the hub (offline, not found, no answer in time): the status is
    // back to idle, the peer not yet cleared.
    virtual void _onLookupFailed() {}

    const LookupStatuses m_statuses;

private:
    // Whether an answer about hubId ends the look-up under way (which it then stops); an answer
    // while none runs, or about another hub, is dropped.
    bool _endsLookup(const QString& hubId);
    void _onConnected(const QString& hubId, const QString& hubName);
    void _onDisconnected(const QString& hubId, const QString& hubName);
    void _onNotFound();
    void _endSearch(const char* why);

    int m_status;
    QString m_peerId;
    QString m_peerName;
    Countdown m_lookupTimer;
};
