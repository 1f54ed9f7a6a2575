#pragma once

#include "xmpp/iq/JoinAcceptedIq.h"
#include "xmpp/iq/XMPPHubSignalingManager.h"

namespace xmpp::iq {

// Takes the JoinAcceptedIq stanzas out of the incoming stream.
class JoinAcceptedManager : public XMPPHubSignalingManager
{
    Q_OBJECT

public:
    bool handleStanza(const QDomElement& element) override
    {
        return take(element, &JoinAcceptedIq::isJoinAcceptedIq, &JoinAcceptedManager::joinAcceptedIqReceived);
    }

signals:
    void joinAcceptedIqReceived(const xmpp::iq::JoinAcceptedIq& joinAcceptedIq);
};

} // namespace xmpp::iq
