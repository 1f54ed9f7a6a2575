#pragma once

#include "xmpp/iq/CancelJoinIq.h"
#include "xmpp/iq/XMPPHubSignalingManager.h"

namespace xmpp::iq {

// Takes the CancelJoinIq stanzas out of the incoming stream.
class CancelJoinManager : public XMPPHubSignalingManager
{
    Q_OBJECT

public:
    bool handleStanza(const QDomElement& element) override
    {
        return take(element, &CancelJoinIq::isCancelJoinIq, &CancelJoinManager::cancelJoinIqReceived);
    }

signals:
    void cancelJoinIqReceived(const xmpp::iq::CancelJoinIq& cancelJoinIq);
};

} // namespace xmpp::iq
