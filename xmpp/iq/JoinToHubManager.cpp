#include "xmpp/iq/JoinToHubManager.h"

namespace xmpp::iq {

bool JoinToHubManager::handleStanza(const QDomElement& element)
{
    return take<JoinToHubIq>(element, &JoinToHubIq::isJoinToHubIq, [this](const JoinToHubIq& iq) { emit joinToHubIqReceived(iq); });
}

} // namespace xmpp::iq
