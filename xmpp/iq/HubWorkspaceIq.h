#pragma once

#include "xmpp/iq/HubSignalingIq.h"

namespace xmpp::iq {

// The hub-to-hub kinds that name a workspace beside the sender's hub name: "join-accepted"
// writes the workspace first, "invite-to-hub" the name first.
class HubWorkspaceIq : public HubSignalingIq
{
public:
    QString hubName() const { return m_hubName; }
    void setHubName(const QString& hubName) { m_hubName = hubName; }
    QString workspaceId() const { return m_workspaceId; }
    void setWorkspaceId(const QString& workspaceId) { m_workspaceId = workspaceId; }

protected:
    enum class Order { WorkspaceFirst, NameFirst };
    HubWorkspaceIq(const char* element, Order order);

    static bool isKind(const QDomElement& iq, const char* element);
    void parseElementFromChild(const QDomElement& element) override;
    void toXmlElementFromChild(QXmlStreamWriter* writer) const override;

private:
    const char* m_element;
    Order m_order;
    QString m_hubName;
    QString m_workspaceId;
};

} // namespace xmpp::iq
