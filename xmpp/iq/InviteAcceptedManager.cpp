#include "xmpp/iq/InviteAcceptedManager.h"

namespace xmpp::iq {

bool InviteAcceptedManager::handleStanza(const QDomElement& element)
{
    return take<InviteAcceptedIq>(element, &InviteAcceptedIq::isInviteAcceptedIq, [this](const InviteAcceptedIq& iq) { emit inviteAcceptedIqReceived(iq); });
}

} // namespace xmpp::iq
