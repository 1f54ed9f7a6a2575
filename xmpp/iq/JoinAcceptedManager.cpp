#include "xmpp/iq/JoinAcceptedManager.h"

namespace xmpp::iq {

bool JoinAcceptedManager::handleStanza(const QDomElement& element)
{
    return take<JoinAcceptedIq>(element, &JoinAcceptedIq::isJoinAcceptedIq, [this](const JoinAcceptedIq& iq) { emit joinAcceptedIqReceived(iq); });
}

} // namespace xmpp::iq
