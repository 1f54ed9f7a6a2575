#pragma once

#include "xmpp/iq/HubInfo.h"
#include "xmpp/iq/HubIq.h"
#include "xmpp/iq/ItemUpdatedInfo.h"

#include <QList>

namespace xmpp::iq {

// "items-updated": several board items updated at once. Every item takes the workspace and the hub
// of the plural element, whatever its own element carries.
class ItemsUpdatedIq : public HubIq
{
public:
    ItemsUpdatedIq();

    QString workspaceId() const { return m_workspaceId; }
    void setWorkspaceId(const QString& workspaceId) { m_workspaceId = workspaceId; }
    QList<ItemUpdatedInfo> items() const { return m_items; }
    void setItems(const QList<ItemUpdatedInfo>& items) { m_items = items; }
    HubInfo hubInfo() const { return m_hubInfo; }
    void setHubInfo(const HubInfo& hubInfo) { m_hubInfo = hubInfo; }

    static bool isItemsUpdatedIq(const QDomElement& iq);

protected:
    void parseElementFromChild(const QDomElement& element) override;
    void toXmlElementFromChild(QXmlStreamWriter* writer) const override;

private:
    QString m_workspaceId;
    QList<ItemUpdatedInfo> m_items;
    HubInfo m_hubInfo;
};

} // namespace xmpp::iq
