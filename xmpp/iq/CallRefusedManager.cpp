#include "xmpp/iq/CallRefusedManager.h"

namespace xmpp::iq {

bool CallRefusedManager::handleStanza(const QDomElement& element)
{
    return take<CallRefusedIq>(element, &CallRefusedIq::isCallRefusedIq, [this](const CallRefusedIq& iq) { emit callRefusedIqReceived(iq); });
}

} // namespace xmpp::iq
