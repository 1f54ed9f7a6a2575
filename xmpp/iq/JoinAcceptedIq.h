#pragma once

#include "xmpp/iq/HubWorkspaceIq.h"

namespace xmpp::iq {

// "join-accepted": the addressee of a join request lets the sender into the workspace named.
class JoinAcceptedIq : public HubWorkspaceIq
{
public:
    JoinAcceptedIq()
        : HubWorkspaceIq("join-accepted", Order::WorkspaceFirst)
    {
    }

    static bool isJoinAcceptedIq(const QDomElement& iq) { return isKind(iq, "join-accepted"); }
};

} // namespace xmpp::iq
