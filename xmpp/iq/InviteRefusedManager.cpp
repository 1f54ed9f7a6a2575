#include "xmpp/iq/InviteRefusedManager.h"

namespace xmpp::iq {

bool InviteRefusedManager::handleStanza(const QDomElement& element)
{
    return take<InviteRefusedIq>(element, &InviteRefusedIq::isInviteRefusedIq, [this](const InviteRefusedIq& iq) { emit inviteRefusedIqReceived(iq); });
}

} // namespace xmpp::iq
