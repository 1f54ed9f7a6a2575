#pragma once

#include "xmpp/iq/InviteToHubIq.h"
#include "xmpp/iq/XMPPHubSignalingManager.h"

namespace xmpp::iq {

// Takes the InviteToHubIq stanzas out of the incoming stream.
class InviteToHubManager : public XMPPHubSignalingManager
{
    Q_OBJECT

public:
    bool handleStanza(const QDomElement& element) override
    {
        return take(element, &InviteToHubIq::isInviteToHubIq, &InviteToHubManager::inviteToHubIqReceived);
    }

signals:
    void inviteToHubIqReceived(const xmpp::iq::InviteToHubIq& inviteToHubIq);
};

} // namespace xmpp::iq
