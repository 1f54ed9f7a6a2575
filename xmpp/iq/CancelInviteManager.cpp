#include "xmpp/iq/CancelInviteManager.h"

namespace xmpp::iq {

bool CancelInviteManager::handleStanza(const QDomElement& element)
{
    return take<CancelInviteIq>(element, &CancelInviteIq::isCancelInviteIq, [this](const CancelInviteIq& iq) { emit cancelInviteIqReceived(iq); });
}

} // namespace xmpp::iq
