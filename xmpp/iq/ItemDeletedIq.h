#pragma once

#include "xmpp/iq/HubInfo.h"
#include "xmpp/iq/HubIq.h"

#include <QStringList>

namespace xmpp::iq {

// "items-deleted": board items removed on another hub, one "item-id" element per item inside
// "items". One deleted item travels the same way.
class ItemDeletedIq : public HubIq
{
public:
    ItemDeletedIq();

    QString workspaceId() const { return m_workspaceId; }
    void setWorkspaceId(const QString& workspaceId) { m_workspaceId = workspaceId; }
    QStringList items() const { return m_items; }
    void setItems(const QStringList& items) { m_items = items; }
    HubInfo hubInfo() const { return m_hubInfo; }
    void setHubInfo(const HubInfo& hubInfo) { m_hubInfo = hubInfo; }

    static bool isItemDeletedIq(const QDomElement& iq);

protected:
    void parseElementFromChild(const QDomElement& element) override;
    void toXmlElementFromChild(QXmlStreamWriter* writer) const override;

private:
    QString m_workspaceId;
    QStringList m_items;
    HubInfo m_hubInfo;
};

} // namespace xmpp::iq
