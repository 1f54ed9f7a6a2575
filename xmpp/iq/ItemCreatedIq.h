#pragma once

#include "xmpp/iq/ItemCreatedInfo.h"
#include "xmpp/iq/ItemEventIq.h"

namespace xmpp::iq {

// "item-created": the hub server announces one board item created on another hub.
class ItemCreatedIq : public ItemEventIq<ItemCreatedInfo>
{
public:
    static bool isItemCreatedIq(const QDomElement& iq)
    {
        return isKind(iq, ItemCreatedInfo::kElement, { "workspace-id", "item-id", "creation-ts", "item-content" });
    }
};

} // namespace xmpp::iq
