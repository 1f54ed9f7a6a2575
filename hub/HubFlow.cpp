/*
 * Checks that a message can be addressed before the messenger is asked to send it, and turns the
 * outcome into a Sent value. Both entry points test the messenger first, then the ids, and only
 * then run the caller's callback through one shared step. The callback therefore runs at most once
 * and needs no null test of the messenger.
 */
#include "hub/HubFlow.h"

#include "app/AppConfiguration.h"
#include "app/Logging.h"
#include "xmpp/XMPPMessenger.h"

HubFlow::HubFlow(AppConfiguration* settings, XMPPMessenger* messenger, QObject* parent)
    : QObject(parent)
    , m_settings(settings)
    , m_messenger(messenger)
{
}

QString HubFlow::_ownHubId() const
{
    return m_settings ? m_settings->hubId() : QString();
}

QString HubFlow::_ownHubName() const
{
    return m_settings ? m_settings->hubName() : QString();
}

HubFlow::Sent HubFlow::_sendToHub(const char* what, const QString& hubId, const std::function<bool()>& send,
                                  std::initializer_list<QString> arguments)
{
    if (!m_messenger)
        return Sent::Unaddressable;
    if (hubId.isEmpty()) {
        LOG_WARN << what << "not sent: no hub id";
        return Sent::Unaddressable;
    }
    for (const QString& argument : arguments) {
        if (argument.isEmpty()) {
            LOG_WARN << what << "to hub" << hubId << "not sent: an argument is missing";
            return Sent::Unaddressable;
        }
    }
    // Tested ahead of the send, because a false from the callback would count as a lost
    // connection.
    if (m_messenger->hubJid(hubId).isEmpty()) {
        LOG_WARN << what << "not sent: the hub server has given no address for hub" << hubId;
        return Sent::Unaddressable;
    }
    return _send(send);
}

HubFlow::Sent HubFlow::_sendToServer(const char* what, std::initializer_list<QString> ids, const std::function<bool()>& send)
{
    if (!m_messenger)
        return Sent::Unaddressable;
    for (const QString& id : ids) {
        if (id.isEmpty()) {
            LOG_WARN << what << "not sent: an id is missing";
            return Sent::Unaddressable;
        }
    }
    return _send(send);
}

HubFlow::Sent HubFlow::_send(const std::function<bool()>& send)
{
    if (send())
        return Sent::Done;
    // Directly connected slots run before the caller gets Lost back, so its state may have changed
    // by then.
    emit sendFailed();
    return Sent::Lost;
}
