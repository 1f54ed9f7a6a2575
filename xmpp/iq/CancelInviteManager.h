#pragma once

#include "xmpp/iq/CancelInviteIq.h"
#include "xmpp/iq/XMPPHubSignalingManager.h"

namespace xmpp::iq {

// Takes the CancelInviteIq stanzas out of the incoming stream.
class CancelInviteManager : public XMPPHubSignalingManager
{
    Q_OBJECT

public:
    bool handleStanza(const QDomElement& element) override
    {
        return take(element, &CancelInviteIq::isCancelInviteIq, &CancelInviteManager::cancelInviteIqReceived);
    }

signals:
    void cancelInviteIqReceived(const xmpp::iq::CancelInviteIq& cancelInviteIq);
};

} // namespace xmpp::iq
