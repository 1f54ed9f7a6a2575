#pragma once

#include "xmpp/iq/HubIq.h"
#include "xmpp/iq/KindFields.h"
#include "xmpp/iq/KindIq.h"

#include <QStringList>

namespace xmpp::iq {

// "items-deleted": board items removed on another hub, one "item-id" element per item inside
// "items". One deleted item travels the same way.
class ItemDeletedIq : public KindIq<HubIq, ItemDeletedIq>, public WorkspaceIdField, public HubInfoField
{
public:
    ItemDeletedIq()
        : KindIq("items-deleted")
    {
    }

    QStringList items() const { return m_items; }
    void setItems(const QStringList& items) { m_items = items; }

    static bool isItemDeletedIq(const QDomElement& iq) { return isKind(iq, "items-deleted", { "workspace-id" }, { "items" }); }

private:
    friend KindIq;
    template <typename Self, typename Io>
    static void fields(Self& self, Io&& io)
    {
        io("workspace-id", self.m_workspaceId);
        io.texts("items", "item-id", self.m_items);
        io(self.m_hubInfo);
    }

    QStringList m_items;
};

} // namespace xmpp::iq
