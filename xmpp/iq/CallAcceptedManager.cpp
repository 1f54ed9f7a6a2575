#include "xmpp/iq/CallAcceptedManager.h"

namespace xmpp::iq {

bool CallAcceptedManager::handleStanza(const QDomElement& element)
{
    return take<CallAcceptedIq>(element, &CallAcceptedIq::isCallAcceptedIq, [this](const CallAcceptedIq& iq) { emit callAcceptedIqReceived(iq); });
}

} // namespace xmpp::iq
