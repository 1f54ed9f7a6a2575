#pragma once

#include "xmpp/iq/HubIq.h"
#include "xmpp/iq/ItemCreatedInfo.h"

namespace xmpp::iq {

// "item-created": the hub server announces one board item created on another hub.
class ItemCreatedIq : public HubIq
{
public:
    ItemCreatedIq();

    ItemCreatedInfo info() const { return m_item; }
    void setInfo(const ItemCreatedInfo& item) { m_item = item; }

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

    static bool isItemCreatedIq(const QDomElement& iq);

protected:
    void parseElementFromChild(const QDomElement& element) override;
    void toXmlElementFromChild(QXmlStreamWriter* writer) const override;

private:
    ItemCreatedInfo m_item;
};

} // namespace xmpp::iq
