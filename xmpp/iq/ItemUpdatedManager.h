#pragma once

#include "xmpp/iq/ItemUpdatedIq.h"
#include "xmpp/iq/ItemsUpdatedIq.h"
#include "xmpp/iq/XMPPHubManager.h"

namespace xmpp::iq {

// Takes "item-updated" stanzas and the plural "items-updated", which it hands on as one
// ItemUpdatedIq per item, in document order.
class ItemUpdatedManager : public XMPPHubManager
{
    Q_OBJECT

public:
    bool handleStanza(const QDomElement& element) override
    {
        return takeItems<ItemsUpdatedIq>(element, &ItemUpdatedIq::isItemUpdatedIq, &ItemsUpdatedIq::isItemsUpdatedIq,
                                         &ItemUpdatedManager::itemUpdatedIqReceived);
    }

signals:
    void itemUpdatedIqReceived(const xmpp::iq::ItemUpdatedIq& itemUpdatedIq);
};

} // namespace xmpp::iq
