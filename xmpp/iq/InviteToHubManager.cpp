#include "xmpp/iq/InviteToHubManager.h"

namespace xmpp::iq {

bool InviteToHubManager::handleStanza(const QDomElement& element)
{
    return take<InviteToHubIq>(element, &InviteToHubIq::isInviteToHubIq, [this](const InviteToHubIq& iq) { emit inviteToHubIqReceived(iq); });
}

} // namespace xmpp::iq
