#pragma once

#include "xmpp/iq/HubInfo.h"
#include "xmpp/iq/HubIq.h"
#include "xmpp/iq/ItemCreatedInfo.h"

#include <QList>

namespace xmpp::iq {

// "items-created": several board items created at once. Every item takes the workspace and the hub
// of the plural element, whatever its own element carries.
class ItemsCreatedIq : public HubIq
{
public:
    ItemsCreatedIq();

    QString workspaceId() const { return m_workspaceId; }
    void setWorkspaceId(const QString& workspaceId) { m_workspaceId = workspaceId; }
    QList<ItemCreatedInfo> items() const { return m_items; }
    void setItems(const QList<ItemCreatedInfo>& items) { m_items = items; }
    HubInfo hubInfo() const { return m_hubInfo; }
    void setHubInfo(const HubInfo& hubInfo) { m_hubInfo = hubInfo; }

    static bool isItemsCreatedIq(const QDomElement& iq);

protected:
    void parseElementFromChild(const QDomElement& element) override;
    void toXmlElementFromChild(QXmlStreamWriter* writer) const override;

private:
    QString m_workspaceId;
    QList<ItemCreatedInfo> m_items;
    HubInfo m_hubInfo;
};

} // namespace xmpp::iq
