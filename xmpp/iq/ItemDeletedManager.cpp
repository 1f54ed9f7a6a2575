#include "xmpp/iq/ItemDeletedManager.h"

namespace xmpp::iq {

bool ItemDeletedManager::handleStanza(const QDomElement& element)
{
    return take<ItemDeletedIq>(element, &ItemDeletedIq::isItemDeletedIq, Role::Event, [this](const ItemDeletedIq& iq) { emit itemDeletedIqReceived(iq); });
}

} // namespace xmpp::iq
