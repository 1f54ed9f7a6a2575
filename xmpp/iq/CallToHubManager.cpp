#include "xmpp/iq/CallToHubManager.h"

namespace xmpp::iq {

bool CallToHubManager::handleStanza(const QDomElement& element)
{
    return take<CallToHubIq>(element, &CallToHubIq::isCallToHubIq, [this](const CallToHubIq& iq) { emit callToHubIqReceived(iq); });
}

} // namespace xmpp::iq
