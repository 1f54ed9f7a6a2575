#pragma once

#include "xmpp/iq/HubIq.h"
#include "xmpp/iq/KindFields.h"
#include "xmpp/iq/KindIq.h"

#include <QList>

namespace xmpp::iq {

// The item events of the hub server, for Item the record of one created or one updated item
// (ItemCreatedInfo, ItemUpdatedInfo).

// One item: the kind's element is the record's own.
template <typename Item>
class ItemEventIq : public KindIq<HubIq, ItemEventIq<Item>>
{
    using Base = KindIq<HubIq, ItemEventIq<Item>>;

public:
    Item info() const { return m_item; }
    void setInfo(const Item& item) { m_item = item; }

    QString workspaceId() const { return m_item.workspaceId; }
    void setWorkspaceId(const QString& workspaceId) { m_item.workspaceId = workspaceId; }
    QString itemId() const { return m_item.itemId; }
    void setItemId(const QString& itemId) { m_item.itemId = itemId; }
    qint64 creationTs() const { return m_item.creationTs; }
    void setCreationTs(qint64 ts) { m_item.creationTs = ts; }
    QString itemContent() const { return m_item.content; }
    void setItemContent(const QString& content) { m_item.content = content; }
    HubInfo hubInfo() const { return m_item.hubInfo; }
    void setHubInfo(const HubInfo& hubInfo) { m_item.hubInfo = hubInfo; }

protected:
    ItemEventIq()
        : Base(Item::kElement)
    {
    }

    Item m_item;

private:
    friend Base;
    template <typename Self, typename Io>
    static void fields(Self& self, Io&& io)
    {
        Item::fields(self.m_item, io);
    }
};

// Several items at once, one Item element each inside "items". Every item takes the workspace
// and the hub of the plural element, whatever its own element carries.
template <typename Item>
class ItemBatchIq : public KindIq<HubIq, ItemBatchIq<Item>>, public WorkspaceIdField, public HubInfoField
{
    using Base = KindIq<HubIq, ItemBatchIq<Item>>;

public:
    QList<Item> items() const { return m_items; }
    void setItems(const QList<Item>& items) { m_items = items; }

protected:
    explicit ItemBatchIq(const char* element)
        : Base(element)
    {
    }

    void parseElementFromChild(const QDomElement& iq) override
    {
        Base::parseElementFromChild(iq);
        for (Item& item : m_items) {
            item.workspaceId = m_workspaceId;
            item.hubInfo = m_hubInfo;
        }
    }

private:
    friend Base;
    template <typename Self, typename Io>
    static void fields(Self& self, Io&& io)
    {
        io("workspace-id", self.m_workspaceId);
        io(self.m_hubInfo);
        io.records("items", self.m_items);
    }

    QList<Item> m_items;
};

} // namespace xmpp::iq
