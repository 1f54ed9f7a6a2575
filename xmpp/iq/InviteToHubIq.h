#pragma once

#include "xmpp/iq/HubWorkspaceIq.h"

namespace xmpp::iq {

// "invite-to-hub": the sender invites the addressee into the workspace named.
class InviteToHubIq : public HubWorkspaceIq
{
public:
    InviteToHubIq()
        : HubWorkspaceIq("invite-to-hub", Order::NameFirst)
    {
    }

    static bool isInviteToHubIq(const QDomElement& iq) { return isKind(iq, "invite-to-hub"); }
};

} // namespace xmpp::iq
