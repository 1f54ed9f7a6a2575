#include "xmpp/iq/CancelJoinManager.h"

namespace xmpp::iq {

bool CancelJoinManager::handleStanza(const QDomElement& element)
{
    return take<CancelJoinIq>(element, &CancelJoinIq::isCancelJoinIq, [this](const CancelJoinIq& iq) { emit cancelJoinIqReceived(iq); });
}

} // namespace xmpp::iq
