#include "xmpp/iq/BoardCreatedManager.h"

namespace xmpp::iq {

bool BoardCreatedManager::handleStanza(const QDomElement& element)
{
    return take<BoardCreatedIq>(element, &BoardCreatedIq::isBoardCreatedIq, Role::Event, [this](const BoardCreatedIq& iq) { emit boardCreatedIqReceived(iq); });
}

} // namespace xmpp::iq
