#pragma once

#include "xmpp/iq/InviteAcceptedIq.h"
#include "xmpp/iq/XMPPHubSignalingManager.h"

namespace xmpp::iq {

// Takes the InviteAcceptedIq stanzas out of the incoming stream.
class InviteAcceptedManager : public XMPPHubSignalingManager
{
    Q_OBJECT

public:
    bool handleStanza(const QDomElement& element) override
    {
        return take(element, &InviteAcceptedIq::isInviteAcceptedIq, &InviteAcceptedManager::inviteAcceptedIqReceived);
    }

signals:
    void inviteAcceptedIqReceived(const xmpp::iq::InviteAcceptedIq& inviteAcceptedIq);
};

} // namespace xmpp::iq
