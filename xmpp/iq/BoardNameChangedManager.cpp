#include "xmpp/iq/BoardNameChangedManager.h"

namespace xmpp::iq {

bool BoardNameChangedManager::handleStanza(const QDomElement& element)
{
    return take<BoardNameChangedIq>(element, &BoardNameChangedIq::isBoardNameChangedIq, Role::Event, [this](const BoardNameChangedIq& iq) { emit boardNameChangedIqReceived(iq); });
}

} // namespace xmpp::iq
