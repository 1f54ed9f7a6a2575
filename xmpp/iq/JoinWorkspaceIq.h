#pragma once

#include "xmpp/iq/WorkspaceStatusIq.h"

namespace xmpp::iq {

// "join-workspace": this hub joins a workspace another hub has open; the answer's status is "joined" or "full".
class JoinWorkspaceIq : public WorkspaceStatusIq
{
public:
    JoinWorkspaceIq()
        : WorkspaceStatusIq("join-workspace")
    {
    }

    static bool isJoinWorkspaceIq(const QDomElement& iq) { return isKind(iq, "join-workspace"); }
};

} // namespace xmpp::iq
