#pragma once

#include "xmpp/iq/ItemCreatedIq.h"
#include "xmpp/iq/ItemsCreatedIq.h"
#include "xmpp/iq/XMPPHubManager.h"

namespace xmpp::iq {

// Takes "item-created" stanzas and the plural "items-created", which it hands on as one
// ItemCreatedIq per item, in document order.
class ItemCreatedManager : public XMPPHubManager
{
    Q_OBJECT

public:
    bool handleStanza(const QDomElement& element) override
    {
        return takeItems<ItemsCreatedIq>(element, &ItemCreatedIq::isItemCreatedIq, &ItemsCreatedIq::isItemsCreatedIq,
                                         &ItemCreatedManager::itemCreatedIqReceived);
    }

signals:
    void itemCreatedIqReceived(const xmpp::iq::ItemCreatedIq& itemCreatedIq);
};

} // namespace xmpp::iq
