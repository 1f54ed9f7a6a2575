#include "xmpp/iq/ItemCreatedManager.h"

#include "xmpp/iq/ItemsCreatedIq.h"

namespace xmpp::iq {

bool ItemCreatedManager::handleStanza(const QDomElement& element)
{
    if (take<ItemCreatedIq>(element, &ItemCreatedIq::isItemCreatedIq, Role::Event, [this](const ItemCreatedIq& iq) { emit itemCreatedIqReceived(iq); }))
        return true;
    return take<ItemsCreatedIq>(element, &ItemsCreatedIq::isItemsCreatedIq, Role::Event, [this](const ItemsCreatedIq& items) {
        for (const ItemCreatedInfo& item : items.items()) {
            ItemCreatedIq single;
            single.setInfo(item);
            emit itemCreatedIqReceived(single);
        }
    });
}

} // namespace xmpp::iq
