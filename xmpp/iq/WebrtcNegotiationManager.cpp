#include "xmpp/iq/WebrtcNegotiationManager.h"

namespace xmpp::iq {

bool WebrtcNegotiationManager::handleStanza(const QDomElement& element)
{
    return take<WebrtcNegotiationIq>(element, &WebrtcNegotiationIq::isWebrtcNegotiationIq, [this](const WebrtcNegotiationIq& iq) { emit webrtcNegotiationIqReceived(iq); });
}

} // namespace xmpp::iq
