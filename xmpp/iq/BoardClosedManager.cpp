#include "xmpp/iq/BoardClosedManager.h"

namespace xmpp::iq {

bool BoardClosedManager::handleStanza(const QDomElement& element)
{
    return take<BoardClosedIq>(element, &BoardClosedIq::isBoardClosedIq, Role::Event, [this](const BoardClosedIq& iq) { emit boardClosedIqReceived(iq); });
}

} // namespace xmpp::iq
