#pragma once

#include "xmpp/iq/InviteRefusedIq.h"
#include "xmpp/iq/XMPPHubSignalingManager.h"

namespace xmpp::iq {

// Takes the InviteRefusedIq stanzas out of the incoming stream.
class InviteRefusedManager : public XMPPHubSignalingManager
{
    Q_OBJECT

public:
    bool handleStanza(const QDomElement& element) override
    {
        return take(element, &InviteRefusedIq::isInviteRefusedIq, &InviteRefusedManager::inviteRefusedIqReceived);
    }

signals:
    void inviteRefusedIqReceived(const xmpp::iq::InviteRefusedIq& inviteRefusedIq);
};

} // namespace xmpp::iq
