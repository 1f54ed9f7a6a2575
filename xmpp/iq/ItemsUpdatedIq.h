#pragma once

#include "xmpp/iq/ItemEventIq.h"
#include "xmpp/iq/ItemUpdatedInfo.h"

namespace xmpp::iq {

// "items-updated": several board items updated at once.
class ItemsUpdatedIq : public ItemBatchIq<ItemUpdatedInfo>
{
public:
    ItemsUpdatedIq()
        : ItemBatchIq("items-updated")
    {
    }

    static bool isItemsUpdatedIq(const QDomElement& iq) { return isKind(iq, "items-updated", { "workspace-id" }); }
};

} // namespace xmpp::iq
