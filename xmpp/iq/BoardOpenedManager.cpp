#include "xmpp/iq/BoardOpenedManager.h"

namespace xmpp::iq {

bool BoardOpenedManager::handleStanza(const QDomElement& element)
{
    return take<BoardOpenedIq>(element, &BoardOpenedIq::isBoardOpenedIq, Role::Event, [this](const BoardOpenedIq& iq) { emit boardOpenedIqReceived(iq); });
}

} // namespace xmpp::iq
