#include "xmpp/iq/BoardsOrderManager.h"

namespace xmpp::iq {

bool BoardsOrderManager::handleStanza(const QDomElement& element)
{
    return take<BoardsOrderIq>(element, &BoardsOrderIq::isBoardsOrderIq, Role::Event, [this](const BoardsOrderIq& iq) { emit boardsOrderIqReceived(iq); });
}

} // namespace xmpp::iq
