#pragma once

#include "xmpp/iq/ItemEventIq.h"
#include "xmpp/iq/ItemUpdatedInfo.h"

namespace xmpp::iq {

// "item-updated": the hub server announces one board item updated on another hub.
class ItemUpdatedIq : public ItemEventIq<ItemUpdatedInfo>
{
public:
    qint64 lastModificationTs() const { return m_item.lastModificationTs; }
    void setLastModificationTs(qint64 ts) { m_item.lastModificationTs = ts; }

    static bool isItemUpdatedIq(const QDomElement& iq)
    {
        return isKind(iq, ItemUpdatedInfo::kElement,
                      { "workspace-id", "item-id", "creation-ts", "last-modification-ts", "item-content" });
    }
};

} // namespace xmpp::iq
