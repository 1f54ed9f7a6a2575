#pragma once

#include "xmpp/iq/HubIq.h"
#include "xmpp/iq/KindIq.h"

#include <QStringList>

namespace xmpp::iq {

// "items-deleted": board items removed on another hub, one "item-id" element per item inside
// "items". One deleted item travels the same way.
class ItemDeletedIq : public KindIq<HubIq, ItemDeletedIq>
{
public:
    ItemDeletedIq()
        : KindIq("items-deleted")
    {
    }

    QString workspaceId() const { return m_workspaceId; }
    void setWorkspaceId(const QString& workspaceId) { m_workspaceId = workspaceId; }
    QStringList items() const { return m_items; }
    void setItems(const QStringList& items) { m_items = items; }
    HubInfo hubInfo() const { return m_hubInfo; }
    void setHubInfo(const HubInfo& hubInfo) { m_hubInfo = hubInfo; }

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

    QString m_workspaceId;
    QStringList m_items;
    HubInfo m_hubInfo;
};

} // namespace xmpp::iq
