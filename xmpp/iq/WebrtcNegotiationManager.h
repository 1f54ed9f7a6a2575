#pragma once

#include "xmpp/iq/WebrtcNegotiationIq.h"
#include "xmpp/iq/XMPPHubSignalingManager.h"

namespace xmpp::iq {

// Takes the WebrtcNegotiationIq stanzas out of the incoming stream.
class WebrtcNegotiationManager : public XMPPHubSignalingManager
{
    Q_OBJECT

public:
    bool handleStanza(const QDomElement& element) override
    {
        return take(element, &WebrtcNegotiationIq::isWebrtcNegotiationIq, &WebrtcNegotiationManager::webrtcNegotiationIqReceived);
    }

signals:
    void webrtcNegotiationIqReceived(const xmpp::iq::WebrtcNegotiationIq& webrtcNegotiationIq);
};

} // namespace xmpp::iq
