#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <initializer_list>

class AppConfiguration;
class ManualClock;
class XMPPMessenger;

// What every flow of the hub controller shares: the messenger, the hub's own identity and the
// one rule for sending. A send that cannot be addressed (no hub id, a hub whose address the
// messenger does not hold, a missing argument) is the flow's own failure, which it logs and
// reports on its own signals; any other failed send means that the connection is lost, which
// the flow announces with sendFailed (the controller then runs its failure path).
class HubFlow : public QObject
{
    Q_OBJECT

public:
    enum class Sent { Done, Unaddressable, Lost };

    // The longest hub name the settings screen lets a hub take; a log line takes no more of the
    // name another hub sends.
    static constexpr int kMaxHubNameLength = 25;

    // messenger may be null: the controller then calls none of the flow's operations.
    HubFlow(AppConfiguration* settings, XMPPMessenger* messenger, QObject* parent = nullptr);

    // The clock of the flow's time-outs; real time without one.
    virtual void setClock(ManualClock* clock) { m_clock = clock; }

signals:
    void sendFailed();

protected:
    QString _ownHubId() const;
    QString _ownHubName() const;
    // A message to another hub: the hub id and every argument given, and an address for the hub,
    // else Unaddressable with a warning naming what; then the send.
    Sent _sendToHub(const char* what, const QString& hubId, const std::function<bool()>& send,
                    std::initializer_list<QString> arguments = {});
    // A request to the hub server: the ids given, else Unaddressable with a warning; then the send.
    Sent _sendToServer(const char* what, std::initializer_list<QString> ids, const std::function<bool()>& send);

    AppConfiguration* m_settings;
    XMPPMessenger* m_messenger;
    ManualClock* m_clock = nullptr;

private:
    Sent _send(const std::function<bool()>& send);
};
