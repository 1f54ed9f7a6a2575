#pragma once

#include "xmpp/iq/CallAcceptedIq.h"
#include "xmpp/iq/XMPPHubSignalingManager.h"

namespace xmpp::iq {

// Takes the CallAcceptedIq stanzas out of the incoming stream.
class CallAcceptedManager : public XMPPHubSignalingManager
{
    Q_OBJECT

public:
    bool handleStanza(const QDomElement& element) override
    {
        return take(element, &CallAcceptedIq::isCallAcceptedIq, &CallAcceptedManager::callAcceptedIqReceived);
    }

signals:
    void callAcceptedIqReceived(const xmpp::iq::CallAcceptedIq& callAcceptedIq);
};

} // namespace xmpp::iq
