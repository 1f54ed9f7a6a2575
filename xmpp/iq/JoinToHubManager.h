#pragma once

#include "xmpp/iq/JoinToHubIq.h"
#include "xmpp/iq/XMPPHubSignalingManager.h"

namespace xmpp::iq {

// Takes the JoinToHubIq stanzas out of the incoming stream.
class JoinToHubManager : public XMPPHubSignalingManager
{
    Q_OBJECT

public:
    bool handleStanza(const QDomElement& element) override
    {
        return take(element, &JoinToHubIq::isJoinToHubIq, &JoinToHubManager::joinToHubIqReceived);
    }

signals:
    void joinToHubIqReceived(const xmpp::iq::JoinToHubIq& joinToHubIq);
};

} // namespace xmpp::iq
