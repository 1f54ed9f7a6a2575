#pragma once

#include "xmpp/iq/HubIq.h"
#include "xmpp/iq/KindFields.h"
#include "xmpp/iq/KindIq.h"

namespace xmpp::iq {

// "leave-workspace": this hub leaves a workspace; the answer repeats the element.
class LeaveWorkspaceIq : public KindIq<HubIq, LeaveWorkspaceIq>, public WorkspaceIdField
{
public:
    LeaveWorkspaceIq()
        : KindIq("leave-workspace")
    {
    }

    static bool isLeaveWorkspaceIq(const QDomElement& iq) { return isKind(iq, "leave-workspace", { "workspace-id" }); }

private:
    friend KindIq;
    template <typename Self, typename Io>
    static void fields(Self& self, Io&& io)
    {
        io("workspace-id", self.m_workspaceId);
    }
};

} // namespace xmpp::iq
