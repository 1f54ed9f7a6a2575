#pragma once

#include "xmpp/iq/CallToHubIq.h"
#include "xmpp/iq/XMPPHubSignalingManager.h"

namespace xmpp::iq {

// Takes the CallToHubIq stanzas out of the incoming stream.
class CallToHubManager : public XMPPHubSignalingManager
{
    Q_OBJECT

public:
    bool handleStanza(const QDomElement& element) override
    {
        return take(element, &CallToHubIq::isCallToHubIq, &CallToHubManager::callToHubIqReceived);
    }

signals:
    void callToHubIqReceived(const xmpp::iq::CallToHubIq& callToHubIq);
};

} // namespace xmpp::iq
