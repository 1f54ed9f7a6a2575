#include "xmpp/iq/CloseCallManager.h"

namespace xmpp::iq {

bool CloseCallManager::handleStanza(const QDomElement& element)
{
    return take<CloseCallIq>(element, &CloseCallIq::isCloseCallIq, [this](const CloseCallIq& iq) { emit closeCallIqReceived(iq); });
}

} // namespace xmpp::iq
