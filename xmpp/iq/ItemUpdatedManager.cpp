#include "xmpp/iq/ItemUpdatedManager.h"

#include "xmpp/iq/ItemsUpdatedIq.h"

namespace xmpp::iq {

bool ItemUpdatedManager::handleStanza(const QDomElement& element)
{
    if (take<ItemUpdatedIq>(element, &ItemUpdatedIq::isItemUpdatedIq, Role::Event, [this](const ItemUpdatedIq& iq) { emit itemUpdatedIqReceived(iq); }))
        return true;
    return take<ItemsUpdatedIq>(element, &ItemsUpdatedIq::isItemsUpdatedIq, Role::Event, [this](const ItemsUpdatedIq& items) {
        for (const ItemUpdatedInfo& item : items.items()) {
            ItemUpdatedIq single;
            single.setInfo(item);
            emit itemUpdatedIqReceived(single);
        }
    });
}

} // namespace xmpp::iq
