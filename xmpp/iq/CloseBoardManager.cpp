#include "xmpp/iq/CloseBoardManager.h"

namespace xmpp::iq {

bool CloseBoardManager::handleStanza(const QDomElement& element)
{
    return take<CloseBoardIq>(element, &CloseBoardIq::isCloseBoardIq, Role::Answer, [this](const CloseBoardIq& iq) { emit closeBoardIqReceived(iq); });
}

} // namespace xmpp::iq
