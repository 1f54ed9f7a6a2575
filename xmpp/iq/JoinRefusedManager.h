#pragma once

#include "xmpp/iq/JoinRefusedIq.h"
#include "xmpp/iq/XMPPHubSignalingManager.h"

namespace xmpp::iq {

// Takes the JoinRefusedIq stanzas out of the incoming stream.
class JoinRefusedManager : public XMPPHubSignalingManager
{
    Q_OBJECT

public:
    bool handleStanza(const QDomElement& element) override
    {
        return take(element, &JoinRefusedIq::isJoinRefusedIq, &JoinRefusedManager::joinRefusedIqReceived);
    }

signals:
    void joinRefusedIqReceived(const xmpp::iq::JoinRefusedIq& joinRefusedIq);
};

} // namespace xmpp::iq
