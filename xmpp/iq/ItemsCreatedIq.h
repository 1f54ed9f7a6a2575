#pragma once

#include "xmpp/iq/ItemCreatedInfo.h"
#include "xmpp/iq/ItemEventIq.h"

namespace xmpp::iq {

// "items-created": several board items created at once.
class ItemsCreatedIq : public ItemBatchIq<ItemCreatedInfo>
{
public:
    ItemsCreatedIq()
        : ItemBatchIq("items-created")
    {
    }

    static bool isItemsCreatedIq(const QDomElement& iq) { return isKind(iq, "items-created", { "workspace-id" }); }
};

} // namespace xmpp::iq
