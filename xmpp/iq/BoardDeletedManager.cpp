#include "xmpp/iq/BoardDeletedManager.h"

namespace xmpp::iq {

bool BoardDeletedManager::handleStanza(const QDomElement& element)
{
    return take<BoardDeletedIq>(element, &BoardDeletedIq::isBoardDeletedIq, Role::Event, [this](const BoardDeletedIq& iq) { emit boardDeletedIqReceived(iq); });
}

} // namespace xmpp::iq
