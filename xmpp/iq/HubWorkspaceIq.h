#pragma once

#include "xmpp/iq/HubSignalingIq.h"
#include "xmpp/iq/KindFields.h"
#include "xmpp/iq/KindIq.h"

namespace xmpp::iq {

// The hub-to-hub kinds that name a workspace beside the sender's hub name: "join-accepted"
// writes the workspace first, "invite-to-hub" the name first.
class HubWorkspaceIq : public KindIq<HubSignalingIq, HubWorkspaceIq>,
                       public WorkspaceIdField, public HubNameField
{
protected:
    enum class Order { WorkspaceFirst, NameFirst };
    HubWorkspaceIq(const char* element, Order order)
        : KindIq(element)
        , m_order(order)
    {
    }

    static bool isKind(const QDomElement& iq, const char* element)
    {
        return HubSignalingIq::isKind(iq, element, { "hub-name", "workspace-id" });
    }

private:
    friend KindIq;
    template <typename Self, typename Io>
    static void fields(Self& self, Io&& io)
    {
        if (self.m_order == Order::WorkspaceFirst)
            io("workspace-id", self.m_workspaceId);
        io("hub-name", self.m_hubName);
        if (self.m_order == Order::NameFirst)
            io("workspace-id", self.m_workspaceId);
    }

    Order m_order;
};

} // namespace xmpp::iq
